// Deep copies: equal to their source, own their boxes, share atoms and texts, and give every
// reference back when disposed of.
#include <gtest/gtest.h>

#include <cmath>

#include "ast/equality.h"
#include "ast/nodes.h"

using namespace zek::ast;

namespace {
// Builds one small module that mixes declarations, patterns, a loop, literals and array holes,
// then copies it in several ways. The tests check that a copy compares equal yet has boxes at
// other addresses, that texts are shared, and that destroying copies brings the atom count back.
// The last test uses a NaN literal, the case in which a copy must not equal its source.
constexpr const char* kName = "a_dynamic_name_for_copies";

// A module touching many node families, with one dynamic atom used in several places.
Module sample_module() {
  // This handle is copied into four places: the declared name, the first array element, the first
  // pattern element and the loop's right side. The Str makes a fifth from the same text. The local
  // dies on return, so only the module's own holders stay counted.
  Ident name{SourceSpan::from(1, 4), zek::Atom(kName), false};
  Module m;
  m.span = SourceSpan::from(1, 99);
  VarDecl v;
  v.span = SourceSpan::from(1, 20);
  v.kind = VarDeclKind::Const;
  VarDeclarator d;
  d.span = SourceSpan::from(7, 19);
  d.name = Pat(BindingIdent{name, std::nullopt});
  d.definite = true;
  d.is_lazy = true;
  ArrayLit arr{SourceSpan::from(10, 19), {}};
  arr.elems.push_back(ExprOrSpread{SourceSpan::from(11, 14), Box<Expr>(Expr(name))});
  arr.elems.push_back(std::nullopt);
  arr.elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Lit(Str{SourceSpan::from(16, 19),
                                                                        zek::Atom(kName), SharedText("'s'")})))});
  d.init = Box<Expr>(Expr(std::move(arr)));
  v.decls.push_back(std::move(d));
  m.body.push_back(ModuleItem(Stmt(Decl(Box<VarDecl>(std::move(v))))));
  ArrayPat ap{SourceSpan::from(30, 40), {}, false, std::nullopt};
  ap.elems.push_back(Pat(BindingIdent{name, std::nullopt}));
  ap.elems.push_back(std::nullopt);
  ap.elems.push_back(Pat(Invalid{}));
  ForOfStmt loop;
  loop.span = SourceSpan::from(30, 60);
  loop.left = ForHead(Box<Pat>(Pat(std::move(ap))));
  loop.right = Box<Expr>(Expr(name));
  loop.body = Box<Stmt>(Stmt(EmptyStmt{SourceSpan::from(59, 60)}));
  m.body.push_back(ModuleItem(Stmt(std::move(loop))));
  return m;
}
}  // namespace

TEST(Copy, CopyEqualsSourceAndOwnsItsBoxes) {
  Module src = sample_module();
  Module copy = src;
  EXPECT_TRUE(copy == src);
  EXPECT_TRUE(equals_ignoring_spans(copy, src));
  const auto& decl_src = *src.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>();
  const auto& decl_copy = *copy.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>();
  EXPECT_NE(&decl_src, &decl_copy);
  EXPECT_TRUE(decl_copy.decls[0].definite);
  EXPECT_TRUE(decl_copy.decls[0].is_lazy);
  // Holes stay holes at the same positions.
  const auto& elems = decl_copy.decls[0].init->get()->as<ArrayLit>().elems;
  ASSERT_EQ(elems.size(), 3u);
  EXPECT_TRUE(elems[0].has_value());
  EXPECT_FALSE(elems[1].has_value());
  const auto& pat_elems = copy.body[1].as<Stmt>().as<ForOfStmt>().left.as<Box<Pat>>()->as<ArrayPat>().elems;
  EXPECT_FALSE(pat_elems[1].has_value());
  // Shared texts are shared, not duplicated.
  const Str& s_src = decl_src.decls[0].init->get()->as<ArrayLit>().elems[2]->expr->as<Lit>().as<Str>();
  const Str& s_copy = elems[2]->expr->as<Lit>().as<Str>();
  // Comparing the characters would also pass for a duplicated text, so the check is on the
  // object's identity.
  EXPECT_TRUE(s_src.raw->same_object(*s_copy.raw));
  EXPECT_EQ(s_copy.value, s_src.value);
}

TEST(Copy, DisposingCopiesRestoresAtomCountsAndLeavesSourceIntact) {
  zek::Atom probe(kName);
  Module src = sample_module();
  const uint32_t before = probe.dynamic_ref_count();
  {
    Module a = src;
    Module b = src;
    // The 1 taken off is the probe itself, which is not part of the tree. With five holders in the
    // sample, before is 6 and two live copies make 6 + 2 * 5 = 16.
    EXPECT_EQ(probe.dynamic_ref_count(), before + 2 * (before - 1));
  }
  EXPECT_EQ(probe.dynamic_ref_count(), before);
  EXPECT_TRUE(src == sample_module());
  EXPECT_EQ(src.body[1].as<Stmt>().as<ForOfStmt>().right->as<Ident>().sym.str(), kName);
}

TEST(Copy, NanNeverEqualsItsCopy) {
  Expr e = Lit(Number{SourceSpan::from(1, 4), std::nan(""), SharedText("NaN")});
  Expr c = e;
  // Span and raw text match here, so the NaN value alone makes the two unequal. An equality
  // shortcut by bits would break this.
  EXPECT_FALSE(c == e);
  EXPECT_FALSE(equals_ignoring_spans(c, e));
}
