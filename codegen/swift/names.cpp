// Questions the Swift printer asks about names, decorators, platform conditions, capture lists
// and the jumps of switch cases.
#include <algorithm>
#include <array>
#include <utility>

#include "codegen/swift/emitter.h"
#include "common/unicode.h"
#include "common/utf8.h"
#include "utils/expr_predicates.h"
#include "utils/self_reference.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

// The element count is spelled out, so a new word needs the 55 raised with it. The order within
// the table is free, because lookups go through the copy grouped by length.
constexpr std::array<std::string_view, 55> kReservedWords = {
    "associatedtype", "class",   "deinit",      "enum",     "extension", "func",     "import",   "init",
    "inout",          "internal", "let",        "operator", "private",   "protocol", "public",   "open",
    "fileprivate",    "static",  "struct",      "subscript", "typealias", "var",     "break",    "case",
    "continue",       "default", "defer",       "do",       "else",      "fallthrough", "for",   "guard",
    "if",             "in",      "repeat",      "return",   "switch",    "where",    "while",    "as",
    "catch",          "dynamicType", "false",   "is",       "nil",       "rethrows", "super",    "self",
    "Self",           "throw",   "throws",      "true",     "try",       "Protocol", "Type"};

// The table's words grouped by length, so that a name is compared only with the few words of
// its own length: most names asked about are no reserved word.
constexpr size_t kLongestReserved = 14;
// One slot more than the lengths 0 to 14 need, so that start[n + 1] is also valid for the longest
// words. The offsets are bytes, which limits the table to 255 words.
struct ReservedByLength {
  std::array<std::string_view, kReservedWords.size()> words{};
  std::array<uint8_t, kLongestReserved + 2> start{};  // words of length n: [start[n], start[n + 1])
};
// Built at compile time with one pass over the table for each length. No word has length 0 or 1
// and five have length 2 (`do`, `if`, `in`, `as`, `is`), so start[2] is 0 and start[3] is 5.
constexpr ReservedByLength kReservedByLength = [] {
  ReservedByLength out;
  size_t at = 0;
  for (size_t n = 0; n <= kLongestReserved; ++n) {
    out.start[n] = static_cast<uint8_t>(at);
    for (std::string_view w : kReservedWords)
      if (w.size() == n) out.words[at++] = w;
  }
  out.start[kLongestReserved + 1] = static_cast<uint8_t>(at);
  return out;
}();
// A word longer than kLongestReserved is copied by no pass, which leaves the final offset short of
// the table's size and stops the build here.
static_assert(kReservedByLength.start[kLongestReserved + 1] == kReservedWords.size(), "a reserved word is too long");

bool in_reserved_table(std::string_view name) {
  // Must come before the loop, since a longer name would index past the end of `start`. An empty
  // name gets through, but its range is empty, so name[0] is not read.
  if (name.size() > kLongestReserved) return false;
  for (size_t i = kReservedByLength.start[name.size()]; i < kReservedByLength.start[name.size() + 1]; ++i)
    if (kReservedByLength.words[i][0] == name[0] && kReservedByLength.words[i] == name) return true;
  return false;
}

bool is_init_or_subscript(std::string_view name) { return name == "init" || name == "subscript"; }

bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

// A function or constructor type, looking through parentheses, optional types and the members
// of unions.
bool is_function_type(const TsType& start) {
  // A worklist instead of recursion. One function type among the members of a union is enough:
  // `(() => void) | null` counts. Intersections are not opened.
  std::vector<const TsType*> todo{&start};
  while (!todo.empty()) {
    const TsType* t = todo.back();
    todo.pop_back();
    while (true) {
      if (const auto* p = t->get_if<TsParenthesizedType>()) {
        t = p->type_ann.get();
      } else if (const auto* o = t->get_if<TsOptionalType>()) {
        t = o->type_ann.get();
      } else {
        break;
      }
    }
    if (t->is<TsFnOrConstructorType>()) return true;
    if (const auto* ui = t->get_if<TsUnionOrIntersectionType>()) {
      if (const auto* u = ui->get_if<TsUnionType>())
        for (const auto& m : u->types) todo.push_back(m.get());
    }
  }
  return false;
}

}  // namespace

