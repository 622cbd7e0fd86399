#pragma once
// Debug text of syntax-tree values: a one-way, human-readable form used in internal-error
// messages and a few diagnostics. Plain form is one line; the alternate form puts every
// field, value and entry on its own line, indented by four spaces per level.
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::ast {

class DebugFormatter;

// Writes values of one composite into a formatter; created by DebugFormatter.
class DebugBuilder {
 public:
  enum class Form { Record, Tuple, List };
  DebugBuilder(DebugFormatter& f, Form form, std::string_view name);
  // Record field.
  template <typename T>
  DebugBuilder& field(std::string_view name, const T& value);
  // Tuple value or list entry.
  template <typename T>
  DebugBuilder& value(const T& value);
  void finish();

  // Low-level: writes one part whose text `write_part` produces into the given formatter.
  template <typename W>
  void part(std::string_view field_name, W&& write_part);

 private:
  void begin_part(std::string_view field_name, std::string& scratch);
  void end_part(std::string_view field_name, const std::string& scratch);
  DebugFormatter& f_;
  Form form_;
  bool empty_name_;
  size_t count_ = 0;
};

class DebugFormatter {
 public:
  explicit DebugFormatter(std::string& out, bool alternate = false) : out_(&out), alternate_(alternate) {}
  void write(std::string_view text) { out_->append(text); }
  bool alternate() const { return alternate_; }
  DebugBuilder record(std::string_view name) { return DebugBuilder(*this, DebugBuilder::Form::Record, name); }
  DebugBuilder tuple(std::string_view name) { return DebugBuilder(*this, DebugBuilder::Form::Tuple, name); }
  DebugBuilder list() { return DebugBuilder(*this, DebugBuilder::Form::List, {}); }
  std::string& out() { return *out_; }

 private:
  std::string* out_;
  bool alternate_;
};

// Leaves and shared types.
void fmt_debug(bool v, DebugFormatter& f);
void fmt_debug(double v, DebugFormatter& f);
void fmt_debug(uint32_t v, DebugFormatter& f);
void fmt_debug(int64_t v, DebugFormatter& f);
void fmt_debug(uint64_t v, DebugFormatter& f);
void fmt_debug(std::string_view text, DebugFormatter& f);
void fmt_debug(const std::string& text, DebugFormatter& f);
void fmt_debug(const SharedText& text, DebugFormatter& f);
void fmt_debug(const Atom& atom, DebugFormatter& f);
void fmt_debug(const BigIntValue& v, DebugFormatter& f);
void fmt_debug(SourcePos v, DebugFormatter& f);
void fmt_debug(HygieneContext v, DebugFormatter& f);
void fmt_debug(HygieneMark v, DebugFormatter& f);
void fmt_debug(const SourceSpan& v, DebugFormatter& f);
void fmt_debug_char(char32_t c, DebugFormatter& f);
// Operators and keywords print their source text in text form.
void fmt_debug(BinaryOperator v, DebugFormatter& f);
void fmt_debug(AssignOperator v, DebugFormatter& f);
void fmt_debug(UpdateOperator v, DebugFormatter& f);
void fmt_debug(UnaryOperator v, DebugFormatter& f);
void fmt_debug(TsTypeOperatorOp v, DebugFormatter& f);
void fmt_debug(MetaPropName v, DebugFormatter& f);
void fmt_debug(VarDeclKind v, DebugFormatter& f);
void fmt_debug(TargetLanguage v, DebugFormatter& f);
// Fieldless enums print their variant name.
void fmt_debug(MethodKind v, DebugFormatter& f);
void fmt_debug(AccessModifier v, DebugFormatter& f);
void fmt_debug(MappedTypeModifier v, DebugFormatter& f);
void fmt_debug(TsKeywordKind v, DebugFormatter& f);

// Number text of debug output (1.0, 1e16, 2.5e-7, NaN, inf) and escaped text form.
std::string debug_number_text(double v);
void write_escaped(std::string& out, std::string_view text, char quote);

// Every node and enum of the description.
#define ZEK_STRUCT(Name, ...) void fmt_debug(const Name& v, DebugFormatter& f);
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) void fmt_debug(const Name& v, DebugFormatter& f);
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

// Containers.
template <typename T>
void fmt_debug(const Box<T>& v, DebugFormatter& f) { fmt_debug(*v, f); }
template <typename T>
void fmt_debug(const std::optional<T>& v, DebugFormatter& f) {
  if (!v) {
    f.write("None");
    return;
  }
  f.tuple("Some").value(*v).finish();
}
template <typename T>
void fmt_debug(const std::vector<T>& v, DebugFormatter& f) {
  auto b = f.list();
  for (const auto& e : v) b.value(e);
  b.finish();
}

// The debug text of a value, plain or alternate.
template <typename T>
std::string debug_text(const T& v, bool alternate = false) {
  std::string out;
  DebugFormatter f(out, alternate);
  fmt_debug(v, f);
  return out;
}

// ---- builder templates
template <typename W>
void DebugBuilder::part(std::string_view field_name, W&& write_part) {
  if (!f_.alternate()) {
    if (form_ == Form::List) f_.write(count_ == 0 ? "" : ", ");
    else if (form_ == Form::Record) f_.write(count_ == 0 ? " { " : ", ");
    else f_.write(count_ == 0 ? "(" : ", ");
    if (form_ == Form::Record) {
      f_.write(field_name);
      f_.write(": ");
    }
    write_part(f_);
    ++count_;
    return;
  }
  std::string scratch;
  begin_part(field_name, scratch);
  {
    DebugFormatter sub(scratch, true);
    write_part(sub);
  }
  end_part(field_name, scratch);
}

template <typename T>
DebugBuilder& DebugBuilder::field(std::string_view name, const T& value) {
  part(name, [&](DebugFormatter& f) { fmt_debug(value, f); });
  return *this;
}
template <typename T>
DebugBuilder& DebugBuilder::value(const T& value) {
  part({}, [&](DebugFormatter& f) { fmt_debug(value, f); });
  return *this;
}

}  // namespace zek::ast
