// ModuleIdentCollector (identifier names by position, types skipped) and ModuleNameSetBuilder
// (declared interfaces, classes, aliases and export aliases at every depth).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/visit/build_helpers.h"
#include "utils/module_idents.h"
#include "utils/module_names.h"

using namespace zek::ast;
using namespace zek::utils;
using namespace zek::walk_test;

namespace {

using Entries = std::vector<std::pair<uint32_t, std::string>>;

// One collector walks all the items, so names from different items land in the same table and a
// later one can replace an earlier one. Positions and names are flattened to plain numbers and
// strings to compare with literals, and the sort puts them in position order whatever order
// entries() gives.
Entries collect(const List<ModuleItem>& items) {
  ModuleIdentCollector c;
  for (const ModuleItem& it : items) c.visit_module_item(it);
  Entries out;
  for (const auto& [pos, name] : c.names_by_pos.entries()) out.emplace_back(pos.value, name.to_string());
  std::sort(out.begin(), out.end());
  return out;
}

// The start position is spelled out because the collector files names under it; two nodes given
// the same lo would share one entry.
Box<Expr> at(const char* name, uint32_t lo) { return bx(id(name, lo)); }

List<ModuleItem> items_of(ModuleItem a) {
  List<ModuleItem> out;
  out.push_back(std::move(a));
  return out;
}

// Expected entries stand in position order because collect sorts them, so the imported a at 15
// comes ahead of its local name b at 20.
TEST(ModuleIdentCollector, ImportsRecordLocalBeforeImportedName) {
  ImportDecl imp;
  imp.specifiers.push_back(ImportSpec(ImportDefaultSpecifier{SourceSpan(), id("d", 7)}));
  imp.specifiers.push_back(ImportSpec(ImportNamedSpecifier{SourceSpan(), id("b", 20), IdentOrStr(id("a", 15)), false}));
  // Here the imported name is a string literal at 25, not an identifier, so this specifier adds
  // just its local name c at 30.
  imp.specifiers.push_back(ImportSpec(ImportNamedSpecifier{
      SourceSpan(), id("c", 30), IdentOrStr(Str{sp(25), zek::Atom("s"), std::nullopt}), false}));
  // The module source is a string too, and position 40 must stay out of the result.
  imp.src = Box<Str>(Str{sp(40), zek::Atom("m"), std::nullopt});
  EXPECT_EQ(collect(items_of(item(ModuleDecl(std::move(imp))))),
            (Entries{{7, "d"}, {15, "a"}, {20, "b"}, {30, "c"}}));
}

TEST(ModuleIdentCollector, ExportsAndImportEquals) {
  List<ModuleItem> items;
  NamedExport ne;
  // `a as b` gives two entries, one for each side of the alias.
  ne.specifiers.push_back(ExportSpec(ExportNamedSpecifier{SourceSpan(), IdentOrStr(id("a", 9)), IdentOrStr(id("b", 14)), false}));
  // With a string on the left side at 16, the alias e at 21 is all that remains to record.
  ne.specifiers.push_back(ExportSpec(ExportNamedSpecifier{
      SourceSpan(), IdentOrStr(Str{sp(16), zek::Atom("s"), std::nullopt}), IdentOrStr(id("e", 21)), false}));
  items.push_back(item(ModuleDecl(std::move(ne))));
  TsImportEqualsDecl eq;
  eq.id = id("x", 30);
  // The right side is the qualified name `a.b`, with parts at 34 and 36. Neither is expected
  // below, so the walk records the declared name x at 30 and leaves the entity name alone.
  eq.module_ref = TsModuleReference(
      TsEntityName(Box<TsQualifiedName>(TsQualifiedName{TsEntityName(id("a", 34)), id("b", 36)})));
  items.push_back(item(ModuleDecl(Box<TsImportEqualsDecl>(std::move(eq)))));
  EXPECT_EQ(collect(items), (Entries{{9, "a"}, {14, "b"}, {21, "e"}, {30, "x"}}));
}

TEST(ModuleIdentCollector, TypesAreNotEnteredButPropertyNamesAre) {
  List<ModuleItem> items;
  TsInterfaceDecl iface;
  iface.id = id("I", 1);
  items.push_back(decl_item(Decl(Box<TsInterfaceDecl>(std::move(iface)))));
  items.push_back(decl_item(Decl(Box<TsTypeAliasDecl>(TsTypeAliasDecl{SourceSpan(), false, id("T", 3), std::nullopt, tref("U", 0)}))));
  VarDecl var{SourceSpan(), VarDeclKind::Let, false, {}};
  // This is `let v: Only = o.p`. The binding is recorded without its annotation, and the
  // initializer gives both the object at 20 and the plain property name at 22.
  var.decls.push_back(VarDeclarator{SourceSpan(), Pat(BindingIdent{id("v", 10), ann("Only", 0)}),
                                    bx(MemberExpr{SourceSpan(), at("o", 20), MemberKey(id("p", 22))}), false, false});
  items.push_back(decl_item(Decl(Box<VarDecl>(std::move(var)))));
  EXPECT_EQ(collect(items), (Entries{{10, "v"}, {20, "o"}, {22, "p"}}));
}

TEST(ModuleIdentCollector, ClassMembersWithoutTypes) {
  Class k;
  // The parameter name ix of an index signature belongs to a type, so position 5 is missing from
  // the expected list.
  k.body.push_back(ClassMember(TsIndexSignature{{TsFnTypeParam(BindingIdent{id("ix", 5), std::nullopt})}, std::nullopt, false, false, SourceSpan()}));
  // A private name is filed under the identifier after the `#`, at 11, and not under the start of
  // the whole private name at 10.
  k.body.push_back(ClassMember(PrivateProp{.key = PrivateName{sp(10), id("p", 11)}}));
  k.type_params = Box<TsTypeParamDecl>(TsTypeParamDecl{SourceSpan(), {TsTypeParam{SourceSpan(), id("T", 3)}}});
  k.implements.push_back(TsExprWithTypeArgs{SourceSpan(), at("I", 40), targs({tref("A", 0)})});
  EXPECT_EQ(collect(items_of(decl_item(Decl(ClassDecl{id("C", 1), false, Box<Class>(std::move(k))})))),
            (Entries{{1, "C"}, {11, "p"}, {40, "I"}}));
}

TEST(ModuleIdentCollector, NamespacesAndJsxTags) {
  List<ModuleItem> items;
  TsModuleBlock blk{SourceSpan(), {}};
  blk.body.push_back(expr_item(at("inside", 9)));
  // `namespace a.b { inside }` is a module declaration whose content is another namespace
  // declaration, which in turn holds the block. All three levels must be walked to reach 1, 3 and
  // 9.
  TsNamespaceDecl inner{SourceSpan(), false, false, id("b", 3), Box<TsNamespaceContent>(TsNamespaceContent(std::move(blk)))};
  items.push_back(decl_item(Decl(Box<TsModuleDecl>(TsModuleDecl{SourceSpan(), false, false, IdentOrStr(id("a", 1)),
                                                                  TsNamespaceContent(std::move(inner))}))));
  // Builds the tag `a.b` with the object at lo and the property two further on, so tag(50)
  // accounts for the entries at 50 and 52.
  auto tag = [](uint32_t lo) { return JSXTagName(JSXMemberExpr{JSXObject(id("a", lo)), id("b", lo + 2)}); };
  JSXOpeningElement open;
  open.name = tag(50);
  open.type_args = targs({tref("Hidden", 0)});
  // The closing tag is walked as well as the opening one, which is where 60 and 62 come from. The
  // type argument Hidden on the opening tag leaves no entry.
  items.push_back(expr_item(bx(Box<JSXElement>(JSXElement{SourceSpan(), std::move(open), {}, JSXClosingElement{SourceSpan(), tag(60)}}))));
  EXPECT_EQ(collect(items), (Entries{{1, "a"}, {3, "b"}, {9, "inside"}, {50, "a"}, {52, "b"}, {60, "a"}, {62, "b"}}));
}

// Position 5 is written twice with another position in between; the last name visited wins and no
// second entry appears.
TEST(ModuleIdentCollector, LaterIdentifierAtTheSamePositionReplacesTheName) {
  List<ModuleItem> items;
  items.push_back(expr_item(at("first", 5)));
  items.push_back(expr_item(at("other", 8)));
  items.push_back(expr_item(at("second", 5)));
  EXPECT_EQ(collect(items), (Entries{{5, "second"}, {8, "other"}}));
}

// The table answers the same inside and outside the stretch it covers, on a short stretch (two
// bytes a slot) and a long one (four), and keeps what was added before a cover; an add tells
// whether it put another name in place of one, not when the name was there already.
TEST(NamesByPos, LookupsInsideAndOutsideTheCoveredStretch) {
  using zek::Atom, zek::SourcePos, zek::SourceSpan;
  struct Add {
    uint32_t pos;
    const char* name;
    bool replaces;  // another name was at the position
  };
  struct Case {
    const char* what;
    SourceSpan cover;
    // When false, the names are added first and cover() runs on a table that already holds them,
    // so it has to carry them over.
    bool cover_first;
    std::vector<Add> adds;
    Entries want;
  };
  const SourceSpan short_span(SourcePos(100), SourcePos(200));
  // 70000 positions are more than the 65536 values two bytes can tell apart. Position 200, at the
  // edge of the short stretch, lies well inside this one.
  const SourceSpan long_span(SourcePos(100), SourcePos(100 + 70000));
  // The adds test both edges, with 99 and 100 at the start and 199 and 200 at the end of the short
  // stretch. Position 150 shows the return value: mid is new (false), again replaces mid (true),
  // and again a second time changes nothing (false).
  const std::vector<Add> adds = {{100, "first", false}, {150, "mid", false},   {199, "last", false},
                                 {200, "past", false},  {99, "before", false}, {150, "again", true},
                                 {150, "again", false}, {200, "later", true},  {200, "later", false},
                                 {0, "none", false}};
  // The table's entries are compared with this list without sorting, so entries() must itself go
  // in ascending position, with names from outside the stretch merged in at their places.
  const Entries want = {{0, "none"}, {99, "before"}, {100, "first"}, {150, "again"}, {199, "last"}, {200, "later"}};
  const std::vector<Case> cases = {
      {"no cover: every name hashed", SourceSpan(), true, adds, want},
      {"a short stretch", short_span, true, adds, want},
      {"a long stretch", long_span, true, adds, want},
      {"covered after the names came", short_span, false, adds, want},
      {"a long stretch covered after", long_span, false, adds, want},
  };
  for (const Case& c : cases) {
    NamesByPos t;
    if (c.cover_first) t.cover(c.cover);
    for (const Add& a : c.adds)
      EXPECT_EQ(t.add(SourcePos(a.pos), Atom(a.name)), a.replaces) << c.what << " at " << a.pos << ": " << a.name;
    if (!c.cover_first) t.cover(c.cover);
    Entries got;
    for (const auto& [pos, name] : t.entries()) got.emplace_back(pos.value, name.to_string());
    EXPECT_EQ(got, c.want) << c.what;
    for (const auto& [pos, name] : c.want) {
      // The pointer is dereferenced just below, so a missing name has to end the test here instead
      // of merely being noted.
      const Atom* found = t.find(SourcePos(pos));
      ASSERT_NE(found, nullptr) << c.what << " at " << pos;
      EXPECT_EQ(found->str(), name) << c.what << " at " << pos;
    }
    // None of these positions was added: 101 and 198 lie inside both stretches, 1 and 201 close to
    // the outer names, and 70099 is the last position of the long stretch but far outside the
    // short one.
    for (uint32_t pos : {1u, 101u, 198u, 201u, 100u + 69999u})
      EXPECT_EQ(t.find(SourcePos(pos)), nullptr) << c.what << " at " << pos;
  }
}

// ---------------------------------------------------------------- ModuleNameSetBuilder

template <typename Map>
std::vector<std::string> keys(const Map& m) {
  // Keys come out in the map's own iteration order. The tests compare them as a vector, so they
  // also pin the order in which names were first recorded.
  std::vector<std::string> out;
  for (const auto& entry : m) out.push_back(entry.first.to_string());
  return out;
}

// Builds `(x: X) => R`; its single parameter is what the size check on the recorded alias F
// counts.
Box<TsType> fn_type() {
  TsFnType f{SourceSpan(), {TsFnTypeParam(BindingIdent{id("x"), ann("X")})}, std::nullopt, ann("R")};
  return Box<TsType>(TsType(TsFnOrConstructorType(std::move(f))));
}

TEST(ModuleNameSetBuilder, RecordsDeclarationsAtEveryDepth) {
  List<ModuleItem> items;
  TsInterfaceDecl iface;
  iface.id = id("I");
  // The interface is copied into the item, not moved, because the same object is changed and added
  // again at the end of the list.
  items.push_back(decl_item(Decl(Box<TsInterfaceDecl>(iface))));
  items.push_back(decl_item(Decl(Box<TsTypeAliasDecl>(TsTypeAliasDecl{SourceSpan(), false, id("F"), std::nullopt, fn_type()}))));
  TsTypeLit lit{SourceSpan(), {}};
  lit.members.push_back(TsInterfaceMember(TsPropertySignature{.key = ex("m")}));
  items.push_back(decl_item(Decl(Box<TsTypeAliasDecl>(
      TsTypeAliasDecl{SourceSpan(), false, id("O"), std::nullopt, Box<TsType>(TsType(std::move(lit)))}))));
  // An alias of a union is neither a function type nor a type literal, so U must turn up in no
  // table.
  items.push_back(decl_item(Decl(Box<TsTypeAliasDecl>(TsTypeAliasDecl{
      SourceSpan(), false, id("U"), std::nullopt,
      Box<TsType>(TsType(TsUnionOrIntersectionType(TsUnionType{SourceSpan(), {tref("A"), tref("B")}})))}))));
  // class C { m() { class D {} } }: the inner class is recorded first.
  Class inner_holder;
  inner_holder.body.push_back(ClassMember(ClassMethod{
      .key = PropKey(id("m")), .function = fn({}, {Stmt(Decl(ClassDecl{id("D"), false, Box<Class>()}))})}));
  items.push_back(decl_item(Decl(ClassDecl{id("C"), false, Box<Class>(std::move(inner_holder))})));
  // A class declared in a function body, an interface in a namespace.
  items.push_back(decl_item(Decl(FnDecl{id("f"), false, fn({}, {Stmt(Decl(ClassDecl{id("G"), false, Box<Class>()}))})})));
  TsModuleBlock blk{SourceSpan(), {}};
  TsInterfaceDecl ns_iface;
  ns_iface.id = id("NI");
  blk.body.push_back(item(ModuleDecl(ExportDecl{SourceSpan(), Decl(Box<TsInterfaceDecl>(std::move(ns_iface)))})));
  items.push_back(decl_item(Decl(Box<TsModuleDecl>(
      TsModuleDecl{SourceSpan(), false, false, IdentOrStr(id("N")), TsNamespaceContent(std::move(blk))}))));
  // Default exports: an interface is recorded, a class only walked.
  TsInterfaceDecl def_iface;
  def_iface.id = id("DI");
  items.push_back(item(ModuleDecl(ExportDefaultDecl{SourceSpan(), DefaultExportDecl(Box<TsInterfaceDecl>(std::move(def_iface)))})));
  items.push_back(item(ModuleDecl(ExportDefaultDecl{SourceSpan(), DefaultExportDecl(ClassExpr{id("DC"), Box<Class>()})})));
  // A second interface I replaces the first one's record in place.
  iface.declare = true;
  items.push_back(decl_item(Decl(Box<TsInterfaceDecl>(iface))));

  ModuleNameSetBuilder b;
  b.visit_module_items(items);
  EXPECT_EQ(keys(b.interface_decls), (std::vector<std::string>{"I", "NI", "DI"}));
  EXPECT_TRUE(b.interface_decls.at(zek::Atom("I")).declare);
  EXPECT_EQ(keys(b.fn_type_aliases), (std::vector<std::string>{"F"}));
  EXPECT_EQ(b.fn_type_aliases.at(zek::Atom("F")).params.size(), 1u);
  EXPECT_EQ(keys(b.type_lit_aliases), (std::vector<std::string>{"O"}));
  EXPECT_EQ(b.type_lit_aliases.at(zek::Atom("O")).size(), 1u);
  // D precedes C since a class is recorded after its body has been walked. DC is absent because a
  // default exported class expression is not a declaration.
  EXPECT_EQ(keys(b.class_decls), (std::vector<std::string>{"D", "C", "G"}));
  EXPECT_EQ(b.class_decls.at(zek::Atom("C")).body.size(), 1u);
  // Exporting a declaration, as with NI in the namespace, or a default does not count as an export
  // alias.
  EXPECT_TRUE(b.export_names.empty());
}

TEST(ModuleNameSetBuilder, NamedExportsRecordIdentifierAliasesAndWalkAssertions) {
  NamedExport ne;
  // Of the four specifiers, this one alone has an identifier as its alias, so y is the single
  // exported name; x itself is not recorded.
  ne.specifiers.push_back(ExportSpec(ExportNamedSpecifier{SourceSpan(), IdentOrStr(id("x")), IdentOrStr(id("y")), false}));
  ne.specifiers.push_back(ExportSpec(ExportNamedSpecifier{SourceSpan(), IdentOrStr(id("z")), std::nullopt, false}));
  ne.specifiers.push_back(ExportSpec(ExportNamedSpecifier{
      SourceSpan(), IdentOrStr(id("w")), IdentOrStr(Str{SourceSpan(), zek::Atom("q"), std::nullopt}), false}));
  ne.specifiers.push_back(ExportSpec(ExportNamespaceSpecifier{SourceSpan(), IdentOrStr(id("ns"))}));
  // An assertion value that declares a class in a function body.
  ObjectLit asserts{SourceSpan(), {}};
  FnExpr holder{std::nullopt, fn({}, {Stmt(Decl(ClassDecl{id("InAssert"), false, Box<Class>()}))})};
  asserts.props.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{PropKey(id("k")), bx(std::move(holder))}))));
  // The assertions hang off the export and not off a statement, so finding InAssert shows that the
  // builder descends into them.
  ne.asserts = Box<ObjectLit>(std::move(asserts));
  ModuleNameSetBuilder b;
  b.visit_module_items(items_of(item(ModuleDecl(std::move(ne)))));
  std::vector<std::string> exported;
  for (const zek::Atom& a : b.export_names) exported.push_back(a.to_string());
  EXPECT_EQ(exported, (std::vector<std::string>{"y"}));
  EXPECT_EQ(keys(b.class_decls), (std::vector<std::string>{"InAssert"}));
}

TEST(ModuleNameSetBuilder, SeededTablesKeepTheirEntries) {
  ModuleNameSetBuilder b;
  // An entry put in before the walk must survive it: the builder adds to its tables without
  // clearing them, and Own follows Seed. Own's literal has no members, yet it is still recorded.
  b.type_lit_aliases.insert_or_assign(zek::Atom("Seed"), List<TsInterfaceMember>{});
  TsTypeLit lit{SourceSpan(), {}};
  b.visit_module_items(items_of(decl_item(Decl(Box<TsTypeAliasDecl>(
      TsTypeAliasDecl{SourceSpan(), false, id("Own"), std::nullopt, Box<TsType>(TsType(std::move(lit)))})))));
  EXPECT_EQ(keys(b.type_lit_aliases), (std::vector<std::string>{"Seed", "Own"}));
}

}  // namespace