// `init` and `subscript` are in the table, yet they are let through here whatever their type.
// is_swift_reserved_member_name lets them through only for members of function type.
bool is_swift_reserved_word(std::string_view name) {
  if (is_init_or_subscript(name)) return false;
  return in_reserved_table(name);
}

// A separate, shorter list than kReservedWords: `init` and `subscript` do count here, while words
// such as `class`, `self` and `nil` do not.
bool is_swift_keyword_binding_name(std::string_view name) {
  static constexpr std::array<std::string_view, 21> kWords = {
      "associatedtype", "deinit", "defer",     "extension", "fallthrough", "fileprivate", "func",
      "guard",          "init",   "inout",     "internal",  "is",          "as",          "operator",
      "protocol",       "repeat", "rethrows",  "subscript", "throws",      "typealias",   "where"};
  return std::ranges::find(kWords, name) != kWords.end();
}

bool is_swift_reserved_member_name(std::string_view name, const TsTypeAnn* type_ann) {
  // `init` declared as `() => void` is not reserved, but `init` declared as `string`, or with no
  // annotation (a null type_ann), falls through to the table and is.
  if (is_init_or_subscript(name) && type_ann && is_function_type(*type_ann->type_ann)) return false;
  return in_reserved_table(name);
}

// `undefined` is an ordinary identifier in the tree, so it is matched by its name alone, with no
// look at scope. Literals other than null, such as `0` or `""`, are not absent.
bool is_absent_value(const Expr& e) {
  if (const auto* l = e.get_if<Lit>()) return l->is<Null>();
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == "undefined";
}

bool is_swift_access_level(std::string_view text) {
  return text == "open" || text == "public" || text == "internal" || text == "fileprivate" || text == "private";
}

std::string_view swift_access_level(AccessModifier a) {
  switch (a) {
    case AccessModifier::Public: return "public";
    // Swift has no protected level, so such members become `internal`, which is wider than the
    // source asked for.
    case AccessModifier::Protected: return "internal";
    case AccessModifier::Private: return "private";
  }
  return "internal";
}

bool is_required_decorator(const Decorator& d) { return is_ident_named(*d.expr, "required"); }

bool is_optional_decorator(const Decorator& d) { return is_ident_named(*d.expr, "optional"); }

// emit_export_decl leaves out the decorators for which this is true. The first four names count
// only when written bare, as in `@required`, and `SerializedName` only when called.
bool is_swift_marker_decorator(const Decorator& d) {
  const Expr& e = *d.expr;
  if (is_ident_named(e, "struct") || is_ident_named(e, "throws") || is_ident_named(e, "required") ||
      is_ident_named(e, "optional"))
    return true;
  if (const auto* c = e.get_if<CallExpr>()) {
    const auto* callee = c->callee.get_if<Box<Expr>>();
    if (callee && is_ident_named(**callee, "SerializedName")) return true;
  }
  return utils::as_keyword_call_ident(d).has_value();
}

// Matches just the shape `ZEKiOS.name("text")`: `ZEKiOS.available("iOS 14")` gives kind Available
// and text `iOS 14`. Any mismatch along the way gives a default PlatformTest, so callers must be
// ready for one.
PlatformTest platform_condition_call(const Expr& e) {
  const auto* c = e.get_if<CallExpr>();
  if (!c || c->args.size() != 1) return {};
  const auto* callee = c->callee.get_if<Box<Expr>>();
  if (!callee) return {};
  const auto* m = (*callee)->get_if<MemberExpr>();
  if (!m || !is_ident_named(*m->obj, "ZEKiOS")) return {};
  const auto* prop = m->prop.get_if<Ident>();
  if (!prop) return {};
  const ExprOrSpread& arg = c->args[0];
  // A spread still counts as one argument, so the size check above does not keep it out.
  if (arg.spread) return {};
  const auto* lit = arg.expr->get_if<Lit>();
  if (!lit || !lit->is<Str>()) return {};
  const std::string_view name = prop->sym.str();
  PlatformTest out;
  if (name == "macros") out.kind = PlatformCondition::Macros;
  else if (name == "available") out.kind = PlatformCondition::Available;
  else if (name == "unavailable") out.kind = PlatformCondition::Unavailable;
  else return {};
  out.text = lit->as<Str>().value.str();
  return out;
}

