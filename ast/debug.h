#pragma once
// Debug text of syntax-tree values: a one-way, human-readable form used in internal-error
// messages and a few diagnostics. Plain form is one line; the alternate form puts every
// field, value and entry on its own line, indented by four spaces per level.
#include <string>
#include <string_view>
#include <type_traits>

#include "ast/nodes.h"

namespace zek::ast {

class DebugFormatter;

// A destination of debug text that can refuse a write (an in-memory text never does).
class DebugSink {
 public:
  virtual ~DebugSink() = default;
  // Takes the next piece of text; false when the piece could not be written.
  virtual bool write(std::string_view text) = 0;
};

// Indents every line written through it by four spaces before passing it on to `outer`; the
// nested part of a composite in the alternate form is written through one of these, so the
// indentation adds up per level and also applies to line feeds inside a leaf's own text.
class DebugIndenter {
 public:
  explicit DebugIndenter(DebugFormatter& outer) : outer_(outer) {}
  bool write(std::string_view text);

 private:
  DebugFormatter& outer_;
  bool at_line_start_ = true;
};

// Writes the parts of one composite (record, tuple or list) into a formatter; created by
// DebugFormatter::record / tuple / list, ended by finish(). After the first write that
// fails, every call writes nothing and finish() returns false.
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
  bool finish();

  // Low-level: writes one part whose text `write_part` (returning its write status) produces
  // into the formatter it gets.
  template <typename W>
  void part(std::string_view field_name, W&& write_part);

 private:
  bool open_part(std::string_view field_name);
  DebugFormatter& f_;
  Form form_;
  bool empty_name_;
  bool failed_ = false;
  size_t count_ = 0;
};

// The output of debug text (an in-memory text, a sink, or the indenter of the enclosing
// part) and the alternate (multi-line) flag that every nested value inherits.
class DebugFormatter {
 public:
  explicit DebugFormatter(std::string& out, bool alternate = false) : out_(&out), alternate_(alternate) {}
  explicit DebugFormatter(DebugSink& sink, bool alternate = false) : sink_(&sink), alternate_(alternate) {}
  DebugFormatter(DebugIndenter& indenter, bool alternate) : indenter_(&indenter), alternate_(alternate) {}
  bool write(std::string_view text) {
    if (indenter_) return indenter_->write(text);
    if (sink_) return sink_->write(text);
    out_->append(text);
    return true;
  }
  bool alternate() const { return alternate_; }
  DebugBuilder record(std::string_view name) { return DebugBuilder(*this, DebugBuilder::Form::Record, name); }
  DebugBuilder tuple(std::string_view name) { return DebugBuilder(*this, DebugBuilder::Form::Tuple, name); }
  DebugBuilder list() { return DebugBuilder(*this, DebugBuilder::Form::List, {}); }

 private:
  std::string* out_ = nullptr;
  DebugSink* sink_ = nullptr;
  DebugIndenter* indenter_ = nullptr;
  bool alternate_;
};

