// The type inference of generated members, the members delegated to a runtime object, and the
// members of a setup function's returned and exposed values.
#include <gtest/gtest.h>

#include <vector>

#include "option_reader_support.h"
#include "transforms/pages/delegated_members.h"
#include "transforms/pages/setup_members.h"
#include "transforms/pages/type_inference.h"

namespace zek::kotlin_pass_test {
namespace {

// `const typed: T = value;` for a result, nothing otherwise.
Reader inference(bool with_props) {
  // The flag is captured by value because the returned reader is called after inference has
  // returned.
  return [with_props](ast::Expr& v, ReaderOut& out, components::Refusals&) {
    // With this list, this.title becomes this.$props["title"] and this['title'] becomes
    // this.$props['title'], keeping its own quotes. A name outside the list, as in this.other,
    // stays as written.
    static const std::vector<Atom> props{Atom("title")};
    auto r = pages::infer_expr_type(v, with_props ? &props : nullptr, true);
    // Without an inferred type no statement is added, which a row shows as an empty string: a + 1,
    // (1), 10n and ref<number>() end here.
    if (!r) return;
    ast::BindingIdent id{components::name_ident("typed"), ast::Box<ast::TsTypeAnn>(r->type_ann)};
    // Prints the value held by the result, so changes made during inference show: ref<number>(0)
    // comes out as ref(0). That value is moved from, so r must not be used afterwards.
    out.stmts.push_back(tk::var_decl({.span = SourceSpan(),
                                      .kind = ast::VarDeclKind::Const,
                                      .name = ast::Pat(std::move(id)),
                                      .init = ast::Box<ast::Expr>(std::move(*r->value))}));
  };
}

TEST(SetupMembers, TypeInference) {
  // An array element without an inferred type does not count: [x, 1] is number[], while [1, 'a']
  // has two differing types and falls back to any?[], as does an empty array. Refs are unwrapped,
  // so ref(0) takes the type of its argument and both x as Ref<number> and x as Ref<number> | null
  // give number. An arrow function with annotated parameters and return gets a function type, but
  // ({ a }) => a gets none.
  expect_table(
      {
          {"const o = 42;", "const typed: number = 42;\n"},
          {"const o = -1;", "const typed: number = -1;\n"},
          {"const o = !true;", "const typed: boolean = !true;\n"},
          {"const o = `a${b}`;", "const typed: string = `a${b}`;\n"},
          {"const o = null;", "const typed: any? = null;\n"},
          {"const o = 10n;", ""},
          {"const o = [1, 2, 3];", "const typed: number[] = [\n    1,\n    2,\n    3\n];\n"},
          {"const o = [1, 'a'];", "const typed: any?[] = [\n    1,\n    'a'\n];\n"},
          {"const o = [x, 1];", "const typed: number[] = [\n    x,\n    1\n];\n"},
          {"const o = [];", "const typed: any?[] = [];\n"},
          // The two cast types stand at two places, so they differ.
          {"const o = [a as Foo, b as Foo];", "const typed: any?[] = [\n    a as Foo,\n    b as Foo\n];\n"},
          {"const o = { a: 1 };", "const typed: ZEKJSONObject = {\n    a: 1\n};\n"},
          {"const o = new Map<string, number>();", "const typed: Map<string, number> = new Map<string, number>();\n"},
          {"const o = new a.B();", ""},
          {"const o = ref<number>(0);", "const typed: number = ref(0);\n"},
          {"const o = ref(0);", "const typed: number = ref(0);\n"},
          {"const o = ref<number>();", ""},
          {"const o = reactive({});", "const typed: ZEKJSONObject = reactive({});\n"},
          {"const o = useModel('a');", ""},
          {"const o = Number('1');", "const typed: number = Number('1');\n"},
          {"const o = (a: number): string => '';", "const typed: (a: number) => string = (a: number): string =>'';\n"},
          {"const o = ({ a }) => a;", ""},
          {"const o = this.title as string;", "const typed: string = this.$props[\"title\"] as string;\n"},
          {"const o = this['title'] as string;", "const typed: string = this.$props['title'] as string;\n"},
          {"const o = this.other as string;", "const typed: string = this.other as string;\n"},
          {"const o = x as Ref<number>;", "const typed: number = x as Ref<number>;\n"},
          {"const o = x as Ref<number> | null;", "const typed: number = x as null | Ref<number>;\n"},
          {"const o = x;", ""},
          {"const o = a + 1;", ""},
          {"const o = (1);", ""},
      },
      reader_pass(inference(true)), ts_after);
  // The same cast without a props list still yields string, but this.title is left alone: the list
  // affects the rewriting of the value, not the type taken from the cast.
  expect_table({{"const o = this.title as string;", "const typed: string = this.title as string;\n"}}, reader_pass(inference(false)),
               ts_after);
}

TEST(SetupMembers, DelegatedMembers) {
  // Makes a reader for one target object. The inner lambda copies the pointer, not the text, so
  // target has to outlive the reader; the string literals passed below do.
  auto member = [](const char* target, bool via_ref) {
    return [target, via_ref](ast::Expr& v, ReaderOut& out, components::Refusals&) {
      // The value is a cast `name as T`: the member's name and type.
      const auto& cast = v.as<ast::TsAsExpr>();
      ast::TsTypeAnn type{SourceSpan(), cast.type_ann};
      // One call yields a typed property with its getter and setter. With via_ref false they read
      // and assign this.$setupState["count"] directly; with via_ref true the read goes through
      // unref and the write through setRefValue, so a ref held in the target is not overwritten by
      // a plain value.
      out.members.push_back(pages::make_delegated_member(target, cast.expr->as<ast::Ident>().sym, type, via_ref, SourceSpan()));
    };
  };
  expect_table({{"const o = count as number;", "class Out {\n    count: number;\n    get get(): number {\n        return this.$setupState[\"count\"] as number;\n    }\n    set set(value) {\n        this.$setupState[\"count\"] = value;\n    }\n}\n"}}, reader_pass(member("$setupState", false)), ts_after);
  expect_table({{"const o = x as Foo;", "class Out {\n    x: Foo;\n    get get(): Foo {\n        return unref(this.$exposed[\"x\"]) as Foo;\n    }\n    set set(value) {\n        setRefValue(this.$exposed, \"x\", value);\n    }\n}\n"}}, reader_pass(member("$exposed", true)), ts_after);
}

// The setup function's members, then the function as it is left.
void setup_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  // A reference into v, not a copy, so that changes made to the function while its members are
  // built are visible when v is printed. The source must be a function expression.
  ast::Function& fn = *v.as<ast::FnExpr>().function;
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
  out.members = pages::build_setup_members(fn, member_types, refusals);
  // This copy of v has to be taken after build_setup_members has run; taken earlier, it would
  // still contain the __expose statements.
  out.stmts.push_back(tk::expr_stmt(SourceSpan(), ast::Box<ast::Expr>(v)));
}

TEST(SetupMembers, SetupStateAndExposed) {
  // Returned keys are typed from their value or from the local binding: count is number through
  // ref(0), n through its literal, and util, with no known type, becomes any?. The pair total:
  // other() gives no member, although a local total is annotated. Exposed functions are forwarded
  // under their declared name, so r: log yields log. Its rest parameter is passed on inside
  // arrayOf, and g, having no parameters, is called without an argument list. Only pick, which
  // declares a return type, returns the result, cast to T.
  expect_table(
      {
          {"const o = function setup() { const count = ref(0); const total: number = 1; let z; return { count, n: 1, total: other(), util, inc() {} }; };",
           "class Out {\n    count: number;\n    get get(): number {\n        return this.$setupState[\"count\"] as number;\n    }\n    set set(value) {\n        this.$setupState[\"count\"] = value;\n    }\n    n: number;\n    get get(): number {\n        return this.$setupState[\"n\"] as number;\n    }\n    set set(value) {\n        this.$setupState[\"n\"] = value;\n    }\n    util: any?;\n    get get(): any? {\n        return this.$setupState[\"util\"] as any?;\n    }\n    set set(value) {\n        this.$setupState[\"util\"] = value;\n    }\n    inc: () => void;\n    get get(): () => void {\n        return this.$setupState[\"inc\"] as () => void;\n    }\n    set set(value) {\n        this.$setupState[\"inc\"] = value;\n    }\n}\nfunction setup() {\n    const count = ref(0);\n    const total: number = 1;\n    let z;\n    return {\n        count,\n        n: 1,\n        total: other(),\n        util,\n        inc () {}\n    };\n};\n"},
          // Forwarders for the functions without a function type; __expose statements are removed.
          {"const o = function setup() { function pick<T>(list: T[]): T { return list[0]; } function log(...msgs: string[]) {} function g<T>() {}\n"
           "  function d({ a }, b = 1) {} const count: number = 0;\n"
           "  __expose({ pick, r: log, g, count }); __expose(); __expose({ d }); return { ...x }; };",
           "class Out {\n    pick<T>(list: T[]): T {\n        return callKotlinFunction(this.$exposed[\"pick\"]!, [\n            list\n        ]) as T;\n    }\n    log(...do_not_transform_spread: string[]) {\n        callKotlinFunction(this.$exposed[\"log\"]!, [\n            arrayOf(...do_not_transform_spread)\n        ]);\n    }\n    g<T>() {\n        callKotlinFunction(this.$exposed[\"g\"]!);\n    }\n    count: number;\n    get get(): number {\n        return unref(this.$exposed[\"count\"]) as number;\n    }\n    set set(value) {\n        setRefValue(this.$exposed, \"count\", value);\n    }\n    d(b = 1) {\n        callKotlinFunction(this.$exposed[\"d\"]!, [\n            b\n        ]);\n    }\n}\nfunction setup() {\n    function pick<T>(list: T[]): T {\n        return list[0];\n    }\n    function log(...msgs: string[]) {}\n    function g<T>() {}\n    function d({ a  }, b = 1) {}\n    const count: number = 0;\n    return {\n        ...x\n    };\n};\n"},
          // A binding both exposed and returned (or returned twice) is one member: the first.
          {"const o = function setup() { const count: number = 0; __expose({ count }); return { count, count }; };",
           "class Out {\n    count: number;\n    get get(): number {\n        return unref(this.$exposed[\"count\"]) as number;\n    }\n    set set(value) {\n        setRefValue(this.$exposed, \"count\", value);\n    }\n}\nfunction setup() {\n    const count: number = 0;\n    return {\n        count,\n        count\n    };\n};\n"},
          // A return followed by another statement gives no setup-state members.
          {"const o = function setup() { const a = 1; return { a }; f(); };", "function setup() {\n    const a = 1;\n    return {\n        a\n    };\n    f();\n};\n"},
      },
      reader_pass(setup_reader), ts_after);
  // A computed key in an exposed object is refused, with the same message as for prop options,
  // whereas the spread in return { ...x } is accepted and simply gives no member.
  EXPECT_EQ(reader_refusal("const o = function setup() { __expose({ [k]: 1 }); };", setup_reader),
            "not implemented: props key only support string-based syntax");
}

// Checks the scan by itself, since its two results, the binding types and the forwarders, are not
// told apart in the printed class.
TEST(SetupMembers, LinkedFunctionTypedUnderItsName) {
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse(
      "function gen_add_fn(a: number): number { return a; } const add = ZEKAndroid.getKotlinFunction(gen_add_fn);");
  ast::List<ast::Stmt> stmts;
  // The scan takes statements, so the module items are unwrapped first. This requires a source
  // without import or export declarations.
  for (ast::ModuleItem& item : m.body) stmts.push_back(item.as<ast::Stmt>());
  pages::ForwardingMethods forwarders;
  // The types are returned while forwarders is filled through the reference, so it can be checked
  // only after this call.
  pages::BindingTypes types = pages::scan_setup_bindings(stmts, forwarders);
  EXPECT_TRUE(types.contains(Atom("add")));
  // The linked function is recorded under add, the variable it is assigned to. Its own name has no
  // type, and no forwarder is made for it either, unlike a plain declaration such as pick in the
  // table above, which is exposed through one.
  EXPECT_FALSE(types.contains(Atom("gen_add_fn")));
  EXPECT_TRUE(forwarders.empty());
}

}  // namespace
}  // namespace zek::kotlin_pass_test
