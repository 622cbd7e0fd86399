/*
 * Checks the name tables gathered from a module's declarations and the helpers that answer
 * questions with them. collect_module_names fills a ModuleNameTables, which summary flattens into
 * one string so that a row can state all the tables at once. UsedIdentCollector reads tables
 * filled beforehand from a separate set of declarations, while the type questions need only a set
 * of alias names. The last test puts the summary back into a module to compare runs.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/module_name_tables.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// Keys are joined in the map's own iteration order, so the expected strings check order as well as
// content.
template <typename Map>
std::string keys(const Map& m) {
  std::string out;
  for (const auto& [k, v] : m) out += (out.empty() ? "" : ",") + k.to_string();
  return out;
}

// Object types print as name/member count and function aliases as name(parameter count, then type
// parameters). For example, type F<T, U> = (a: T, b: U) => void prints as F(2 T U).
std::string summary(const ModuleNameTables& t) {
  std::string aliases;
  for (const auto& a : t.exported_aliases) aliases += (aliases.empty() ? "" : ",") + a.to_string();
  std::string objects;
  for (const auto& [k, v] : t.object_types)
    objects += (objects.empty() ? "" : ",") + k.to_string() + "/" + std::to_string(v.size());
  std::string fns;
  for (const auto& [k, v] : t.fn_type_aliases) {
    fns += (fns.empty() ? "" : ",") + k.to_string() + "(" + std::to_string(v.params.size());
    for (const auto& tp : v.type_params) fns += " " + tp.to_string();
    fns += ")";
  }
  return "exports[" + aliases + "] fns[" + fns + "] objects[" + objects + "] classes[" + keys(t.classes) +
         "] interfaces[" + keys(t.interfaces) + "]";
}

// Unions and constructor types enter no table, and an export list adds only its renamed names, so
// "a as b, c" gives b alone. Declarations inside functions and methods are collected too; the row
// expecting "B,A" has a class in a method listed before the class around it.
TEST(ModuleNameTables, CollectsNames) {
  HygieneHolder h;
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      {"type O = { a: number; b(): void }; type U = A | B;",
       "exports[] fns[] objects[O/2] classes[] interfaces[]"},
      {"type F<T, U> = (a: T, b: U) => void; type N = new () => X;",
       "exports[] fns[F(2 T U)] objects[] classes[] interfaces[]"},
      {"export interface I { a: string } export class C {} interface J {}",
       "exports[] fns[] objects[] classes[C] interfaces[I,J]"},
      {"interface I { a: string } interface I { b: string; c: number }",
       "exports[] fns[] objects[] classes[] interfaces[I]"},
      {"const a = 1, c = 2; export { a as b, c };", "exports[b] fns[] objects[] classes[] interfaces[]"},
      {"function f() { class Inner {} type L = { x: 1 }; }",
       "exports[] fns[] objects[L/1] classes[Inner] interfaces[]"},
      {"class A { m() { class B {} } }", "exports[] fns[] objects[] classes[B,A] interfaces[]"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // Each row needs new tables, because collecting adds to what the tables already hold.
    ModuleNameTables t;
    collect_module_names(t, m);
    EXPECT_EQ(summary(t), c.want) << c.src;
  }
  // The later interface of a name replaces the earlier one.
  auto m = parse("interface I { a: string } interface I { b: string; c: number }");
  ModuleNameTables t;
  collect_module_names(t, m);
  // Two members are those of the second declaration, b and c. Merging the two would give three,
  // and keeping the first would give one.
  EXPECT_EQ(t.interfaces.at(Atom("I")).body.body.size(), 2u);
  // The caller's object types are kept.
  ModuleNameTables pre;
  // The entry made beforehand has no members, so it prints as Pre/0, ahead of the O/1 that
  // collecting adds.
  pre.object_types[Atom("Pre")] = {};
  collect_module_names(pre, parse("type O = { a: 1 };"));
  EXPECT_EQ(summary(pre), "exports[] fns[] objects[Pre/0,O/1] classes[] interfaces[]");
}

// A referenced name is followed through the object types and classes in the tables: K has a member
// of type Data, which has one of type Nested, giving "K,Data,Nested". Nested refers to itself and
// is still listed once. Map is in no table and is not listed, yet its type arguments are visited;
// a qualified name such as ns.Data gives nothing. With callable_only, a type needs a function
// member, whether written as a method or through an alias like Cb; array_members lets an array
// member count as well.
TEST(UsedIdentCollector, FollowsReferencedTypes) {
  HygieneHolder h;
  const char* decls =
      "type Data = { a: number; n: Nested }; type Nested = { b: string; self: Nested }; "
      "type Cb = () => void; type WithFn = { f: Cb }; type WithMethod = { m(): void }; "
      "type WithArr = { items: Item[] }; type Item = { x: number }; class K { d: Data }";
  struct Case {
    const char* type;
    bool callable_only;
    bool array_members;
    const char* want;
  } cases[] = {
      {"Data", false, false, "Data,Nested"},
      {"Nested", false, false, "Nested"},
      {"K", false, false, "K,Data,Nested"},
      {"Data", true, false, ""},
      {"WithFn", true, false, "WithFn"},
      {"WithMethod", true, false, "WithMethod"},
      {"WithArr", true, false, ""},
      {"WithArr", true, true, "WithArr"},
      {"Map<Data, WithFn>", false, false, "Data,Nested,WithFn"},
      {"ns.Data", false, false, ""},
      {"K", true, false, ""},
  };
  auto m = parse(decls);
  ModuleNameTables t;
  collect_module_names(t, m);
  // The collector wants just the names of the function aliases, so the keys are copied out of the
  // map. Here that is Cb, which is what makes WithFn callable.
  AtomSet fn_aliases;
  for (const auto& [k, v] : t.fn_type_aliases) fn_aliases.insert(k);
  for (const auto& c : cases) {
    // The type is parsed in a module of its own, so the collector can find its declaration only by
    // name in the tables built from decls.
    auto tm = parse(std::string("let v: ") + c.type + ";");
    const auto& decl = *tm.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>();
    AtomSet out;
    // The last two arguments are both bool, so swapping them would still compile; callable_only
    // comes first.
    UsedIdentCollector collector(t.object_types, fn_aliases, out, t.classes, c.callable_only, c.array_members);
    visit::visit_with(decl, collector);
    std::string got;
    for (const auto& a : out) got += (got.empty() ? "" : ",") + a.to_string();
    EXPECT_EQ(got, c.want) << c.type << " " << c.callable_only << c.array_members;
  }
}

// Parentheses are looked through, and one function alias in a union is enough for a yes, but a
// constructor type is not a function type. An element name comes from A[], Array<B> and
// ZEKArray<C>; number[] has no named element type and Set<A> is not taken as an array.
TEST(ModuleNameTables, TypeQuestions) {
  HygieneHolder h;
  AtomSet aliases;
  aliases.insert(Atom("Cb"));
  struct Case {
    const char* type;
    bool fn;
    const char* elem;
  } cases[] = {
      {"() => void", true, ""},   {"Cb", true, ""},          {"(Cb)", true, ""},
      {"A | Cb", true, ""},       {"new () => A", false, ""}, {"A", false, ""},
      {"A[]", false, "A"},        {"Array<B>", false, "B"},  {"ZEKArray<C>", false, "C"},
      {"number[]", false, ""},    {"Set<A>", false, ""},
  };
  for (const auto& c : cases) {
    auto m = parse(std::string("let v: ") + c.type + ";");
    // This reference and the type taken from it point into m, so m has to stay alive until both
    // questions are answered.
    const auto& b = m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].name.as<ast::BindingIdent>();
    const auto& t = *b.type_ann->get()->type_ann;
    EXPECT_EQ(is_fn_type_or_alias(t, aliases), c.fn) << c.type;
    // No element type name is written as an empty string in the rows, so an empty result is turned
    // into one before comparing.
    auto e = array_element_type_name(t);
    EXPECT_EQ(e ? e->to_string() : "", c.elem) << c.type;
  }
}

TEST(ModuleNameTables, Deterministic) {
  expect_deterministic("type O = { a: number }; interface I {} class C {} export { C as D }; type F = () => void;",
                       [](ast::Module& m) {
                         // The tables are local to the callback, so nothing collected in one run
                         // can carry over into another.
                         ModuleNameTables t;
                         collect_module_names(t, m);
                         // Record the tables' order in the module so the run's text shows it.
                         std::string s = summary(t);
                         // The module's own items are dropped so that the summary string is its
                         // only statement.
                         m.body.clear();
                         m.body.push_back(ast::ModuleItem(ast::Stmt(ast::ExprStmt{
                             SourceSpan(), ast::Box<ast::Expr>(ast::Expr(ast::Lit(ast::Str{SourceSpan(), Atom(s), std::nullopt})))})));
                       },
                       "name tables");
}

}  // namespace
}  // namespace zek::transforms