// Decides whether emit_import_decl writes `@_implementationOnly` before the import. The key must
// be a plain identifier: `{ type: "implementationOnly" }` matches, a quoted `"type"` key does not.
bool is_implementation_only_import(const ImportDecl& d) {
  if (!d.asserts) return false;
  for (const auto& item : (*d.asserts)->props) {
    const auto* prop = item.get_if<Box<Prop>>();
    if (!prop) continue;
    const auto* kv = (*prop)->get_if<KeyValueProp>();
    if (!kv) continue;
    const auto* key = kv->key.get_if<Ident>();
    if (!key || key->sym.str() != "type") continue;
    const auto* lit = kv->value->get_if<Lit>();
    if (lit && lit->is<Str>() && lit->as<Str>().value.str() == "implementationOnly") return true;
  }
  return false;
}

// ---- capture lists

std::optional<std::string_view> capture_list_statement(const Stmt& s) {
  const auto* es = s.get_if<ExprStmt>();
  if (!es) return std::nullopt;
  const auto* lit = es->expr->get_if<Lit>();
  if (!lit || !lit->is<Str>()) return std::nullopt;
  std::string_view text = lit->as<Str>().value.str();
  // The space is part of each prefix, so `[weak]` is turned down. The closing bracket is not
  // checked here; capture_list_names does that.
  if (!text.starts_with("[weak ") && !text.starts_with("[unowned ")) return std::nullopt;
  return text;
}

// Uses the first capture list among the statements, wherever it stands, and ignores later ones.
// `[weak this]` comes out as `[weak self]`.
std::optional<std::string> capture_list_text(const List<Stmt>& stmts) {
  for (const Stmt& s : stmts) {
    auto text = capture_list_statement(s);
    if (!text) continue;
    std::string out;
    out.reserve(text->size());
    std::string_view rest = *text;
    for (size_t at = rest.find(" this"); at != std::string_view::npos; at = rest.find(" this")) {
      out.append(rest.substr(0, at));
      out += " self";
      // Skips the 5 characters of " this". The replacement is just as long, so the space reserved
      // above fits exactly.
      rest.remove_prefix(at + 5);
    }
    out.append(rest);
    return out;
  }
  return std::nullopt;
}

