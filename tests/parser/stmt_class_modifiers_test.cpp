// Modifier words before a class member: whether the word is taken as a modifier depends on
// the token after it (on the same line: a name, a string or number, `[`, `{`, `*`, `...` or
// `#`), whatever comes between them (blanks, comments) and however that token is written.
// Each case pins the members the body gets, their modifiers and spans, and the errors.
#include <gtest/gtest.h>

#include <string>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

using namespace zek::ast;

const char* access_text(const std::optional<AccessModifier>& a) {
  if (!a) return "";
  switch (*a) {
    case AccessModifier::Public: return "public ";
    case AccessModifier::Protected: return "protected ";
    case AccessModifier::Private: return "private ";
  }
  return "?";
}

// "prop", "private-prop", "method" or "ctor", the modifiers, and the member's offsets.
std::string member_summary(const ClassMember& m) {
  if (const auto* p = m.get_if<ClassProp>()) {
    return std::string("prop ") + access_text(p->accessibility) + (p->is_static ? "static " : "") +
           (p->readonly ? "readonly " : "") + (p->is_abstract ? "abstract " : "") + offsets(p->span);
  }
  if (const auto* p = m.get_if<PrivateProp>()) {
    return std::string("private-prop ") + access_text(p->accessibility) + (p->is_static ? "static " : "") +
           (p->readonly ? "readonly " : "") + offsets(p->span);
  }
  if (const auto* c = m.get_if<ClassMethod>()) {
    return std::string("method ") + access_text(c->accessibility) + (c->is_static ? "static " : "") +
           (c->is_abstract ? "abstract " : "") + (c->function->is_generator ? "generator " : "") + offsets(c->span);
  }
  if (m.is<Constructor>()) return "ctor " + offsets(m.as<Constructor>().span);
  return "other";
}

struct ModifierCase {
  const char* body;  // the text between `abstract class A {` and `}`
  const char* members;
  const char* errors;
};

void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.body; }

class ClassModifiers : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(ClassModifiers, TakeTheWordWhenAMemberFollows) {
  const ModifierCase& c = GetParam();
  const std::string src = std::string("abstract class A {") + c.body + "}";
  auto m = parse_module(src);
  EXPECT_EQ(m.error_summary(), c.errors);
  if (!m.ok()) return;
  const Class& cls = *only_stmt(m).as<Decl>().as<ClassDecl>().class_;
  std::string members;
  for (const ClassMember& member : cls.body) {
    if (!members.empty()) members += "; ";
    members += member_summary(member);
  }
  EXPECT_EQ(members, c.members);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassModifiers,
    ::testing::Values(
        // Names after the word, however spaced; the member starts at the word.
        ModifierCase{"readonly x: number;", "prop readonly 18-37", ""},
        ModifierCase{"readonly\tx;", "prop readonly 18-29", ""},
        ModifierCase{"readonly   $x_1;", "prop readonly 18-34", ""},
        ModifierCase{"public _x", "prop public 18-27", ""},
        ModifierCase{"private readonly x = 1;", "prop private readonly 18-41", ""},
        ModifierCase{"public static readonly x;", "prop public static readonly 18-43", ""},
        ModifierCase{"protected abstract m(): void;", "method protected abstract 18-47", ""},
        // Other tokens that may follow a modifier.
        ModifierCase{"readonly [k]: number;", "prop readonly 18-39", ""},
        ModifierCase{"readonly #p = 1;", "private-prop readonly 18-34", ""},
        ModifierCase{"public *g() {}", "method public generator 18-32", ""},
        ModifierCase{"readonly 'a': number;", "prop readonly 18-39", ""},
        ModifierCase{"readonly 1: number;", "prop readonly 18-37", ""},
        ModifierCase{"private {}", "", "!Unexpected@26-27"},
        // Names that are not plain ASCII words, and comments before the name.
        ModifierCase{"readonly x\\u0061: number;", "prop readonly 18-43", ""},
        ModifierCase{"readonly \\u0078: number;", "prop readonly 18-42", ""},
        ModifierCase{"readonly x\xC3\xA9: number;", "prop readonly 18-39", ""},
        ModifierCase{"readonly /* c */ x;", "prop readonly 18-37", ""},
        ModifierCase{"readonly // c\n x;", "prop 18-26; prop 33-35", ""},
        // The word is the member's name: nothing, a line break, or another token after it.
        ModifierCase{"readonly;", "prop 18-27", ""},
        ModifierCase{"readonly\nx;", "prop 18-26; prop 27-29", ""},
        ModifierCase{"public = 1;", "prop 18-29", ""},
        ModifierCase{"private(): void {}", "method 18-36", ""},
        ModifierCase{"public?: number;", "prop 18-34", ""},
        ModifierCase{"public **= 1", "", "!Unexpected@25-28"},
        ModifierCase{"public *= 1", "", "!Unexpected@25-27"},
        ModifierCase{"readonly", "prop 18-26", ""}));

}  // namespace
}  // namespace zek::parser::testing
