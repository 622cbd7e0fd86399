// Debug text: the generic forms, the leaves, and every node through the description.
#include "ast/debug.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "ast/reflect.h"
#include "common/numbers.h"
#include "common/thread_context.h"
#include "common/utf8.h"

namespace zek::ast {

bool DebugIndenter::write(std::string_view text) {
  // Cut after every line feed; each line that starts a new output line gets the indent.
  while (!text.empty()) {
    size_t nl = text.find('\n');
    size_t len = nl == std::string_view::npos ? text.size() : nl + 1;
    if (at_line_start_ && !outer_.write("    ")) return false;
    at_line_start_ = text[len - 1] == '\n';
    if (!outer_.write(text.substr(0, len))) return false;
    text.remove_prefix(len);
  }
  return true;
}

DebugBuilder::DebugBuilder(DebugFormatter& f, Form form, std::string_view name)
    : f_(f), form_(form), empty_name_(name.empty()) {
  failed_ = !f_.write(form == Form::List ? std::string_view("[") : name);
}

// Writes what stands before a part: the opening bracket before the first, the separator
// before the others and, in the plain form, the field name.
bool DebugBuilder::open_part(std::string_view field_name) {
  if (f_.alternate()) {
    if (count_ > 0) return true;
    return f_.write(form_ == Form::Record ? " {\n" : form_ == Form::Tuple ? "(\n" : "\n");
  }
  bool ok;
  if (form_ == Form::List) ok = count_ == 0 || f_.write(", ");
  else if (form_ == Form::Record) ok = f_.write(count_ == 0 ? " { " : ", ");
  else ok = f_.write(count_ == 0 ? "(" : ", ");
  if (ok && form_ == Form::Record) ok = f_.write(field_name) && f_.write(": ");
  return ok;
}

bool DebugBuilder::finish() {
  if (failed_) return false;
  switch (form_) {
    case Form::Record:
      if (count_ == 0) return true;
      return f_.write(f_.alternate() ? "}" : " }");
    case Form::Tuple:
      if (count_ == 0) return true;
      // An unnamed one-value tuple keeps a comma so it does not read as parentheses; the
      // alternate form already ends every value with one.
      if (!f_.alternate() && empty_name_ && count_ == 1 && !f_.write(",")) return false;
      return f_.write(")");
    case Form::List:
      return f_.write("]");
  }
  return true;
}

// ---- leaves

bool fmt_debug(bool v, DebugFormatter& f) { return f.write(v ? "true" : "false"); }

std::string debug_number_text(double v) { return zek::number_debug_text(v); }

bool fmt_debug(double v, DebugFormatter& f) { return f.write(debug_number_text(v)); }
bool fmt_debug(uint32_t v, DebugFormatter& f) { return f.write(std::to_string(v)); }
bool fmt_debug(int64_t v, DebugFormatter& f) { return f.write(std::to_string(v)); }
bool fmt_debug(uint64_t v, DebugFormatter& f) { return f.write(std::to_string(v)); }

namespace {
bool needs_unicode_escape(char32_t c) {
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) return true;
  if (c == ' ') return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return true;
    default:
      return false;
  }
}

void escape_char(std::string& out, char32_t c, char quote) {
  switch (c) {
    case '\\': out += "\\\\"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case 0: out += "\\0"; return;
    default: break;
  }
  if (c == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
    return;
  }
  if (needs_unicode_escape(c)) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(c), 16);
    out += "\\u{";
    out.append(buf, r.ptr);
    out += '}';
    return;
  }
  utf8::append(out, c);
}
}  // namespace

void write_escaped(std::string& out, std::string_view text, char quote) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 && b >= 0x20 && b != 0x7f && b != '\\' && b != static_cast<unsigned char>(quote)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Texts may keep a lone surrogate in its generalized three-byte form; print it as the
    // code point it stands for rather than as three replacement characters.
    if (b == 0xED && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
      char32_t c = 0xD000 | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      escape_char(out, c, quote);
      i += 3;
      continue;
    }
    char32_t c = utf8::decode(text, i);
    escape_char(out, c, quote);
  }
}

