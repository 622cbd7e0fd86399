/*
 * Checks the rewriting of function expressions to arrows, the removal of type arguments after
 * `instanceof`, and one rule of the ArkTS printer. The two rewrites run over tables of sources,
 * each parsed, passed through one function on the module's body, and compared as exact printed
 * text. The printer's rule is checked on a tree changed by hand, without a pass. Most rows of the
 * arrow table turn on what an arrow lacks: a name, and a `this`, `arguments` and `new.target` of
 * its own.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/functions.h"

namespace zek::arkts {
namespace transforms_arkts_fn_expr_arrows_test {

// The pass takes the item list and changes it in place. It covers function expressions at every
// depth the rows show: arguments, class property values, parameter defaults, decorators and the
// bodies of other functions.
const pass_test::Pass kArrows([](ast::Module& m) { fn_exprs_to_arrows(m.body); });

// A function that reads `this` or `new.target` has to stay, since an arrow would read those of the
// code around it. `arguments` has a substitute where the function has no parameters: a rest
// parameter then holds every argument. Beside a parameter it would not: for `function (x) { return
// arguments.length; }` called with two arguments the length is 2, while a rest parameter after x
// would hold one. An own name is replaced by a constant's name but not by a `let`'s, because a
// `let` can be given another value before the function runs again.
const pass_test::Row kRows[] = {
    {"a function value becomes an arrow",
     "const f = function (a: number): string { return String(a); };",
     "const f = (a: number): string =>{\n    return String(a);\n};\n"},
    {"nested ones too", "list.map(function (x) { return list.filter(function (y) { return y > x; }); });",
     "list.map((x)=>{\n    return list.filter((y)=>{\n        return y > x;\n    });\n});\n"},
    {"async, type parameters, parameter decorators dropped",
     "const g = async function <T>(@d a: T) {};", "const g = async <T>(a: T)=>{};\n"},
    {"a name that nothing inside uses goes", "const h = function named(n) { return n; };",
     "const h = (n)=>{\n    return n;\n};\n"},
    // The constant holds the function before anything can call it, and neither name is bound
    // inside: each read of the function's name reads the constant.
    {"a constant's value that reads its own name reads the constant, reading `arguments` too",
     "const g = function fact(n) { return n ? n * fact(n - 1) : 1; };\n"
     "const k = function me(a = me) { return [1].map(function () { return { me }; }); };\n"
     "const s = function all() { return arguments.length > 1 ? all() : 0; };\n"
     "export const f = function f(n) { return n ? f(n - 1) : 0; }, h = function hh() { return hh; };",
     "const g = (n)=>{\n    return n ? n * g(n - 1) : 1;\n};\n"
     "const k = (a = k)=>{\n    return [\n        1\n    ].map(()=>{\n        return {\n            me: k\n        };\n    });\n};\n"
     "const s = (...args: Object[])=>{\n    return args.length > 1 ? s() : 0;\n};\n"
     "export const f = (n)=>{\n    return n ? f(n - 1) : 0;\n}, h = ()=>{\n    return h;\n};\n"},
    {"one that reads its own name elsewhere, or binds either name inside, keeps the function",
     "let v = function fact(n) { return fact(n); };\nuse(function go() { return go; });\n"
     "const w = function me() { const w = 1; return me; };\nconst x = function me() { let me = 1; return me; };\n"
     "const y = function me() { return [me, this]; };",
     "let v = function fact(n) {\n    return fact(n);\n};\nuse(function go() {\n    return go;\n});\n"
     "const w = function me() {\n    const w = 1;\n    return me;\n};\n"
     "const x = function me() {\n    let me = 1;\n    return me;\n};\n"
     "const y = function me() {\n    return [\n        me,\n        this\n    ];\n};\n"},
    // What a class's property values read is the class's own `this`, a computed key's the one
    // around the class.
    {"`this` of a class's property values is the class's, of a computed key the function's",
     "const f = function () { class K { static s = this; p = this; #q = this; } return K; };\n"
     "const g = function () { class K { [this.k] = 1; } return K; };",
     "const f = ()=>{\n    class K {\n        static s = this;\n        p = this;\n        #q = this;\n    }\n    return K;\n};\n"
     "const g = function() {\n    class K {\n        [this.k] = 1;\n    }\n    return K;\n};\n"},
    {"a member or key of the same name is no use", "const g = function next(it) { return it.next({ next: 1 }); };",
     "const g = (it)=>{\n    return it.next({\n        next: 1\n    });\n};\n"},
    {"this, new.target and arguments beside parameters keep the function, also through arrows",
     "a(function () { return this.x; });\nb(function (x) { return arguments.length; });\n"
     "c(function () { return new.target; });\nd(function () { return () => this; });\n"
     "e(function () { return [this, arguments]; });",
     "a(function() {\n    return this.x;\n});\nb(function(x) {\n    return arguments.length;\n});\n"
     "c(function() {\n    return new.target;\n});\nd(function() {\n    return ()=>this;\n});\n"
     "e(function() {\n    return [\n        this,\n        arguments\n    ];\n});\n"},
    // An arrow's rest parameter holds what `arguments` held: of a name the function neither
    // reads nor declares, read where the function read `arguments` (its arrows too), never
    // where an inner function or member reads its own.
    {"arguments of a function without parameters become a rest parameter",
     "b(function () { return arguments.length; });\ne(function () { return { arguments }; });\n"
     "f(function () { const g = () => arguments[0]; return [g(), o.arguments, function (x) { return arguments[x]; },\n"
     "  { m() { return arguments; } }]; });\n"
     "h(function () { const args = 1; return args + arguments.length + args1; });",
     "b((...args: Object[])=>{\n    return args.length;\n});\n"
     "e((...args: Object[])=>{\n    return {\n        arguments: args\n    };\n});\n"
     "f((...args: Object[])=>{\n    const g = ()=>args[0];\n    return [\n        g(),\n        o.arguments,\n"
     "        function(x) {\n            return arguments[x];\n        },\n        {\n            m () {\n"
     "                return arguments;\n            }\n        }\n    ];\n});\n"
     "h((...args2: Object[])=>{\n    const args = 1;\n    return args + args2.length + args1;\n});\n"},
    {"what inner functions and members use is their own",
     "a(function () { return function () { return this; }; });\n"
     "b(function () { return { get x() { return this; }, m() { return arguments; } }; });\n"
     "c(function () { class K { constructor() { this.a = 1; } static { this.b = 2; } } });",
     "a(()=>{\n    return function() {\n        return this;\n    };\n});\n"
     "b(()=>{\n    return {\n        get x () {\n            return this;\n        },\n        m () {\n            return arguments;\n        }\n    };\n});\n"
     "c(()=>{\n    class K {\n        constructor(){\n            this.a = 1;\n        }\n        static{\n            this.b = 2;\n        }\n    }\n});\n"},
    {"decorators, parameter defaults and property values are reached",
     "@d(function () {}) class K { x = function () {}; m(@e(function () {}) a = function () {}) {} }",
     "@d(()=>{})\nclass K {\n    x = ()=>{};\n    m(@e(()=>{})\n    a = ()=>{}) {}\n}\n"},
    {"a this parameter keeps the function", "const f = function (this: Foo, a: number) { return a; };",
     "const f = function(this: Foo, a: number) {\n    return a;\n};\n"},
    {"generators stay", "const gen = function* () { yield 1; };", "const gen = function*() {\n    yield 1;\n};\n"},
    {"declarations, methods and default-export declarations stay",
     "function f() {}\nclass C { m() {} }\nconst o = { m() {} };\nexport default function () {}",
     "function f() {}\nclass C {\n    m() {}\n}\nconst o = {\n    m () {}\n};\nexport default function() {}\n"},
    {"a default-export expression is converted", "export default (function () {});",
     "export default (()=>{});\n"},
    // A function expression called, read or used as a tag as it stands: the arrow needs
    // parentheses there, or the text is no valid code.
    {"an arrow called, read or used as a tag gets parentheses",
     "const m = function () { return 1; }();\nconst n = function () {}.length;\nconst t = function (s) { return s; }`x`;",
     "const m = (()=>{\n    return 1;\n})();\nconst n = (()=>{}).length;\nconst t = ((s)=>{\n    return s;\n})`x`;\n"},
    {"one already in parentheses keeps one pair", "const k = (function () { return 2; })();",
     "const k = (()=>{\n    return 2;\n})();\n"},
};

// The row with `args1` shows how the rest parameter gets its name: `args` is declared in the
// function and `args1` is read there, so the first free name is `args2`. Taking either of the
// others would bind a name the body already uses for something else. In a shorthand property the
// key must survive the renaming, so `{ arguments }` becomes `{ arguments: args }` and `{ me }`
// becomes `{ me: k }`.
TEST(FnExprToArrowRewriter, FunctionValuesBecomeArrows) { pass_test::expect_rows(kRows, {kArrows}, kArkTsRoad); }

// Type arguments go where they stand directly on the right operand, be it a plain name or a
// qualified one such as `ns.Box<string, number>`. The walk also enters the operands, so in `(a
// instanceof Box<T>) instanceof Other<U>` both lists go. A right operand in parentheses keeps its
// type arguments, and so does a left operand.
const pass_test::Row kInstanceof[] = {
    {"type arguments of the right operand go",
     "x instanceof Box<string>;\nx instanceof ns.Box<string, number>;",
     "x instanceof Box;\nx instanceof ns.Box;\n"},
    {"nested operators", "(a instanceof Box<T>) instanceof Other<U>;", "(a instanceof Box) instanceof Other;\n"},
    {"other forms stay", "x instanceof Box;\nx < y;\nx instanceof (Box<string>);\nBox<T> instanceof y;",
     "x instanceof Box;\nx < y;\nx instanceof (Box<string>);\nBox<T> instanceof y;\n"},
};

// The pass is built in place because this is its one use; it gets the same body and the same road
// as the arrow pass, so a source is read with its type arguments and printed back without them.
TEST(InstanceofTypeArgsStripper, StripsTypeArguments) {
  pass_test::expect_rows(kInstanceof, {pass_test::Pass([](ast::Module& m) { strip_instanceof_type_args(m.body); })},
                         kArkTsRoad);
}

// JavaScript has no syntax for a generator arrow, so no source text can lead the printer to this
// case and the flag is set on the tree instead. Parsing, changing and printing all happen inside
// one hygiene scope.
TEST(ArkTsPrinter, AnArrowIsNeverPrintedAsAGenerator) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("const a = () => 1;", kArkTsRoad);
    // The chain of casts fits this one source: the first item is a statement, that is a
    // declaration, that is a variable declaration, and its first declarator has an initializer. A
    // change of the source text above must keep that shape. The result is a reference, so what is
    // written through it changes `m` itself.
    auto& init = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].init;
    // With the flag set, a printer that treated arrows as it treats functions would write a `*`;
    // the wanted text below has none.
    init->as<ast::ArrowExpr>().is_generator = true;
    pass_test::expect_module(m, "const a = ()=>1;\n", kArkTsRoad, "generator flag");
  });
}

}  // namespace
}  // namespace zek::arkts
