// Computed members: a computed option object in, each entry's member (typed, delegated to
// `$data`) and its computed<T>(...) entry out, then the type argument of each computed call and
// the member-type table, as `name as T` statements.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "option_reader_support.h"
#include "transforms/pages/computed_members.h"

namespace zek::kotlin_pass_test {
namespace {

void computed_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
  // A type recorded before is replaced by the computed one.
  member_types.insert_or_assign(Atom("total"), ast::TsTypeAnn{SourceSpan(), ast::Box<ast::TsType>(components::type_ref("Old"))});
  for (auto& [name, e] : pages::collect_computed(v.as<ast::ObjectLit>(), member_types, refusals)) {
    out.members.push_back(e.member);
    out.entries.push_back(e.entry);
    // The printed calls do not show their type arguments: computed's goes out as `0 as T`.
    const auto& call = e.entry.expr->as<ast::ArrayLit>().elems[1]->expr->as<ast::CallExpr>();
    out.stmts.push_back(tk::expr_stmt(
        SourceSpan(), ast::Box<ast::Expr>(ast::TsAsExpr{SourceSpan(), false, components::name_expr("computed_type"),
                                                        ast::Box<ast::TsType>(*(*call.type_args)->params[0])})));
  }
  // The member-type table: `name as T` for each name recorded.
  for (const char* name : {"total", "full", "none"})
    if (auto it = member_types.find(Atom(name)); it != member_types.end())
      out.stmts.push_back(tk::expr_stmt(
          SourceSpan(), ast::Box<ast::Expr>(ast::TsAsExpr{SourceSpan(), false, components::name_expr(name),
                                                          ast::Box<ast::TsType>(*it->second.type_ann)})));
}

TEST(ComputedMembers, Collect) {
  expect_table(
      {
          {"const o = { total(): number { return this.a + this.b; } };", "class Out {\n    @by(\"$data\")\n    total: number;\n}\nconst entries = [\n    [\n        \"total\",\n        computed(function(): number {\n            return this.a + this.b;\n        })\n    ]\n];\ncomputed_type as number;\ntotal as number;\n"},
          {"const o = { total: (): number => 1 };", "class Out {\n    @by(\"$data\")\n    total: number;\n}\nconst entries = [\n    [\n        \"total\",\n        computed((): number =>1)\n    ]\n];\ncomputed_type as number;\ntotal as number;\n"},
          {"const o = { full: { get(): string { return this.a; }, set(v: string) { this.a = v; } } };", "class Out {\n    @by(\"$data\")\n    full: string;\n}\nconst entries = [\n    [\n        \"full\",\n        computed({\n            get (): string {\n                return this.a;\n            },\n            set (v: string) {\n                this.a = v;\n            }\n        } as WritableComputedOptions)\n    ]\n];\ncomputed_type as string;\ntotal as Old;\nfull as string;\n"},
          {"const o = { full: { get: (): string => this.a, set: (v: string) => {} } };", "class Out {\n    @by(\"$data\")\n    full: string;\n}\nconst entries = [\n    [\n        \"full\",\n        computed((): string =>this.a)\n    ]\n];\ncomputed_type as string;\ntotal as Old;\nfull as string;\n"},
          // A later entry under a name replaces it.
          {"const o = { ...rest, total: function(): number { return 1; }, "
           "total: function(): boolean { return true; } };",
           "class Out {\n    @by(\"$data\")\n    total: boolean;\n}\nconst entries = [\n    [\n        \"total\",\n        computed(function(): boolean {\n            return true;\n        })\n    ]\n];\ncomputed_type as boolean;\ntotal as boolean;\n"},
          {"const o = { full: { get: () => 1, get(): number { return 2; } } };", "class Out {\n    @by(\"$data\")\n    full: number;\n}\nconst entries = [\n    [\n        \"full\",\n        computed({\n            get: ()=>1,\n            get (): number {\n                return 2;\n            }\n        } as WritableComputedOptions)\n    ]\n];\ncomputed_type as number;\ntotal as Old;\nfull as number;\n"},
      },
      reader_pass(computed_reader), ts_after);
  EXPECT_EQ(reader_refusal("const o = { [k]: () => 1 };", computed_reader), "not implemented: props key only support string-based syntax");
  EXPECT_EQ(reader_refusal("const o = { a: { 1: 2, get(): number { return 1; } } };", computed_reader),
            "not implemented: props key only support string-based syntax");
  // An entry that gives no typed getter is refused, never dropped.
  for (const auto& [src, message] : std::vector<std::pair<std::string, std::string>>{
           {"const o = { none() { return 1; } };", "the computed 'none' has no getter with a return type: write it as none(): T { ... }"},
           {"const o = { full: { set(v: string) {} } };", "the computed 'full' has no getter with a return type: write it as full(): T { ... }"},
           {"const o = { n: 1 };", "the computed 'n' has no getter with a return type: write it as n(): T { ... }"},
           {"const o = { g: () => 1 };", "the computed 'g' has no getter with a return type: write it as g(): T { ... }"}})
    EXPECT_EQ(reader_refusal(src, computed_reader), message) << src;
  // Keys after a usable getter are not read.
  EXPECT_EQ(reader_refusal("const o = { a: { get(): number { return 1; }, [k]: 2 } };", computed_reader), "");
}

}  // namespace
}  // namespace zek::kotlin_pass_test
