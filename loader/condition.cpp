/*
 * Evaluates a condition while parsing it, by recursive descent with one token of look-ahead and no
 * syntax tree. The parse functions call each other from the loosest operator to the tightest, and
 * each returns a finished value. `advance` must load the first token before parsing starts, and
 * every successful parse function leaves `tok_` on the first token it did not use. The first error
 * ends the evaluation and is handed up unchanged.
 */
#include "loader/condition.h"

#include <charconv>
#include <optional>

#include <fmt/format.h>

namespace zek::loader {

namespace {

// Parentheses and "!" nest by recursion; a directive line is outside input, so its depth is
// bounded instead of trusting it to fit the stack.
constexpr int kMaxDepth = 200;

// The comparison operators must stay together, from Eq to Ge, because `is_cmp` tests for them as a
// range.
enum class Tok : uint8_t { End, Name, Int, Float, Text, True, False, LParen, RParen, Not, And, Or, Eq, Ne, Lt, Le, Gt, Ge };

// `text` is a view into the condition being read, used for names and messages; `value` is filled
// only for number and text literals.
struct Token {
  Tok kind = Tok::End;
  std::string_view text;
  CondValue value;
};

// The cases follow the order of the alternatives in CondValue, so reordering that variant would
// make the messages wrong.
const char* kind_name(const CondValue& v) {
  switch (v.index()) {
    case 0: return "a boolean";
    case 1: return "an integer";
    case 2: return "a number";
    default: return "a text";
  }
}

// Digits count here, yet a name cannot start with one because `advance` tries numbers first: `2x`
// reads as 2 and then `x`, which fails as unexpected.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Good for one run, since `pos_` is never set back. It holds a view and a reference, so the text
// and the context must outlive it.
class Evaluator {
 public:
  Evaluator(std::string_view text, const CondContext& context) : text_(text), context_(context) {}

  std::expected<CondValue, std::string> run() {
    if (auto r = advance(); !r) return std::unexpected(r.error());
    auto v = parse_or(0);
    if (!v) return v;
    // A complete expression may still be followed by leftovers: `true)` parses as true and is then
    // refused for the `)`.
    if (tok_.kind != Tok::End) return std::unexpected(fmt::format("unexpected `{}`", tok_.text));
    return v;
  }

 private:
  using Result = std::expected<CondValue, std::string>;

