// Runtime helpers: the catalogue's parsed forms, the used-helper record and its slot, the
// marking of copied statements, and injection order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/diagnostics.h"
#include "tests/transforms/base/support.h"
#include "transforms/base/helper_marker.h"
#include "transforms/base/helpers.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace {

// The name a top-level helper statement declares.
std::string declared_name(const Stmt& s) {
  if (const Decl* d = s.get_if<Decl>()) {
    if (const FnDecl* f = d->get_if<FnDecl>()) return "function " + f->ident.sym.to_string();
    // Only the first declarator is named, and it must be a plain identifier rather than a pattern.
    // For entry 23 this gives "var id".
    if (const auto* v = d->get_if<Box<VarDecl>>()) return "var " + (*v)->decls[0].name.as<BindingIdent>().id.sym.to_string();
  }
  if (s.is<IfStmt>()) return "if";
  if (s.is<ExprStmt>()) return "expr";
  return "?";
}

// One line per module item: a helper import, a declaration, or a directive or call.
std::string summary(const Module& m) {
  std::string out;
  for (const ModuleItem& item : m.body) {
    if (!out.empty()) out += " | ";
    if (const Stmt* s = item.get_if<Stmt>()) {
      const ExprStmt* es = s->get_if<ExprStmt>();
      // A literal statement must be a string here. A directive and a later bare string print
      // alike, while ('x') is a parenthesis node and falls through to "expr".
      if (es && es->expr->is<Lit>()) out += "'" + es->expr->as<Lit>().as<Str>().value.to_string() + "'";
      else if (es && es->expr->is<CallExpr>()) out += "call";
      else out += declared_name(*s);
    } else if (const ImportDecl* imp = item.as<ModuleDecl>().get_if<ImportDecl>()) {
      // Only the first specifier is read, so an import must have at least one. A default import
      // prints its local name without the source; a named one must spell out its imported name, as
      // in "import _ as _class_call_check".
      const ImportNamedSpecifier* named = imp->specifiers[0].get_if<ImportNamedSpecifier>();
      if (!named) {
        out += "import " + imp->specifiers[0].as<ImportDefaultSpecifier>().local.sym.to_string();
        continue;
      }
      const ImportNamedSpecifier& spec = *named;
      out += "import " + spec.imported->as<Ident>().sym.to_string() + " as " + spec.local.sym.to_string() + " from " +
             imp->src->value.to_string();
    } else {
      out += "?";
    }
  }
  return out;
}

// The flag only ever goes from true to false, so one span with a position or a context anywhere in
// an entry's statements is enough to fail that entry.
class SpanCheck : public visit::Visit {
 public:
  bool all_dummy = true;
  void visit_span(const SourceSpan& s) override { all_dummy = all_dummy && s.is_dummy() && s.ctxt.is_empty(); }
};

}  // namespace

TEST(HelperCatalogue, EveryEntryParsesAndDeclaresItsName) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  for (size_t i = 0; i < kHelperCount; ++i) {
    const List<Stmt>& stmts = helper_stmts(i);
    std::string name(helper_entry(i).name);
    bool declares = false;
    SpanCheck spans;
    for (const Stmt& s : stmts) {
      declares = declares || declared_name(s) == "function " + name;
      spans.visit_stmt(s);
    }
    // Entries 90 to 94 are variables, not functions, so the result of the loop is replaced by a
    // check of the first statement's prefix alone.
    if (i >= 90 && i <= 94) declares = declared_name(stmts[0]).starts_with("var __");
    EXPECT_TRUE(declares) << name;
    EXPECT_TRUE(spans.all_dummy) << name;
    // Comparing addresses, not contents, shows that a second call hands out the same list instead
    // of parsing the text again.
    EXPECT_EQ(&helper_stmts(i), &stmts) << "built once: " << name;
  }
}

