/*
 * Checks `merge_static_blocks`, which gathers the static blocks of a class into one without
 * changing the order in which their code runs. A table compares printed classes, and a second test
 * builds a class with two member lists by hand and counts what is left in each. The expected texts
 * fix where the merged block stands, which field values move into it, and when statements keep
 * inner blocks of their own.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/static_blocks.h"

namespace zek::arkts {
namespace transforms_arkts_static_blocks_test {

// With no static value between the blocks, the merged block stands at the first one's place. With
// one, it stands at the last one's: in the row with `A.a`, `b` keeps only its declaration and
// loses `readonly`, as it is now assigned, giving a(), `A.b = A.a`, b(). `a` before the first
// block and `c` after the last keep their values, and so does `x`, which is set per instance. A
// literal supplies a missing type, so `r = 1n` gives `bigint`, but `q = g()` gets none.
const pass_test::Row kRows[] = {
    {"later blocks join the first, in order",
     "class A { static { a(); } x = 1; static { b(); } static { c(); } }",
     "class A {\n    static{\n        a();\n        b();\n        c();\n    }\n    x = 1;\n}\n"},
    {"one block or none", "class A { static { a(); } }\nclass B { x = 1; }",
     "class A {\n    static{\n        a();\n    }\n}\nclass B {\n    x = 1;\n}\n"},
    {"an empty first block receives the statements; an empty later one adds nothing",
     "class B { static {} static { b(); } static {} }", "class B {\n    static{\n        b();\n    }\n}\n"},
    {"class expressions and classes in function bodies",
     "const C = class { static { a(); } static { b(); } };\nfunction f() { class D { static { a(); } static { b(); } } }",
     "const C = class {\n    static{\n        a();\n        b();\n    }\n};\nfunction f() {\n    class D {\n        static{\n"
     "            a();\n            b();\n        }\n    }\n}\n"},
    // Merged into one scope, the second `let t` would clash and f() would read the first
    // block's `t`.
    {"where a block declares a name, each block's statements keep a block of their own",
     "class S { static { let t = 1; a(t); } static { f(t); } static {} static { class t {} } }",
     "class S {\n    static{\n        {\n            let t = 1;\n            a(t);\n        }\n        {\n"
     "            f(t);\n        }\n        {\n            class t {\n            }\n        }\n    }\n}\n"},
    // Merged into the first block, b() would run before `b` has its value, and the value
    // would overwrite what b() wrote.
    {"a static field's value between blocks runs in its place, in the last block's",
     "class A { static a = 1; static { a(); } x = f(); static readonly b: T = A.a; static { b(); } static c = 3; }",
     "class A {\n    static a = 1;\n    x = f();\n    static b: T;\n    static{\n        a();\n        A.b = A.a;\n        b();\n    }\n"
     "    static c = 3;\n}\n"},
    {"a literal value gives the field its type; other keys, private names, `this` in an unnamed class",
     "const C = class { static { a(); } static 'k-1' = 'v'; static 2 = -1; static #p = true; static q = g(); "
     "static r = 1n; static { b(); } };",
     "const C = class {\n    static 'k-1': string;\n    static 2: number;\n    static #p: boolean;\n    static q;\n"
     "    static r: bigint;\n    static{\n        a();\n        this['k-1'] = 'v';\n        this[2] = -1;\n        this.#p = true;\n"
     "        this.q = g();\n        this.r = 1n;\n        b();\n    }\n};\n"},
    {"a value under a computed key cannot move: the blocks join the first",
     "class D { static { a(); } static [k] = 1; static b = 2; static { b(); } }",
     "class D {\n    static{\n        a();\n        b();\n    }\n    static [k] = 1;\n    static b = 2;\n}\n"},
    {"members are not looked into",
     "class O { m() { class I { static { a(); } static { b(); } } } }",
     "class O {\n    m() {\n        class I {\n            static{\n                a();\n            }\n            static{\n"
     "                b();\n            }\n        }\n    }\n}\n"},
};

TEST(StaticBlockMerger, MergesIntoOne) {
  pass_test::expect_rows(kRows, {pass_test::Pass([](ast::Module& m) { merge_static_blocks(m.body); })}, kArkTsRoad);
}

// If the two lists were merged across, the statements of one would end up in the other and the
// counts below would differ.
TEST(StaticBlockMerger, BodyAndCompanionApart) {
  // The dialect's companion members are a second member list (the parser fills it from
  // other syntax): set here to a copy of the body.
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("class A { static { a(); } static { b(); } }", kArkTsRoad);
    // A reference into the module, so the edits below change the tree that the merger walks.
    ast::Class& c = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
    // The copy has to come before the `pop_back`: the companion list then holds both blocks, and
    // the body only the one that calls a().
    c.companion = c.body;
    c.body.pop_back();
    merge_static_blocks(m.body);
    // ASSERT leaves the lambda on a mismatch, so element 0 is not read from an empty list.
    ASSERT_EQ(c.body.size(), 1u);
    EXPECT_EQ(c.body[0].as<ast::StaticBlock>().body.stmts.size(), 1u);
    ASSERT_EQ(c.companion.size(), 1u);
    // Two blocks of one statement each, a() and b(), make one block of two.
    EXPECT_EQ(c.companion[0].as<ast::StaticBlock>().body.stmts.size(), 2u);
  });
}

}  // namespace transforms_arkts_static_blocks_test
}  // namespace zek::arkts
