// Debug text: the generic forms, the leaves, and every node through the description.
#include "ast/debug.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "ast/reflect.h"
#include "common/numbers.h"
#include "common/utf8.h"

namespace zek::ast {

void DebugIndenter::write(std::string_view text) {
  // Cut after every line feed; each line that starts a new output line gets the indent.
  while (!text.empty()) {
    size_t nl = text.find('\n');
    size_t len = nl == std::string_view::npos ? text.size() : nl + 1;
    if (at_line_start_) outer_.write("    ");
    at_line_start_ = text[len - 1] == '\n';
    outer_.write(text.substr(0, len));
    text.remove_prefix(len);
  }
}

DebugBuilder::DebugBuilder(DebugFormatter& f, Form form, std::string_view name)
    : f_(f), form_(form), empty_name_(name.empty()) {
  if (form == Form::List) f_.write("[");
  else f_.write(name);
}

// Writes what stands before a part: the opening bracket before the first, the separator
// before the others and, in the plain form, the field name.
void DebugBuilder::open_part(std::string_view field_name) {
  if (f_.alternate()) {
    if (count_ == 0) f_.write(form_ == Form::Record ? " {\n" : form_ == Form::Tuple ? "(\n" : "\n");
    return;
  }
  if (form_ == Form::List) f_.write(count_ == 0 ? "" : ", ");
  else if (form_ == Form::Record) f_.write(count_ == 0 ? " { " : ", ");
  else f_.write(count_ == 0 ? "(" : ", ");
  if (form_ == Form::Record) {
    f_.write(field_name);
    f_.write(": ");
  }
}

void DebugBuilder::finish() {
  switch (form_) {
    case Form::Record:
      if (count_ > 0) f_.write(f_.alternate() ? "}" : " }");
      break;
    case Form::Tuple:
      if (count_ > 0) {
        // An unnamed one-value tuple keeps a comma so it does not read as parentheses; the
        // alternate form already ends every value with one.
        if (!f_.alternate() && empty_name_ && count_ == 1) f_.write(",");
        f_.write(")");
      }
      break;
    case Form::List:
      f_.write("]");
      break;
  }
}

// ---- leaves

void fmt_debug(bool v, DebugFormatter& f) { f.write(v ? "true" : "false"); }

std::string debug_number_text(double v) { return zek::number_debug_text(v); }

void fmt_debug(double v, DebugFormatter& f) { f.write(debug_number_text(v)); }
void fmt_debug(uint32_t v, DebugFormatter& f) { f.write(std::to_string(v)); }
void fmt_debug(int64_t v, DebugFormatter& f) { f.write(std::to_string(v)); }
void fmt_debug(uint64_t v, DebugFormatter& f) { f.write(std::to_string(v)); }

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

void fmt_debug(std::string_view text, DebugFormatter& f) {
  std::string s = "\"";
  write_escaped(s, text, '"');
  s += '"';
  f.write(s);
}
void fmt_debug(const std::string& text, DebugFormatter& f) { fmt_debug(std::string_view(text), f); }
void fmt_debug(const SharedText& text, DebugFormatter& f) { fmt_debug(text.str(), f); }

void fmt_debug_char(char32_t c, DebugFormatter& f) {
  std::string s = "'";
  escape_char(s, c, '\'');
  s += '\'';
  f.write(s);
}

void fmt_debug(const Atom& atom, DebugFormatter& f) {
  f.write("Atom('");
  f.write(atom.str());
  f.write("' type=");
  f.write(atom.kind_name());
  f.write(")");
}

void fmt_debug(const BigIntValue& v, DebugFormatter& f) {
  std::string s = v.to_decimal();
  f.write(s);
}

void fmt_debug(SourcePos v, DebugFormatter& f) { f.tuple("BytePos").value(v.value).finish(); }
void fmt_debug(HygieneContext v, DebugFormatter& f) { f.write("#" + std::to_string(v.id)); }
void fmt_debug(HygieneMark v, DebugFormatter& f) { f.tuple("Mark").value(v.id).finish(); }
void fmt_debug(const SourceSpan& v, DebugFormatter& f) {
  f.record("Span").field("lo", v.lo).field("hi", v.hi).field("ctxt", v.ctxt).finish();
}

void fmt_debug(BinaryOperator v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(AssignOperator v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(UpdateOperator v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(UnaryOperator v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(TsTypeOperatorOp v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(MetaPropName v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(VarDeclKind v, DebugFormatter& f) { fmt_debug(operator_text(v), f); }
void fmt_debug(TargetLanguage v, DebugFormatter& f) { f.write(target_language_name(v)); }
void fmt_debug(MethodKind v, DebugFormatter& f) { f.write(variant_name(v)); }
void fmt_debug(AccessModifier v, DebugFormatter& f) { f.write(variant_name(v)); }
void fmt_debug(MappedTypeModifier v, DebugFormatter& f) { f.write(variant_name(v)); }
void fmt_debug(TsKeywordKind v, DebugFormatter& f) { f.write(variant_name(v)); }

// ---- nodes
namespace {

template <typename T>
void fmt_node(const T& v, DebugFormatter& f) {
  if constexpr (NodeTraits<T>::is_struct) {
    auto b = f.record(NodeTraits<T>::name);
    NodeTraits<T>::for_each_field(v, [&](auto field, const auto& value) { b.field(field.name, value); });
    b.finish();
  } else {
    v.visit([&](const auto& payload) { f.tuple(v.variant_name()).value(payload).finish(); });
  }
}

}  // namespace

#define ZEK_STRUCT(Name, ...) void fmt_debug(const Name& v, DebugFormatter& f) { fmt_node(v, f); }
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) ZEK_STRUCT(Name)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

}  // namespace zek::ast