TEST(HelperCatalogue, EntryShapes) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  // Joins the declared names of an entry's statements in source order. Entry 5, for instance, is
  // one function followed by an if and three expression statements.
  auto shape = [](size_t i) {
    std::string out;
    for (const Stmt& s : helper_stmts(i)) out += (out.empty() ? "" : ", ") + declared_name(s);
    return out;
  };
  EXPECT_EQ(shape(96), "function _identity");
  EXPECT_EQ(shape(5), "function _async_generator, if, expr, expr, expr");
  EXPECT_EQ(shape(95), "function applyDecs2203RFactory, function _apply_decs_2203_r");
  EXPECT_EQ(shape(92), "var __metadata");
  EXPECT_EQ(shape(23), "var id, function _class_private_field_loose_key");
  EXPECT_EQ(shape(59), "function ownKeys, function _object_spread_props");
  EXPECT_EQ(helper_stmts(34).size(), 22u);
  const BlockStmt& body = *helper_stmts(78)[0].as<Decl>().as<FnDecl>().function->body;
  EXPECT_EQ(body.stmts[0].as<ExprStmt>().expr->as<Lit>().as<Str>().value.str(), "@vrx/helpers - typeof");
  // The path is the package, then "/_/", then the entry's name with its own leading underscore.
  EXPECT_EQ(helper_package_path(16), "@vrx/helpers/_/_class_call_check");
}

// A HelperStmtCache holds one outcome, decided by the first get, and the text passed to later
// calls is not looked at. That holds for an error as well as for a list.
TEST(HelperCatalogue, AFailedBuildStaysFailed) {
  HelperStmtCache cache;
  std::string first;
  try {
    cache.get("function (");
    // FAIL returns from the test at once, so a call that does not throw cannot reach the message
    // checks below.
    FAIL() << "no error";
  } catch (const InternalError& e) {
    first = e.message();
  }
  EXPECT_TRUE(first.starts_with("internal error: entered unreachable code: Error occurred while parsing error: Error"))
      << first;
  // Not parsed again: even a good text now fails the same way.
  try {
    cache.get("function f() {}");
    FAIL() << "no error";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), first);
  }
}

// Neither the test nor its threads open a HygieneGlobals scope, so building the list must work
// without one.
TEST(HelperCatalogue, ConcurrentFirstUseParsesOnce) {
  HelperStmtCache cache;
  const List<Stmt>* seen[4] = {};
  std::vector<std::thread> threads;
  // The index t is captured by value because the loop goes on changing it while threads start.
  // Each thread writes its own slot of seen, and the slots are read only after the joins, so the
  // array needs no lock.
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { seen[t] = &cache.get("function f() {}"); });
  for (auto& th : threads) th.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]);
}

TEST(HelperCatalogue, ReachableTextsWork) {
  // The working texts are run in Node against the checks in helper_texts_check.js.
  const std::filesystem::path tests = std::filesystem::path(ZEK_FIXTURES_DIR).parent_path();
  const std::filesystem::path here = tests / "transforms/base";
  const std::filesystem::path inc = tests.parent_path() / "transforms/base/helper_texts.inc";
  std::string cmd = "node '" + (here / "helper_texts_check.js").string() + "' '" + inc.string() + "'";
  // The command needs node on the path. If it cannot be started, the status is not zero either,
  // and the test fails rather than being skipped.
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(Helpers, RecordAndSlot) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Helpers a;
  HelpersScope set_a(a);
  EXPECT_FALSE(any_helper_used());
  a.use_tagged_template_literal();
  a.use_tagged_template_literal();
  // Using an entry twice leaves the same record as using it once, and no entry other than 70 is
  // touched.
  for (size_t i = 0; i < kHelperCount; ++i) EXPECT_EQ(a.is_used(i), i == 70) << i;
  Ident r1 = helper_reference("_tagged_template_literal");
  Ident r2 = helper_reference("_tagged_template_literal");
  // Both references carry the record's one helper context, which is what lets separate uses of a
  // helper bind to a single declaration.
  EXPECT_EQ(r1.span.ctxt, r2.span.ctxt);
  EXPECT_EQ(r1.span.ctxt, a.helper_context());

  Helpers b;
  b.use(3);
  // Merging an empty record must neither add entries nor clear the ones already there; entry 3
  // still shows in the flags below.
  b.extend_from(Helpers());
  b.extend_from(a);
  std::string flags;
  for (size_t i = 0; i < kHelperCount; ++i)
    if (b.is_used(i)) flags += std::to_string(i) + " ";
  EXPECT_EQ(flags, "1 3 70 ");  // 3 calls 1

  // A nested set is undone on the way out, also by an exception.
  try {
    HelpersScope set_b(b);
    EXPECT_EQ(&current_helpers(), &b);
    throw InternalError("stop");
  } catch (const InternalError&) {
  }
  EXPECT_EQ(&current_helpers(), &a);
}