namespace {

// The words of `text` split at runs of Unicode white space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0, start = std::string_view::npos;
  while (i < text.size()) {
    const size_t at = i;
    // decode moves `i` past the character, which is what drives the loop; `at` keeps the byte
    // where the character began.
    const char32_t c = utf8::decode(text, i);
    if (unicode::is_white_space(c)) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

}  // namespace

// Gives the bound names in order, duplicates included: `[weak this, unowned view]` yields `self`
// and `view`. Text without both brackets, or with nothing between them, yields none.
std::vector<std::string> capture_list_names(std::string_view text) {
  std::vector<std::string> names;
  if (text.size() <= 2 || text.front() != '[' || text.back() != ']') return names;
  std::string_view inner = text.substr(1, text.size() - 2);
  while (true) {
    const size_t comma = inner.find(',');
    const std::string_view piece = inner.substr(0, comma);
    const auto words = words_of(piece);
    // A trimmed piece: from its first word to the end of its last.
    if (!words.empty()) {
      // The words are views into the same text, so the distance between their pointers is a valid
      // length.
      const std::string_view trimmed(words.front().data(), size_t(words.back().data() + words.back().size() -
                                                                  words.front().data()));
      if (trimmed.size() >= 5 && (trimmed.starts_with("weak ") || trimmed.starts_with("unowned ")) &&
          words.size() >= 2) {
        // Only the word after the keyword is kept, so `weak owner = this.owner` yields `owner`.
        names.emplace_back(words[1] == "this" ? std::string_view("self") : words[1]);
      }
    }
    if (comma == std::string_view::npos) break;
    inner.remove_prefix(comma + 1);
  }
  return names;
}

// Gives the names only if there are some and the finder, run over the statements in order, reports
// nothing. An empty body therefore gives the names back.
std::optional<std::vector<std::string>> guard_names_for_body(std::string_view capture, const List<Stmt>& stmts) {
  std::vector<std::string> names = capture_list_names(capture);
  if (names.empty()) return std::nullopt;
  utils::SelfReferenceFinder finder(names);
  for (const Stmt& s : stmts) {
    finder.visit_stmt(s);
    if (finder.found()) return std::nullopt;
  }
  return names;
}

// ---- the jumps of a switch case

bool stmts_contain_jump(const List<Stmt>& stmts) {
  // The statements still to look at, each with whether a loop encloses it inside the case.
  std::vector<std::pair<const Stmt*, bool>> todo;
  // Pushed last to first, so that the stack hands the statements back in source order.
  for (size_t i = stmts.size(); i-- > 0;) todo.emplace_back(&stmts[i], false);
  auto push_block = [&](const BlockStmt& b, bool in_loop) {
    for (size_t i = b.stmts.size(); i-- > 0;) todo.emplace_back(&b.stmts[i], in_loop);
  };
  while (!todo.empty()) {
    // Copied, not bound by reference: the entry is popped at once, and later pushes may move the
    // vector's storage.
    auto [s, in_loop] = todo.back();
    todo.pop_back();
    switch (s->kind()) {
      case StmtKind::Block: push_block(s->as<BlockStmt>(), in_loop); break;
      case StmtKind::Return:
      case StmtKind::Break:
      case StmtKind::Throw: return true;
      case StmtKind::Continue:
        // A `continue` inside a loop of the case belongs to that loop, so `for (...) { continue;
        // }` alone is no jump. Without such a loop it leaves the case.
        if (!in_loop) return true;
        break;
      case StmtKind::Labeled: todo.emplace_back(s->as<LabeledStmt>().body.get(), in_loop); break;
      case StmtKind::With: todo.emplace_back(s->as<WithStmt>().body.get(), in_loop); break;
      case StmtKind::If: {
        const auto& i = s->as<IfStmt>();
        if (i.alt) todo.emplace_back(i.alt->get(), in_loop);
        todo.emplace_back(i.cons.get(), in_loop);
        break;
      }
      case StmtKind::Switch: {
        const auto& cases = s->as<SwitchStmt>().cases;
        for (size_t c = cases.size(); c-- > 0;)
          for (size_t k = cases[c].cons.size(); k-- > 0;) todo.emplace_back(&cases[c].cons[k], in_loop);
        break;
      }
      case StmtKind::Try: {
        const auto& t = *s->as<Box<TryStmt>>();
        if (t.finalizer) push_block(*t.finalizer, in_loop);
        if (t.handler) push_block(t.handler->body, in_loop);
        push_block(t.block, in_loop);
        break;
      }
      // Once set for a loop body, the flag is handed on to everything nested in it.
      case StmtKind::While: todo.emplace_back(s->as<WhileStmt>().body.get(), true); break;
      case StmtKind::DoWhile: todo.emplace_back(s->as<DoWhileStmt>().body.get(), true); break;
      case StmtKind::For: todo.emplace_back(s->as<ForStmt>().body.get(), true); break;
      case StmtKind::ForIn: todo.emplace_back(s->as<ForInStmt>().body.get(), true); break;
      case StmtKind::ForOf: todo.emplace_back(s->as<ForOfStmt>().body.get(), true); break;
      // Other kinds are not opened, so a `return` inside a function expression does not count.
      default: break;
    }
  }
  return false;
}

}  // namespace zek::codegen::swift
