// Alias inlining over a merged record: source in (a `const` whose first name begins with "i_"
// stands for one the bundler wrote), aliases inlined, the record printed. The sources are
// not resolved, so every name has the one empty context and a name is its key.
#include "bundler/alias_inline.h"

#include <string>

#include <gtest/gtest.h>

#include "common/hygiene.h"
#include "tests/support/pass_harness.h"
#include "visit/visitors.h"

namespace zek::bundler {
// File-local names in a namespace of the file's own: the tests compile in unity batches.
namespace bundler_alias_inline_test {

using namespace zek::ast;

const pass_test::Road kRoad{.loose = true};

// Declarations whose first binding begins with "i_" take the injected context.
class MarkInjected final : public visit::VisitMut {
 public:
  explicit MarkInjected(HygieneContext injected) : injected_(injected) {}
  void visit_mut_var_decl(VarDecl& n) override {
    visit::visit_mut_children_with(n, *this);
    const auto* id = n.decls.empty() ? nullptr : n.decls[0].name.get_if<BindingIdent>();
    if (id && id->id.sym.str().starts_with("i_")) n.span.ctxt = injected_;
  }

 private:
  HygieneContext injected_;
};

// `src` is the module body (put in a namespace body with `in_namespace`); `pending`, when
// given, an appended list of the same module.
std::string inline_in(const char* src, const char* pending = nullptr, bool in_namespace = false) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  const HygieneContext injected = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  MergedModules record;
  record.injected_ctxt = injected;
  MarkInjected mark(injected);
  Module m = pass_test::parse_module(src, kRoad);
  mark.visit_mut_module(m);
  if (in_namespace) pass_test::wrap_in_namespace(m);
  record.modules.emplace_back(0, std::move(m));
  if (pending) {
    Module p = pass_test::parse_module(pending, kRoad);
    mark.visit_mut_module(p);
    record.appended.emplace_back(0, std::move(p.body));
  }
  try {
    inline_aliases(injected, record);
  } catch (const BundleStop& s) {
    return s.message;
  }
  Module out;
  out.body = record.into_items();
  return pass_test::print_module(out, kRoad);
}

TEST(AliasInlining, Rows) {
  const struct {
    const char* name;
    const char* src;
    const char* pending;
    const char* want;
  } rows[] = {
      {"an alias gives way to its target, the declaration goes", "const i_a = b;\nf(i_a);", nullptr, "f(b);\n"},
      {"a chain is followed to its end, across lists", "const i_a = i_b;\nf(i_a, i_b);", "const i_b = c;",
       "f(c, c);\n"},
      {"the user's own const, an injected var or let, and other shapes stay",
       "const u = b;\nvar i_v = b;\nlet i_l = b;\nconst i_m = b.c, i_n = g();\nconst { i_o } = b;\nf(u, i_v, i_l, i_m);",
       nullptr, "const u = b;\nvar i_v = b;\nlet i_l = b;\nconst i_m = b.c, i_n = g();\nconst { i_o  } = b;\nf(u, i_v, i_l, i_m);\n"},
      {"only the alias declarators of a declaration go", "const i_a = b, i_c = g();\nf(i_a);", nullptr,
       "const i_c = g();\nf(b);\n"},
      {"a shorthand property keeps its key, an export list its exported name",
       "const i_a = b;\nconst o = { i_a };\nexport { i_a, i_a as x };", nullptr,
       "const o = {\n    i_a: b\n};\nexport { b as i_a, b as x };\n"},
      {"member and property names are no references, computed ones are",
       "const i_a = b;\nf(o.i_a, o[i_a], { i_a: 1, [i_a]: 2 });", nullptr,
       "f(o.i_a, o[b], {\n    i_a: 1,\n    [b]: 2\n});\n"},
      {"types are rewritten too", "const i_a = B;\nlet v: i_a = 1;", nullptr, "let v: B = 1;\n"},
      {"aliases in blocks and functions are not collected",
       "function g() { const i_a = b; return i_a; }\n{ const i_c = d; f(i_c); }", nullptr,
       "function g() {\n    const i_a = b;\n    return i_a;\n}\n{\n    const i_c = d;\n    f(i_c);\n}"},
      {"an alias of a loop head is collected", "for (const i_c = d, e = 1;;) f(i_c);", nullptr,
       "for(const e = 1;;)f(d);\n"},
      {"an alias in an export declaration is not collected", "export const i_a = b;\nf(i_a);", nullptr,
       "export const i_a = b;\nf(i_a);\n"},
      {"aliases that lead round stay", "const i_a = i_b;\nconst i_b = i_a;\nf(i_a);", nullptr,
       "const i_a = i_b;\nconst i_b = i_a;\nf(i_a);\n"},
      {"chains that share their tail end at one name", "const i_a = i_c;\nconst i_b = i_c;\nf(i_a, i_b, i_c, i_d);",
       "const i_c = i_d;\nconst i_d = e;", "f(e, e, e, e);\n"},
      {"an alias that leads into a cycle stays with it",
       "const i_x = i_a;\nconst i_a = i_b;\nconst i_b = i_a;\nconst i_y = i_x;\nconst i_z = w;\nf(i_y, i_a, i_z);", nullptr,
       "const i_x = i_a;\nconst i_a = i_b;\nconst i_b = i_a;\nconst i_y = i_x;\nf(i_y, i_a, w);\n"},
      {"an alias of itself stays", "const i_a = i_a;\nf(i_a);", nullptr, "const i_a = i_a;\nf(i_a);\n"},
      {"a stray empty statement of an item list goes", ";\nf();", nullptr, "f();\n"},
      {"a second alias of one name stops the run", "const i_a = b;\nconst i_a = c;", nullptr,
       "internal error: entered unreachable code: Multiple identifiers equivalent up to span hygiene found: i_a#0\n"
       "First = b#0\nSecond = c#0"},
      {"a second alias of one name in a later list stops the run, the first list's first",
       "const i_a = b;\nf(i_a);", "const i_a = c;",
       "internal error: entered unreachable code: Multiple identifiers equivalent up to span hygiene found: i_a#0\n"
       "First = b#0\nSecond = c#0"},
      {"of two lists with a second alias each, the first list's stops the run",
       "const i_a = b;\nconst i_a = c;", "const i_q = x;\nconst i_q = y;",
       "internal error: entered unreachable code: Multiple identifiers equivalent up to span hygiene found: i_a#0\n"
       "First = b#0\nSecond = c#0"},
  };
  for (const auto& r : rows) EXPECT_EQ(inline_in(r.src, r.pending), r.want) << r.name;
}

// A namespace body's statements are searched as an item list's are; its export declarations
// are not, and its item list loses its empty statements too.
TEST(AliasInlining, NamespaceBody) {
  EXPECT_EQ(inline_in("const i_a = b;\nexport const i_c = d;\n;\nf(i_a, i_c);", nullptr, true),
            "module A.B {\n    export const i_c = d;\n    f(b, i_c);\n}\n");
}

}  // namespace bundler_alias_inline_test
}  // namespace zek::bundler