// No HelpersScope is open here, which also relies on earlier tests on this thread having undone
// theirs.
TEST(Helpers, EmptySlotIsAnError) {
  try {
    any_helper_used();
    FAIL() << "no error";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "cannot access a scoped thread local variable without calling `set` first");
  }
}

// Naming three helpers records seven: the entries they call are followed through further calls, as
// from _to_property_key to _to_primitive. The names come out in catalogue order, not in the order
// of the references.
TEST(Helpers, ObjectRestSpreadFamilyBringsItsCallees) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Helpers h;
  HelpersScope set(h);
  helper_reference("_object_spread");
  helper_reference("_object_without_properties");
  helper_reference("_to_property_key");
  std::string flags;
  for (size_t i = 0; i < kHelperCount; ++i)
    if (h.is_used(i)) flags += std::string(helper_entry(i).name) + " ";
  EXPECT_EQ(flags,
            "_define_property _object_spread _object_without_properties _object_without_properties_loose "
            "_to_primitive _to_property_key _type_of ");
}

TEST(HelperMarker, Contexts) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Helpers h;
  HygieneContext base = h.helper_context();
  // The counter of the private-key helper binds across its two statements.
  List<Stmt> stmts = helper_stmts(23);
  std::string out;
  for (Stmt& s : stmts) {
    // Each statement gets its own fresh context but the same base. Top-level names take the base,
    // so the id declared by the first statement and the id read in the second are both id#1.
    HelperMarker m(base, HygieneContext::empty().apply_mark(HygieneMark::fresh()));
    m.visit_mut_stmt(s);
    std::string ids = idents_of(s);
    out += (out.empty() ? "" : " | ") + ids;
  }
  // base is context 1; the statement contexts are 2 and 3; the function's own is 4.
  EXPECT_EQ(base.id, 1u);
  EXPECT_EQ(out, "id#1 | _class_private_field_loose_key#1 name#4 id#1 name#4");

  Module m = parse_module(
      "var __decorate = (this && this.__decorate) || function (decorators, target) { return decorators; };\n"
      "x = { k: 1, [c]: 2 }; o.p; o[q]; (a) => a; class K { m(p) { p; } }", false);
  std::string marked;
  for (ModuleItem& item : m.body) {
    HelperMarker mk(base, HygieneContext::empty().apply_mark(HygieneMark::fresh()));
    mk.visit_mut_stmt(item.as<Stmt>());
    marked += (marked.empty() ? "" : " | ") + idents_of(item);
  }
  // Numbering goes on from 4, so the first statement has context 5 and its function 6, which its
  // parameters take. The next four statements use 7 to 10 and the class 11, which the method's p
  // takes directly. Arrow parameters stay on the base, and property names keep 0. The numbers
  // follow creation order, so a context made earlier in the test would shift them.
  EXPECT_EQ(marked,
            "__decorate#1 __decorate#0 decorators#6 target#6 decorators#6 | x#1 k#0 c#1 | o#1 p#0 | o#1 q#1 | a#1 a#1 | "
            "K#1 m#0 p#11 p#11");
}

// Helpers go after the leading directives and before everything else. An import or a parenthesised
// string ends that prologue, so in those rows the helpers come first. With nothing used, the
// module is unchanged, in external mode too.
TEST(HelperInjection, Order) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  struct Case {
    const char* source;
    std::vector<size_t> used;
    bool external;
    const char* expected;
  };
  const Case cases[] = {
      {"'use strict'; f();", {}, false, "'use strict' | call"},
      {"'use strict'; f();", {}, true, "'use strict' | call"},
      {"'use strict'; f();", {70, 71}, false,
       "'use strict' | function _tagged_template_literal | function _tagged_template_literal_loose | call"},
      {"import a from 'm'; 'use strict';", {70}, false, "function _tagged_template_literal | import a | 'use strict'"},
      {"'a'; 'b';", {96}, false, "'a' | 'b' | function _identity"},
      {"", {96}, false, "function _identity"},
      {"('x'); f();", {96}, false, "function _identity | expr | call"},
      {"'use strict'; f();", {16, 70}, true,
       "'use strict' | import _ as _class_call_check from @vrx/helpers/_/_class_call_check | "
       "import _ as _tagged_template_literal from @vrx/helpers/_/_tagged_template_literal | call"},
  };
  for (const Case& c : cases) {
    Module m = parse_module(c.source, false);
    Helpers h(c.external);
    for (size_t i : c.used) {
      if (i == 70) h.use_tagged_template_literal();
      else if (i == 71) h.use_tagged_template_literal_loose();
      else h.use(i);
    }
    // inject_helpers takes no record as an argument and reads the current one, so the scope has to
    // be open before the call.
    HelpersScope set(h);
    inject_helpers(m);
    EXPECT_EQ(summary(m), c.expected) << c.source;
  }
}

