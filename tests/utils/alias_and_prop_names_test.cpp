// Alias names of parsed expressions, their fresh contexts, and the property-key helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/equality.h"
#include "ast/span.h"
#include "common/hygiene.h"
#include "utils/alias_names.h"
#include "utils/prop_names.h"
#include "utils_test_support.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace {

// Members are built in declaration order and destroyed in reverse, so globals_ must stay above
// scope_: the scope is constructed from the globals and must end before they do. Each test gets
// its own fixture, so contexts made in one test do not carry over to the next.
class AliasNames : public ::testing::Test {
 protected:
  HygieneGlobals globals_;
  HygieneGlobals::Scope scope_{globals_};
};

TEST_F(AliasNames, Names) {
  struct Case {
    const char* src;
    const char* fallback;
    const char* alias;
  };
  // The alias is an underscore plus the joined names of the expression. A call takes the name of
  // its callee, so "f()()" gives "_f". A leading underscore is not doubled, and characters that
  // cannot stand in an identifier are dropped, so 'a-b c' gives "_abc". In "a[0]" the number adds
  // nothing after the separator, which leaves "_a_". The fallback is used when no name is found,
  // but an empty string literal does not count as that case and gives a bare "_".
  const std::vector<Case> cases = {
      {"foo", "v", "_foo"},
      {"_bar", "v", "_bar"},
      {"this", "v", "_this"},
      {"a.b", "v", "_a_b"},
      {"a.b.c", "v", "_a_b_c"},
      {"a[0]", "v", "_a_"},
      {"a['k']", "v", "_a_k"},
      {"a[b.c]", "v", "_a_b_c"},
      {"super.x", "v", "_super_x"},
      {"super[k]", "v", "_super_k"},
      {"a.b()", "v", "_a_b"},
      {"a?.b", "v", "_a_b"},
      {"a?.b()", "v", "_a_b"},
      {"f()()", "v", "_f"},
      {"1", "v", "_v"},
      {"a + b", "ref", "_ref"},
      {"\"class\"", "v", "_class"},
      {"'a-b c'", "v", "_abc"},
      {"function named() {}", "v", "_named"},
      {"function () {}", "fn", "_fn"},
      {"(class K {})", "v", "_v"},
      {"this.#p", "v", "_v"},
      {"this.#p.q", "v", "_q"},
      {"import('m')", "v", "_v"},
      {"a.class", "v", "_a_class"},
      {"[]", "let", "_let"},
      {"''", "v", "_"},
  };
  for (const auto& c : cases) {
    Box<Expr> e = parse_expr(c.src);
    Ident alias = alias_ident_for(*e, c.fallback);
    EXPECT_EQ(alias.sym.str(), c.alias) << c.src;
    EXPECT_FALSE(alias.optional);
  }
}

TEST_F(AliasNames, FreshContextsAndPositions) {
  Box<Expr> e = parse_expr("  foo.bar");
  SourceSpan span = span_of(*e);
  Ident first = alias_ident_for(*e, "v");
  Ident second = alias_ident_for(*e, "v");
  EXPECT_EQ(first.span.lo, span.lo);
  EXPECT_EQ(first.span.hi, span.hi);
  // Positions are copied from the expression while the context is new, so two aliases of one
  // expression share their text and span but remain separate bindings.
  EXPECT_NE(first.span.ctxt, span.ctxt);
  EXPECT_NE(first.span.ctxt, second.span.ctxt);
  // The new context extends the one the expression already had by one step, and the mark added in
  // that step is a direct child of the root.
  EXPECT_EQ(first.span.ctxt.parent(), span.ctxt);
  EXPECT_TRUE(first.span.ctxt.outer().parent().is_root());
  EXPECT_EQ(first.sym, second.sym);

  // Even an alias whose text equals an existing identifier's is another binding.
  Box<Expr> existing = parse_expr("_x");
  Ident same_text = alias_ident_for(*existing, "v");
  EXPECT_EQ(same_text.sym.str(), "_x");
  EXPECT_NE(same_text.span.ctxt, existing->as<Ident>().span.ctxt);
}

TEST_F(AliasNames, AliasIfRequired) {
  // A plain identifier comes back unchanged with the flag false. For the call further down, an
  // alias is made and the flag is true.
  Box<Expr> id = parse_expr("foo");
  auto [same, aliased] = alias_if_required(*id, "v");
  EXPECT_FALSE(aliased);
  EXPECT_EQ(same, id->as<Ident>());
  auto [alias, aliased2] = alias_if_required(*parse_expr("foo()"), "v");
  EXPECT_TRUE(aliased2);
  EXPECT_EQ(alias.sym.str(), "_foo");
}

// The sources wrap the object in parentheses, because a statement that opens with a brace would be
// read as a block; the ParenExpr is therefore unwrapped first. The first property must be a
// key-value pair. The key is returned by value since the parsed tree dies with this function.
PropKey key_of(const char* object) {
  Box<Expr> e = parse_expr(object);
  ObjectLit& obj = e->as<ParenExpr>().expr->as<ObjectLit>();
  return obj.props[0].as<Box<Prop>>()->as<KeyValueProp>().key;
}

TEST(PropNames, PropNameIs) {
  struct Case {
    const char* object;
    const char* text;
    bool is;
  };
  // Identifier, string and computed string keys match by their text. Number, bigint, computed
  // identifier and template keys do not, even where the text looks equal.
  const std::vector<Case> cases = {
      {"({'length': 1})", "length", true}, {"({length: 1})", "length", true}, {"({['length']: 1})", "length", true},
      {"({1: 1})", "1", false},            {"({1n: 1})", "1", false},         {"({[k]: 1})", "k", false},
      {"({[`k`]: 1})", "k", false},        {"({Length: 1})", "length", false},
  };
  for (const auto& c : cases) EXPECT_EQ(prop_name_is(key_of(c.object), c.text), c.is) << c.object;
}

TEST(PropNames, ExprFromPropName) {
  struct Case {
    const char* object;
    const char* expr;
  };
  const std::vector<Case> cases = {
      {"({a: 1})", "a"}, {"({'s': 1})", "'s'"}, {"({1.5: 1})", "1.5"}, {"({10n: 1})", "10n"}, {"({[f(x)]: 1})", "f(x)"},
  };
  for (const auto& c : cases) {
    Expr got = expr_from_prop_name(key_of(c.object));
    // Spans are left out because the key sits at another offset inside the object than in the
    // expression parsed alone. A computed key gives its inner expression, without the brackets.
    EXPECT_TRUE(equals_ignoring_spans(got, *parse_expr(c.expr))) << c.object;
  }
}

TEST(PropNames, ArrayOfFnName) {
  for (const char* yes : {"_zA", "zekArrayOf"}) EXPECT_TRUE(is_array_of_fn_name(yes)) << yes;
  // The match is exact: another letter case, a trailing space or an empty name is refused.
  for (const char* no : {"_zM", "_za", "zekArrayOf ", "", "zekarrayof"}) EXPECT_FALSE(is_array_of_fn_name(no)) << no;
}

}  // namespace