// Every fmt_debug writes a value's debug text and returns false when a write failed; the
// text written up to the failure stays in the output.
// Leaves and shared types.
bool fmt_debug(bool v, DebugFormatter& f);
bool fmt_debug(double v, DebugFormatter& f);
bool fmt_debug(uint32_t v, DebugFormatter& f);
bool fmt_debug(int64_t v, DebugFormatter& f);
bool fmt_debug(uint64_t v, DebugFormatter& f);
bool fmt_debug(std::string_view text, DebugFormatter& f);
// Without this a string literal would convert to bool.
inline bool fmt_debug(const char* text, DebugFormatter& f) { return fmt_debug(std::string_view(text), f); }
bool fmt_debug(const std::string& text, DebugFormatter& f);
bool fmt_debug(const SharedText& text, DebugFormatter& f);
bool fmt_debug(const Atom& atom, DebugFormatter& f);
bool fmt_debug(const BigIntValue& v, DebugFormatter& f);
bool fmt_debug(SourcePos v, DebugFormatter& f);
bool fmt_debug(HygieneContext v, DebugFormatter& f);
bool fmt_debug(HygieneMark v, DebugFormatter& f);
bool fmt_debug(const SourceSpan& v, DebugFormatter& f);
bool fmt_debug_char(char32_t c, DebugFormatter& f);
// Operators and keywords print their source text in text form.
bool fmt_debug(BinaryOperator v, DebugFormatter& f);
bool fmt_debug(AssignOperator v, DebugFormatter& f);
bool fmt_debug(UpdateOperator v, DebugFormatter& f);
bool fmt_debug(UnaryOperator v, DebugFormatter& f);
bool fmt_debug(TsTypeOperatorOp v, DebugFormatter& f);
bool fmt_debug(MetaPropName v, DebugFormatter& f);
bool fmt_debug(VarDeclKind v, DebugFormatter& f);
bool fmt_debug(TargetLanguage v, DebugFormatter& f);
// Fieldless enums print their variant name.
bool fmt_debug(MethodKind v, DebugFormatter& f);
bool fmt_debug(AccessModifier v, DebugFormatter& f);
bool fmt_debug(MappedTypeModifier v, DebugFormatter& f);
bool fmt_debug(TsKeywordKind v, DebugFormatter& f);

// Number text of debug output (1.0, 1e16, 2.5e-7, NaN, inf) and escaped text form.
std::string debug_number_text(double v);
void write_escaped(std::string& out, std::string_view text, char quote);

// Every node and enum of the description (instantiated for each in ast/debug.cpp).
template <typename T>
  requires is_node_v<T>
bool fmt_debug(const T& v, DebugFormatter& f);

// Containers.
template <typename T>
bool fmt_debug(const Box<T>& v, DebugFormatter& f) {
  return fmt_debug(*v, f);
}
template <typename T>
bool fmt_debug(const std::optional<T>& v, DebugFormatter& f) {
  if (!v) return f.write("None");
  return f.tuple("Some").value(*v).finish();
}
template <typename T, typename A>
bool fmt_debug(const std::vector<T, A>& v, DebugFormatter& f) {
  auto b = f.list();
  for (const auto& e : v) b.value(e);
  return b.finish();
}

// What stands in the text where a node lies deeper than the writer's stack allows; the text
// ends there.
inline constexpr std::string_view kDebugTooDeep = "too deeply nested";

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
void DebugBuilder::part(std::string_view field_name, W&& write_part_in) {
  // A part writer that returns nothing cannot fail.
  auto write_part = [&](DebugFormatter& f) {
    if constexpr (std::is_void_v<decltype(write_part_in(f))>) {
      write_part_in(f);
      return true;
    } else {
      return static_cast<bool>(write_part_in(f));
    }
  };
  if (failed_) return;
  bool opened = open_part(f_.alternate() ? std::string_view() : field_name);
  ++count_;
  if (!opened) {
    failed_ = true;
    return;
  }
  if (!f_.alternate()) {
    failed_ = !write_part(f_);
    return;
  }
  DebugIndenter indenter(f_);
  DebugFormatter sub(indenter, true);
  bool ok = form_ != Form::Record || (sub.write(field_name) && sub.write(": "));
  failed_ = !(ok && write_part(sub) && sub.write(",\n"));
}

namespace detail {
// Writers of values outside the tree may report nothing; they write into in-memory text.
template <typename T>
bool write_debug(const T& value, DebugFormatter& f) {
  if constexpr (std::is_void_v<decltype(fmt_debug(value, f))>) {
    fmt_debug(value, f);
    return true;
  } else {
    return fmt_debug(value, f);
  }
}
}  // namespace detail

template <typename T>
DebugBuilder& DebugBuilder::field(std::string_view name, const T& value) {
  part(name, [&](DebugFormatter& f) { return detail::write_debug(value, f); });
  return *this;
}
template <typename T>
DebugBuilder& DebugBuilder::value(const T& value) {
  part({}, [&](DebugFormatter& f) { return detail::write_debug(value, f); });
  return *this;
}

}  // namespace zek::ast