// A typed form may call fewer entries than the plain text: the entries only the plain text calls
// are left out, those code names itself or a built text calls are kept, also once the record is
// merged into another.
TEST(HelperInjection, TypedFormsBringOnlyTheEntriesTheyCall) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  struct Case {
    std::vector<const char*> named;
    bool typed;
    bool merged;  // the names used in a record merged into the one injected
    const char* expected;
  };
  const Case cases[] = {
      {{"_to_property_key"}, false, false, "function _to_primitive | function _to_property_key | function _type_of"},
      {{"_to_property_key"}, true, false, "function _to_property_key"},
      {{"_to_property_key"}, true, true, "function _to_property_key"},
      {{"_type_of", "_to_property_key"}, true, false, "function _to_property_key | function _type_of"},
      {{"_type_of", "_to_property_key"}, true, true, "function _to_property_key | function _type_of"},
      // An entry of no typed form brings what its text calls, in its typed form.
      {{"_object_without_properties"}, true, false,
       "function _object_without_properties | function _object_without_properties_loose"},
  };
  for (const Case& c : cases) {
    Helpers module_record;
    Helpers h;
    {
      // The names land in whichever record is current. The block closes this scope before the
      // merge, so the injection below runs with h as the current record.
      HelpersScope set(c.merged ? module_record : h);
      for (const char* name : c.named) helper_reference(name);
    }
    // The merge has to carry over which entries were named and which were only brought along: in
    // typed mode a named _type_of stays, while one that only the plain text of _to_property_key
    // calls is dropped.
    if (c.merged) h.extend_from(module_record);
    HelpersScope set(h);
    Module m;
    inject_helpers(m, c.typed);
    EXPECT_EQ(summary(m), c.expected) << c.named.size() << " typed " << c.typed << " merged " << c.merged;
  }
}

TEST(HelperInjection, ReferencesBindToTheInjectedHelper) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Helpers h;
  HelpersScope set(h);
  Ident ref = helper_reference("_tagged_template_literal");
  Module m;
  inject_helpers(m);
  Module again;
  // Injecting does not use up the record, so the second module gets the helper as well.
  inject_helpers(again);
  const FnDecl& first = m.body[0].as<Stmt>().as<Decl>().as<FnDecl>();
  const FnDecl& second = again.body[0].as<Stmt>().as<Decl>().as<FnDecl>();
  EXPECT_EQ(first.ident.span.ctxt, ref.span.ctxt);
  // Two injections share the helper context but not their declaration contexts.
  EXPECT_EQ(second.ident.span.ctxt, ref.span.ctxt);
  const Ident& p1 = first.function->params[0].pat.as<BindingIdent>().id;
  const Ident& p2 = second.function->params[0].pat.as<BindingIdent>().id;
  // Parameters of the two copies must differ in context, or names local to one copy would count as
  // the same binding as those in the other.
  EXPECT_NE(p1.span.ctxt, p2.span.ctxt);

  Helpers ext(true);
  // This scope hides the outer one until the test ends, so the injection below sees the external
  // record and writes an import instead of a function.
  HelpersScope set_ext(ext);
  ext.use_tagged_template_literal();
  Module imports;
  inject_helpers(imports);
  const ImportDecl& imp = imports.body[0].as<ModuleDecl>().as<ImportDecl>();
  // The import's local name takes the external record's helper context, the same role the
  // function's name plays above.
  EXPECT_EQ(imp.specifiers[0].as<ImportNamedSpecifier>().local.span.ctxt, ext.helper_context());
}
