// Struct classes built from JSON objects, printed as Swift.
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/struct_inits.h"

namespace zek::swift {
namespace transforms_swift_struct_inits_test {

// The flags are captured by value, so the returned pass stays valid after this call has ended and
// needs only the module. Both are plain bools and easy to swap: the order is pure, then plugin, so
// (false, true) is an impure plugin.
pass_test::Pass struct_inits(bool pure, bool plugin) {
  return pass_test::Pass([pure, plugin](ast::Module& m) { rewrite_struct_inits(m, pure, plugin); });
}

// The wanted strings of this file are Swift and not TypeScript, so the printer and the kind of
// comparison are set together here, for the three tables and the class expressions alike.
const pass_test::Road kSwift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};

const pass_test::Row kApp[] = {
    {"typed properties assigned from obj; an optional one becomes of optional type",
     "@struct class P { name: string; age?: number }",
     "class P {\n"
     "    var name: String\n"
     "    var age: NSNumber?\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        self.name = obj[\"name\"] as! String\n"
     "        self.age = obj[\"age\"] as! NSNumber?\n"
     "    }\n"
     "}\n"},
    {"optional booleans fall back to their value or false; a required one does not",
     "@struct class F { flag?: boolean = true; off?: boolean; ok: boolean }",
     "class F {\n"
     "    var flag: Bool = true\n"
     "    var off: Bool = false\n"
     "    var ok: Bool = false\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        self.flag = (obj[\"flag\"] as! Bool) ?? true\n"
     "        self.off = (obj[\"off\"] as! Bool) ?? false\n"
     "        self.ok = obj[\"ok\"] as! Bool\n"
     "    }\n"
     "}\n"},
    {"a union keeps its mark; a function type is put in parentheses when made optional",
     "@struct class U { a?: string | number; cb?: (x: number) => void; f: () => void }",
     "class U {\n"
     "    var a: String | NSNumber?\n"
     "    var cb: ((_ x: NSNumber) -> Void)?\n"
     "    var f: () -> Void\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        self.a = obj[\"a\"] as! String | NSNumber\n"
     "        self.cb = obj[\"cb\"] as! ((_ x: NSNumber) -> Void)?\n"
     "        self.f = obj[\"f\"] as! () -> Void\n"
     "    }\n"
     "}\n"},
    {"untyped and method members are not read; a struct without any still gets init",
     "@struct class E { x; m() {} }",
     "class E {\n"
     "    var x\n"
     "    func m() {}\n"
     "    init(_ obj: ZEKJSONObject) {}\n"
     "}\n"},
    {"a string key that is an identifier is the property's name",
     "@struct class S { 'k': number; ['j']: string }",
     "class S {\n"
     "    var k: NSNumber\n"
     "    var j: String\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        self.k = obj[\"k\"] as! NSNumber\n"
     "        self.j = obj[\"j\"] as! String\n"
     "    }\n"
     "}\n"},
    {"a property is read under the JSON key its first SerializedName gives",
     "@struct class K { @SerializedName('user_name') @SerializedName('x') name: string; @SerializedName(key) id: number; "
     "@Other('o') o: string }",
     "class K {\n"
     "    var name: String\n"
     "    var id: NSNumber\n"
     "    @Other(\"o\")\n"
     "    var o: String\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        self.name = obj[\"user_name\"] as! String\n"
     "        self.id = obj[\"id\"] as! NSNumber\n"
     "        self.o = obj[\"o\"] as! String\n"
     "    }\n"
     "}\n"},
    {"a static property is assigned through the type", "@struct class S { static count: number }",
     "class S {\n"
     "    static var count: NSNumber\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        S.count = obj[\"count\"] as! NSNumber\n"
     "    }\n"
     "}\n"},
    {"a class without @struct based on NSObject: its parameterless constructors override",
     "class A extends NSObject { constructor() {} }\nclass B extends NSObject { constructor(a: number) {} }\n"
     "class C extends Other { constructor() {} }",
     "class A : NSObject {\n"
     "    override init(){}\n"
     "}\n"
     "class B : NSObject {\n"
     "    init(_ a: NSNumber){}\n"
     "}\n"
     "class C : Other {\n"
     "    init(){}\n"
     "}\n"},
    {"a struct with its own initialiser gets the new one all the same",
     "@struct class I { n: number; constructor() {} }",
     "class I {\n"
     "    var n: NSNumber\n"
     "    init(){}\n"
     "    init(_ obj: ZEKJSONObject) {\n"
     "        self.n = obj[\"n\"] as! NSNumber\n"
     "    }\n"
     "}\n"},
};

// A required property is declared with `!` but cast to the type without it: `name: string` becomes
// `String!` and is read with `as! String`. The mark would bind to the result of a bare function
// type, hence the parentheses in `(() -> Void)!`. Optional properties keep `?` as in the app
// table. With NSObject as the base, the `init()` override stands ahead of the JSON one and calls
// `super.init()`.
const pass_test::Row kPlugin[] = {
    {"a plugin: required properties definite, the init public",
     "@struct class P { name: string; cb: () => void; age?: number }",
     "class P {\n"
     "    var name: String!\n"
     "    var cb: (() -> Void)!\n"
     "    var age: NSNumber?\n"
     "    public init(_ obj: ZEKJSONObject) {\n"
     "        self.name = obj[\"name\"] as! String\n"
     "        self.cb = obj[\"cb\"] as! (() -> Void)\n"
     "        self.age = obj[\"age\"] as! NSNumber?\n"
     "    }\n"
     "}\n"},
    {"a plugin struct based on NSObject overrides init() first",
     "@struct class N extends NSObject { a: number }",
     "class N : NSObject {\n"
     "    var a: NSNumber!\n"
     "    public override init() {\n"
     "        super.init()\n"
     "    }\n"
     "    public init(_ obj: ZEKJSONObject) {\n"
     "        self.a = obj[\"a\"] as! NSNumber\n"
     "    }\n"
     "}\n"},
};

// The class is the one of the plugin table's last row, so the difference shows what the pure flag
// changes: `a` loses its `!` and the `init()` override is gone, while `public` on the JSON init
// stays.
const pass_test::Row kPurePlugin[] = {
    {"pure Swift: nothing definite, no override init",
     "@struct class N extends NSObject { a: number }",
     "class N : NSObject {\n"
     "    var a: NSNumber\n"
     "    public init(_ obj: ZEKJSONObject) {\n"
     "        self.a = obj[\"a\"] as! NSNumber\n"
     "    }\n"
     "}\n"},
};

// Class expressions, made structs first (a decorator cannot be written on one): a named one
// reaches its statics through its name, an unnamed one through Self.
class StructExprs : public visit::VisitMut {
 public:
  // Adds the decorator the rewriter looks for to the class expression itself, before going into
  // its members.
  void visit_mut_class_expr(ast::ClassExpr& n) override {
    // The name gets an empty span because it stands nowhere in the source text.
    ast::Box<ast::Expr> name(ast::Ident{SourceSpan(), Atom("struct"), false});
    n.class_->decorators.push_back(ast::Decorator{SourceSpan(), std::move(name)});
    // An overridden visit does not go on to the children by itself; without this call a class
    // expression nested inside another one would stay unmarked.
    visit::visit_mut_children_with(n, *this);
  }
};

// The name used for a static is the class's own and not that of the variable holding it: `const T
// = class W` assigns `W.n`, and the unnamed class held by `U` assigns `Self.n`. Instance
// properties go through `self` in both.
TEST(SwiftStructInitRewriter, ClassExpressions) {
  const pass_test::Row rows[] = {
      {"named and unnamed class expressions",
       "const T = class W { static n: number; m: number };\nconst U = class { static n: number };",
       "var T = class W {\n"
       "    static var n: NSNumber\n"
       "    var m: NSNumber\n"
       "    init(_ obj: ZEKJSONObject) {\n"
       "        W.n = obj[\"n\"] as! NSNumber\n"
       "        self.m = obj[\"m\"] as! NSNumber\n"
       "    }\n"
       "}\n"
       "var U = class {\n"
       "    static var n: NSNumber\n"
       "    init(_ obj: ZEKJSONObject) {\n"
       "        Self.n = obj[\"n\"] as! NSNumber\n"
       "    }\n"
       "}\n"},
  };
  // The order counts: the classes have to carry the decorator before the rewriter runs, since a
  // class without `@struct` gets no JSON init.
  pass_test::expect_rows(rows, {pass_test::walk<StructExprs>(), struct_inits(false, false)}, kSwift);
}

// The plain case, neither pure nor plugin.
TEST(SwiftStructInitRewriter, App) { pass_test::expect_rows(kApp, {struct_inits(false, false)}, kSwift); }
TEST(SwiftStructInitRewriter, Plugin) { pass_test::expect_rows(kPlugin, {struct_inits(false, true)}, kSwift); }
// With both flags on, pure wins over plugin for the `!` mark and the `init()` override.
TEST(SwiftStructInitRewriter, PurePlugin) { pass_test::expect_rows(kPurePlugin, {struct_inits(true, true)}, kSwift); }

}  // namespace transforms_swift_struct_inits_test
}  // namespace zek::swift
