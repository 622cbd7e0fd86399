/*
 * Turns the flags that class members carry in the syntax tree into plain text, so that a test can
 * compare what a pass set with one expected string. The listing comes from a walk over the module
 * that builds an entry from a member's key and flags; the row check parses a source, runs the pass
 * on it and compares the listing.
 */
#include "member_flags.h"

#include <gtest/gtest.h>

#include "visit/visitors.h"

namespace zek::swift_member_flags {

using namespace zek::ast;

namespace {

// Quotes keep the string key 'a' apart from the identifier a; a key of another kind, such as a
// computed one, comes out as [key].
std::string key_text(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return std::string(id->sym.str());
  if (const auto* s = key.get_if<Str>()) return "'" + std::string(s->value.str()) + "'";
  return "[key]";
}

void add_flags(std::string& out, const Opt<AccessModifier>& access, bool is_static, bool is_override, bool definite,
               bool optional) {
  if (access == AccessModifier::Public) out += " public";
  if (access == AccessModifier::Protected) out += " protected";
  if (access == AccessModifier::Private) out += " private";
  if (is_static) out += " static";
  if (is_override) out += " override";
  if (definite) out += " definite";
  if (optional) out += " optional";
}

class Lister : public visit::Visit {
 public:
  std::string out;
  void visit_class_decl(const ClassDecl& n) override {
    out += std::string(n.ident.sym.str()) + ":";
    bool first = true;
    for (const ClassMember& m : n.class_->body) {
      std::string entry;
      if (const auto* c = m.get_if<Constructor>()) {
        entry = "constructor";
        add_flags(entry, c->accessibility, false, c->is_override, false, c->is_optional);
      } else if (const auto* cm = m.get_if<ClassMethod>()) {
        entry = key_text(cm->key);
        add_flags(entry, cm->accessibility, cm->is_static, cm->is_override, false, cm->is_optional);
      } else if (const auto* p = m.get_if<ClassProp>()) {
        entry = key_text(p->key);
        const auto* id = p->key.get_if<Ident>();
        // The optional mark may sit on the property or on its identifier key, and either one
        // counts.
        add_flags(entry, p->accessibility, p->is_static, p->is_override, p->definite,
                  p->is_optional || (id && id->optional));
      } else {
        continue;
      }
      out += (first ? " " : ", ") + entry;
      first = false;
    }
    out += "\n";
    // The walk enters the class after its line has ended, so a nested class gets a line of its own
    // below.
    visit::visit_children_with(n, *this);
  }
};

}  // namespace

std::string member_flags(const Module& m) {
  Lister lister;
  visit::visit_with(m, lister);
  return lister.out;
}

void expect_member_flags(std::span<const pass_test::Row> rows, const pass_test::Pass& pass) {
  for (const pass_test::Row& row : rows) {
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(row.src, {.loose = true});
      pass(m, pass_test::Marks::fresh());
      EXPECT_EQ(member_flags(m), row.want) << row.name << "\nsource: " << row.src;
    });
  }
}

}  // namespace zek::swift_member_flags