bool fmt_debug(std::string_view text, DebugFormatter& f) {
  std::string s = "\"";
  write_escaped(s, text, '"');
  s += '"';
  return f.write(s);
}
bool fmt_debug(const std::string& text, DebugFormatter& f) { return fmt_debug(std::string_view(text), f); }
bool fmt_debug(const SharedText& text, DebugFormatter& f) { return fmt_debug(text.str(), f); }

bool fmt_debug_char(char32_t c, DebugFormatter& f) {
  std::string s = "'";
  escape_char(s, c, '\'');
  s += '\'';
  return f.write(s);
}

bool fmt_debug(const Atom& atom, DebugFormatter& f) {
  return f.write("Atom('") && f.write(atom.str()) && f.write("' type=") && f.write(atom.kind_name()) &&
         f.write(")");
}

bool fmt_debug(const BigIntValue& v, DebugFormatter& f) {
  std::string s = v.to_decimal();
  return f.write(s);
}

bool fmt_debug(SourcePos v, DebugFormatter& f) { return f.tuple("BytePos").value(v.value).finish(); }
bool fmt_debug(HygieneContext v, DebugFormatter& f) { return f.write("#" + std::to_string(v.id)); }
bool fmt_debug(HygieneMark v, DebugFormatter& f) { return f.tuple("Mark").value(v.id).finish(); }
bool fmt_debug(const SourceSpan& v, DebugFormatter& f) {
  return f.record("Span").field("lo", v.lo).field("hi", v.hi).field("ctxt", v.ctxt).finish();
}

bool fmt_debug(BinaryOperator v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(AssignOperator v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(UpdateOperator v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(UnaryOperator v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(TsTypeOperatorOp v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(MetaPropName v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(VarDeclKind v, DebugFormatter& f) { return fmt_debug(operator_text(v), f); }
bool fmt_debug(TargetLanguage v, DebugFormatter& f) { return f.write(target_language_name(v)); }
bool fmt_debug(MethodKind v, DebugFormatter& f) { return f.write(variant_name(v)); }
bool fmt_debug(AccessModifier v, DebugFormatter& f) { return f.write(variant_name(v)); }
bool fmt_debug(MappedTypeModifier v, DebugFormatter& f) { return f.write(variant_name(v)); }
bool fmt_debug(TsKeywordKind v, DebugFormatter& f) { return f.write(variant_name(v)); }

// ---- nodes
namespace {

// Room kept below the deepest node whose text is written: the writes of its leaves and the
// allocations they make.
constexpr uintptr_t kStackReserve = 128 * 1024;

// The lowest stack address the text of a node may start at on the calling thread, or 0 when
// the thread's bounds are unknown. Read once per thread: a thread's stack does not move.
uintptr_t debug_stack_floor() {
  const ThreadStack st = thread_stack();
  return st.low && st.size > 2 * kStackReserve ? st.low + kStackReserve : 0;
}

// The text of every node goes through here. The writer recurses with the tree, so a tree
// nested deeper than the thread's stack allows ends its text with "too deeply nested" there
// (and the write reports a failure, which stops the rest) instead of overflowing the stack.
bool stack_too_low() {
  char here;
  const uintptr_t floor = debug_stack_floor();
  return floor != 0 && reinterpret_cast<uintptr_t>(&here) < floor;
}

// A struct prints in struct form under its name with every field in declaration order; an
// enum prints its variant name in tuple form around the payload.
template <typename T>
bool fmt_node(const T& v, DebugFormatter& f) {
  if (stack_too_low()) [[unlikely]] {
    f.write(kDebugTooDeep);
    return false;
  }
  if constexpr (NodeTraits<T>::is_struct) {
    auto b = f.record(NodeTraits<T>::name);
    NodeTraits<T>::for_each_field(v, [&](auto field, const auto& value) { b.field(field.name, value); });
    return b.finish();
  } else {
    return v.visit([&](const auto& payload) { return f.tuple(v.variant_name()).value(payload).finish(); });
  }
}

}  // namespace

template <typename T>
  requires is_node_v<T>
bool fmt_debug(const T& v, DebugFormatter& f) {
  return fmt_node(v, f);
}
#define ZEK_EACH_NODE(Name) template bool fmt_debug<Name>(const Name& v, DebugFormatter& f);
#include "ast/each_node.inc"

}  // namespace zek::ast
