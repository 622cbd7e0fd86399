// Debug text: the generic forms, the leaves, and every node through the description.
#include "ast/debug.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "ast/reflect.h"
#include "common/utf8.h"

namespace zek::ast {

DebugBuilder::DebugBuilder(DebugFormatter& f, Form form, std::string_view name)
    : f_(f), form_(form), empty_name_(name.empty()) {
  if (form == Form::List) f_.write("[");
  else f_.write(name);
}

void DebugBuilder::begin_part(std::string_view field_name, std::string& scratch) {
  if (count_ == 0) {
    if (form_ == Form::Record) f_.write(" {\n");
    else if (form_ == Form::Tuple) f_.write("(\n");
    else f_.write("\n");
  }
  if (form_ == Form::Record) {
    scratch.append(field_name);
    scratch.append(": ");
  }
}

void DebugBuilder::end_part(std::string_view, const std::string& scratch_in) {
  std::string_view s = scratch_in;
  // Every line of the part, the first included, is indented by four spaces.
  std::string& out = f_.out();
  bool at_line_start = true;
  size_t start = 0;
  auto emit_line = [&](std::string_view line) {
    if (at_line_start) out.append("    ");
    at_line_start = !line.empty() && line.back() == '\n';
    out.append(line);
  };
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    size_t end = nl == std::string_view::npos ? s.size() : nl + 1;
    emit_line(s.substr(start, end - start));
    start = end;
  }
  emit_line(",\n");
  ++count_;
}

void DebugBuilder::finish() {
  switch (form_) {
    case Form::Record:
      if (count_ > 0) f_.write(f_.alternate() ? "}" : " }");
      break;
    case Form::Tuple:
      if (count_ > 0) {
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

std::string debug_number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  double mag = std::fabs(v);
  if (mag >= 1e16 || (mag != 0 && mag < 1e-4)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, r.ptr - buf);
    size_t e = s.find('e');
    std::string out(s.substr(0, e));
    out += 'e';
    std::string_view exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.remove_prefix(1);
    while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
    if (neg) out += '-';
    out += exp;
    return out;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string out(buf, r.ptr - buf);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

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
