/*
 * Checks that a variable bound to a class expression becomes a class declaration under the
 * variable's name. Each source is parsed and handed to class_exprs_to_decls as a whole module, and
 * the text the ArkTS printer gives must equal the wanted text exactly, layout included. The rows
 * cover the forms that change, the renaming of references to the class's own name, and the forms
 * where the class expression stays. A namespace body has a test of its own, since its module is
 * put together by hand.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/class_expr_decls.h"

namespace zek::arkts {
namespace {

const pass_test::Pass kPass([](ast::Module& m) { class_exprs_to_decls(m); });

// Each row is a title, a source and the printed result; a form that stays is still laid out anew
// by the printer. The own name is bound nowhere once the class is a declaration, so `x = Inner.k`
// has to become `x = A.k`. In `m(A) { return Inner; }` the same renaming would read the parameter
// A instead of the class, which is why that expression is kept.
const pass_test::Row kRows[] = {
    {"const, let and var", "const Foo = class extends Base<T> implements I { x = 1 };\nlet L = class {};\nvar V = class {};",
     "class Foo extends Base<T> implements I {\n    x = 1;\n}\nclass L {\n}\nclass V {\n}\n"},
    {"the binding's type goes", "const A: Ctor = class {};", "class A {\n}\n"},
    {"an unused own name goes", "const A = class Inner { m() { return 1; } };",
     "class A {\n    m() {\n        return 1;\n    }\n}\n"},
    {"references to the own name become references to the class's name",
     "const A = class Inner { static make(): Inner { return new Inner(); } other: typeof Inner; x = Inner.k; };",
     "class A {\n    static make(): A {\n        return new A();\n    }\n    other: typeof A;\n    x = A.k;\n}\n"},
    {"member names, property keys and labels of the own name are other names",
     "const A = class Inner { Inner() { o.Inner; ({ Inner: 1 }); Inner: for (;;) break Inner; } };",
     "class A {\n    Inner() {\n        o.Inner;\n        ({\n            Inner: 1\n        });\n"
     "        Inner: for(;;)break Inner;\n    }\n}\n"},
    {"a declaration of either name inside keeps the class expression",
     "const A = class Inner { m(A) { return Inner; } };\nconst B = class Inner { m() { let Inner = 1; return Inner; } };",
     "const A = class Inner {\n    m(A) {\n        return Inner;\n    }\n};\n"
     "const B = class Inner {\n    m() {\n        let Inner = 1;\n        return Inner;\n    }\n};\n"},
    {"a shorthand property of the own name keeps the class expression",
     "const A = class Inner { m() { return { Inner }; } };",
     "const A = class Inner {\n    m() {\n        return {\n            Inner\n        };\n    }\n};\n"},
    {"in bodies, blocks and static blocks",
     "function f() { const A = class {}; { let B = class {}; } }\n"
     "const g = () => { const C = class {}; };\nclass K { static { const D = class {}; } }",
     "function f() {\n    class A {\n    }\n    {\n        class B {\n        }\n    }\n}\n"
     "const g = ()=>{\n    class C {\n    }\n};\nclass K {\n    static{\n        class D {\n        }\n    }\n}\n"},
    {"declarations nested in the class are rewritten too",
     "const A = class { m() { const B = class {}; } };",
     "class A {\n    m() {\n        class B {\n        }\n    }\n}\n"},
    {"other forms stay",
     "const A = class {}, B = 1;\nconst { C } = { C: class {} };\nconst D = (class {});\n"
     "const E = c ? class {} : class {};\nexport const F = class {};",
     "const A = class {\n}, B = 1;\nconst { C  } = {\n    C: class {\n    }\n};\nconst D = (class {\n});\n"
     "const E = c ? class {\n} : class {\n};\nexport const F = class {\n};\n"},
};

TEST(ClassExprDeclRewriter, ClassValuesBecomeDeclarations) { pass_test::expect_rows(kRows, {kPass}, kArkTsRoad); }

TEST(ClassExprDeclRewriter, NamespaceBodies) {
  pass_test::expect_pass("const A = class {};",
                         "module A.B {\n    class A {\n    }\n}\n",
                         pass_test::Pass([](ast::Module& m) {
                           // The wrapping comes first so that the pass meets the variable inside
                           // the body of module A.B. In the other order the class would be
                           // rewritten at the top level, and the test would say nothing about the
                           // walk into namespaces.
                           pass_test::wrap_in_namespace(m);
                           class_exprs_to_decls(m);
                         }),
                         kArkTsRoad);
}

}  // namespace
}  // namespace zek::arkts