  // Replaces `tok_` with the next token, so callers must take what they need from the old one
  // first. At the end of the text the fresh token stays End. Only spaces and tabs are skipped; a
  // line break is an unexpected character.
  std::expected<void, std::string> advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    tok_ = Token{};
    if (pos_ >= text_.size()) return {};
    size_t start = pos_;
    char c = text_[pos_];
    auto two = [&](char next) { return pos_ + 1 < text_.size() && text_[pos_ + 1] == next; };
    auto op = [&](Tok kind, size_t len) {
      pos_ += len;
      tok_.kind = kind;
      tok_.text = text_.substr(start, len);
      return std::expected<void, std::string>{};
    };
    switch (c) {
      case '(': return op(Tok::LParen, 1);
      case ')': return op(Tok::RParen, 1);
      case '!': return two('=') ? op(Tok::Ne, 2) : op(Tok::Not, 1);
      case '=':
        if (two('=')) return op(Tok::Eq, 2);
        // A single `=`, like a single `&` or `|`, is neither a digit nor a name character, so it
        // falls through to the error at the end.
        break;
      case '<': return two('=') ? op(Tok::Le, 2) : op(Tok::Lt, 1);
      case '>': return two('=') ? op(Tok::Ge, 2) : op(Tok::Gt, 1);
      case '&':
        if (two('&')) return op(Tok::And, 2);
        break;
      case '|':
        if (two('|')) return op(Tok::Or, 2);
        break;
      case '"': {
        std::string value;
        size_t i = pos_ + 1;
        for (; i < text_.size() && text_[i] != '"'; ++i) {
          // A backslash keeps the next character as it stands: `\"` gives a quote and `\n` gives
          // the letter n.
          if (text_[i] == '\\' && i + 1 < text_.size()) ++i;
          value += text_[i];
        }
        if (i >= text_.size()) return std::unexpected(std::string("unterminated text literal"));
        pos_ = i + 1;
        tok_.kind = Tok::Text;
        tok_.text = text_.substr(start, pos_ - start);
        tok_.value = std::move(value);
        return {};
      }
      default: break;
    }
    if (c >= '0' && c <= '9') {
      size_t i = pos_;
      while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
      // The point belongs to the number only when a digit follows: `1.5` is a decimal, while `1.`
      // reads as the integer 1 and then fails on the `.`.
      bool fraction = i + 1 < text_.size() && text_[i] == '.' && text_[i + 1] >= '0' && text_[i + 1] <= '9';
      if (fraction) {
        ++i;
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') ++i;
      }
      std::string_view digits = text_.substr(pos_, i - pos_);
      pos_ = i;
      tok_.text = digits;
      if (fraction) {
        double d = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), d);
        tok_.kind = Tok::Float;
        tok_.value = d;
      } else {
        int64_t n = 0;
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The text holds digits only, so the one possible failure is range: 9223372036854775808 is
        // one past the largest int64_t.
        if (ec != std::errc()) return std::unexpected(fmt::format("number `{}` is too large", digits));
        tok_.kind = Tok::Int;
        tok_.value = n;
      }
      return {};
    }
    if (is_name_char(c)) {
      size_t i = pos_;
      while (i < text_.size() && is_name_char(text_[i])) ++i;
      tok_.text = text_.substr(pos_, i - pos_);
      pos_ = i;
      tok_.kind = tok_.text == "true" ? Tok::True : tok_.text == "false" ? Tok::False : Tok::Name;
      return {};
    }
    // Takes in the UTF-8 continuation bytes, so the message quotes a whole character: `é` is two
    // bytes and `len` becomes 2.
    size_t len = 1;
    while (start + len < text_.size() && (static_cast<unsigned char>(text_[start + len]) & 0xC0) == 0x80) ++len;
    return std::unexpected(fmt::format("unexpected `{}`", text_.substr(start, len)));
  }

  // Folds operands from the left in a loop, so a long chain of `||` needs no deeper stack and
  // `depth` is passed on unchanged. With no operator the single operand passes through whatever
  // its type.
  Result parse_or(int depth) {
    auto left = parse_and(depth);
    if (!left) return left;
    while (tok_.kind == Tok::Or) {
      if (auto r = advance(); !r) return std::unexpected(r.error());
      auto right = parse_and(depth);
      if (!right) return right;
      auto v = logic("||", *left, *right);
      if (!v) return v;
      left = std::move(v);
    }
    return left;
  }

  Result parse_and(int depth) {
    auto left = parse_cmp(depth);
    if (!left) return left;
    while (tok_.kind == Tok::And) {
      if (auto r = advance(); !r) return std::unexpected(r.error());
      auto right = parse_cmp(depth);
      if (!right) return right;
      auto v = logic("&&", *left, *right);
      if (!v) return v;
      left = std::move(v);
    }
    return left;
  }

  // Types are checked only when an operator is applied, so `1` alone is a valid condition but `1
  // || true` is an error.
  static Result logic(std::string_view op, const CondValue& a, const CondValue& b) {
    const bool* x = std::get_if<bool>(&a);
    const bool* y = std::get_if<bool>(&b);
    if (!x || !y) return std::unexpected(fmt::format("`{}` takes two booleans, not {} and {}", op, kind_name(a), kind_name(b)));
    return CondValue(op == "&&" ? (*x && *y) : (*x || *y));
  }

  static bool is_cmp(Tok k) { return k >= Tok::Eq && k <= Tok::Ge; }

  // Comparisons share one precedence and group from the left: `1 < 2 == true` is true, while `1 <
  // 2 < 3` fails because it ends up ordering a boolean against an integer.
  Result parse_cmp(int depth) {
    auto left = parse_unary(depth);
    if (!left) return left;
    while (is_cmp(tok_.kind)) {
      // Copied because `advance` overwrites `tok_`, and `compare` still needs the operator's kind
      // and text.
      Token op = tok_;
      if (auto r = advance(); !r) return std::unexpected(r.error());
      auto right = parse_unary(depth);
      if (!right) return right;
      auto v = compare(op, *left, *right);
      if (!v) return v;
      left = std::move(v);
    }
    return left;
  }

  static std::optional<double> as_number(const CondValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
  }

  // Equality accepts any two types and is false when they differ, but ordering needs two numbers
  // or two texts. Ordering treats integers and decimals alike, so `1 == 1.0` is false while `1 <=
  // 1.0` is true.
  static Result compare(const Token& op, const CondValue& a, const CondValue& b) {
    if (op.kind == Tok::Eq) return CondValue(a == b);
    if (op.kind == Tok::Ne) return CondValue(a != b);
    int order = 0;
    auto x = as_number(a), y = as_number(b);
    if (x && y) {
      order = *x < *y ? -1 : *x > *y ? 1 : 0;
      // NaN leaves `order` at 0, which would make `<=` and `>=` true, so it is answered here. No
      // literal can produce NaN; only a context value could.
      if (*x != *x || *y != *y) return CondValue(false);
    } else if (a.index() == 3 && b.index() == 3) {
      // Texts are ordered character by character, not by numeric value: `"10" < "9"` is true.
      int c = std::get<std::string>(a).compare(std::get<std::string>(b));
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
      return std::unexpected(fmt::format("`{}` compares two numbers or two texts, not {} and {}", op.text,
                                         kind_name(a), kind_name(b)));
    }
    switch (op.kind) {
      case Tok::Lt: return CondValue(order < 0);
      case Tok::Le: return CondValue(order <= 0);
      case Tok::Gt: return CondValue(order > 0);
      default: return CondValue(order >= 0);
    }
  }

  Result parse_unary(int depth) {
    // Only `!` and `(` raise the depth, so 199 nested parentheses around an operand pass and 200
    // are refused.
    if (depth >= kMaxDepth) return std::unexpected(std::string("condition nested too deeply"));
    switch (tok_.kind) {
      case Tok::Not: {
        if (auto r = advance(); !r) return std::unexpected(r.error());
        // The operand is a unary expression, not a comparison, so `!a == b` negates `a` first and
        // then compares.
        auto v = parse_unary(depth + 1);
        if (!v) return v;
        auto* b = std::get_if<bool>(&*v);
        if (!b) return std::unexpected(fmt::format("`!` takes a boolean, not {}", kind_name(*v)));
        return CondValue(!*b);
      }
      case Tok::LParen: {
        if (auto r = advance(); !r) return std::unexpected(r.error());
        auto v = parse_or(depth + 1);
        if (!v) return v;
        // The inner expression stops at the first token it cannot use; anything but `)` there, the
        // end of the text included, is reported as missing.
        if (tok_.kind != Tok::RParen) return std::unexpected(std::string("missing `)`"));
        if (auto r = advance(); !r) return std::unexpected(r.error());
        return v;
      }
      case Tok::Name: {
        auto it = context_.find(std::string(tok_.text));
        if (it == context_.end()) return std::unexpected(fmt::format("unknown name `{}`", tok_.text));
        CondValue v = it->second;
        if (auto r = advance(); !r) return std::unexpected(r.error());
        return v;
      }
      case Tok::True:
      case Tok::False: {
        bool b = tok_.kind == Tok::True;
        if (auto r = advance(); !r) return std::unexpected(r.error());
        return CondValue(b);
      }
      case Tok::Int:
      case Tok::Float:
      case Tok::Text: {
        // The value must be taken out before `advance`, which resets the token holding it.
        CondValue v = std::move(tok_.value);
        if (auto r = advance(); !r) return std::unexpected(r.error());
        return v;
      }
      // Reached for an empty condition and for one that breaks off after an operator, such as
      // `true &&`.
      case Tok::End: return std::unexpected(std::string("missing operand"));
      default: return std::unexpected(fmt::format("unexpected `{}`", tok_.text));
    }
  }

  std::string_view text_;
  const CondContext& context_;
  size_t pos_ = 0;
  Token tok_;
};

}  // namespace

// The evaluator lives only for this call and the result owns its text, so nothing returned refers
// back to `text` or `context`.
std::expected<CondValue, std::string> eval_condition(std::string_view text, const CondContext& context) {
  return Evaluator(text, context).run();
}

}  // namespace zek::loader
