#include "loader/preprocess.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "common/unicode.h"
#include "common/utf8.h"
#include "loader/condition.h"

namespace zek::loader {

namespace {

constexpr size_t kReadBuffer = 8192;

// Skips leading Unicode white space.
std::string_view trim_start(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t next = i;
    char32_t c = utf8::decode(s, next);
    if (!unicode::is_white_space(c)) break;
    i = next;
  }
  return s.substr(i);
}

// Drops trailing Unicode white space (the line is valid UTF-8 here).
std::string_view trim_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    char32_t c = utf8::decode(s, i);
    if (!unicode::is_white_space(c)) break;
    end = start;
  }
  return s.substr(0, end);
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t before = i;
    char32_t c = utf8::decode(s, i);
    // A decoding failure yields the replacement character and moves one byte; a real U+FFFD
    // in the text takes three.
    if (c == utf8::kReplacement && i - before == 1) return false;
  }
  return true;
}

enum class Directive : uint8_t { None, If, Ifndef, Else, Endif };

struct DirectiveLine {
  Directive word = Directive::None;
  std::string_view argument;
};

DirectiveLine recognise(std::string_view line) {
  std::string_view rest = trim_start(line);
  if (!rest.starts_with("//")) return {};
  rest = trim_start(rest.substr(2));
  if (!rest.starts_with("#")) return {};
  rest = trim_start(rest.substr(1));
  // Only a blank (not a tab) ends the word, so "#endif\tx" is no directive.
  size_t space = rest.find(' ');
  std::string_view word = rest.substr(0, space);
  std::string_view argument = space == std::string_view::npos ? std::string_view{} : trim_end(trim_start(rest.substr(space + 1)));
  DirectiveLine d;
  d.argument = argument;
  if (word == "if" || word == "ifdef") d.word = Directive::If;
  else if (word == "ifndef") d.word = Directive::Ifndef;
  else if (word == "else") d.word = Directive::Else;
  else if (word == "endif") d.word = Directive::Endif;
  return d;
}

class Preprocessor {
 public:
  static std::expected<Preprocessor, PreprocessError> make(DefineTable defines) {
    Preprocessor p;
    for (auto& [name, value] : defines) {
      if (name == "kivVersion") {
        double number = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec != std::errc() || end != value.data() + value.size())
          return std::unexpected(PreprocessError(InvalidDefine{name, value}));
        p.context_.insert_or_assign(name, CondValue(number));
        continue;
      }
      std::string var = name;
      for (char& c : var)
        if (c == '-') c = '_';
      p.context_.insert_or_assign(std::move(var), CondValue(value == "true"));
    }
    return p;
  }

  // Handles one line (without its terminator), appending its output line.
  std::expected<void, PreprocessError> line(std::string_view text, std::string& out) {
    DirectiveLine d = recognise(text);
    if (d.word == Directive::None) {
      if (skip_depth_ == 0) out.append(text);
      out += '\n';
      return {};
    }
    if (auto r = directive(d); !r) return r;
    out += '\n';
    return {};
  }

 private:
  std::expected<void, PreprocessError> directive(const DirectiveLine& d) {
    switch (d.word) {
      case Directive::If:
      case Directive::Ifndef: {
        if (skip_depth_ > 0) {
          ++skip_depth_;
          return {};
        }
        auto holds = evaluate(d.argument);
        if (!holds) return std::unexpected(holds.error());
        bool keep = d.word == Directive::If ? *holds : !*holds;
        if (keep) {
          branch_taken_ = true;
        } else {
          skip_depth_ = 1;
          branch_taken_ = false;
        }
        return {};
      }
      case Directive::Else:
        if (!d.argument.empty()) return std::unexpected(PreprocessError(TooManyParameters{"else"}));
        if (skip_depth_ == 0) skip_depth_ = 1;
        else if (skip_depth_ == 1 && !branch_taken_) skip_depth_ = 0;
        return {};
      case Directive::Endif:
        if (!d.argument.empty()) return std::unexpected(PreprocessError(TooManyParameters{"endif"}));
        if (skip_depth_ > 0) --skip_depth_;
        return {};
      case Directive::None: break;
    }
    return {};
  }

  std::expected<bool, PreprocessError> evaluate(std::string_view argument) const {
    std::string condition(argument);
    for (char& c : condition)
      if (c == '-') c = '_';
    auto value = eval_condition(condition, context_);
    if (!value) return std::unexpected(PreprocessError(InvalidCondition{std::string(argument), value.error()}));
    if (auto* b = std::get_if<bool>(&*value)) return *b;
    return std::unexpected(PreprocessError(InvalidCondition{std::string(argument), "its value is not a boolean"}));
  }

  CondContext context_;
  uint32_t skip_depth_ = 0;
  bool branch_taken_ = false;
};

// Closes the descriptor however the read ends.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string error_text(const PreprocessError& error) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, IoError>) {
          return e.message;
        } else if constexpr (std::is_same_v<T, TooManyParameters>) {
          return fmt::format("`{}` takes no argument", e.command);
        } else if constexpr (std::is_same_v<T, InvalidCondition>) {
          return fmt::format("cannot evaluate the condition `{}`: {}", e.condition, e.reason);
        } else if constexpr (std::is_same_v<T, InvalidDefine>) {
          return fmt::format("the define `{}` has the value `{}`, which is not a number", e.name, e.value);
        } else {
          return fmt::format("{}:{}: {}", e.filename, uint64_t{e.line} + 1, error_text(*e.error));
        }
      },
      error);
}

std::expected<std::string, PreprocessError> preprocess(const std::string& path, DefineTable defines) {
  // A path holding a NUL byte names no file; the system would open the part before it.
  Fd file{path.find('\0') == std::string::npos ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1};
  if (file.fd < 0) return std::unexpected(PreprocessError(IoError{IoError::Kind::NotFound, path + " not found"}));
  auto pre = Preprocessor::make(std::move(defines));
  if (!pre) return std::unexpected(pre.error());

  std::string out;
  // The text is at most the file's bytes and the line feed a last line may gain: room for it
  // up front, as the text is kept for the whole run (a string grown by doubling would hold up
  // to twice that).
  struct stat st;
  if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size) + 1);
  std::string pending;  // the part of the current line read so far
  uint32_t index = 0;
  // `terminated`: the line ended with a line feed. Only a "\r" right before that feed belongs to
  // the line end; one at the very end of the file is text and stays.
  auto finish_line = [&](std::string_view line, bool terminated) -> std::expected<void, PreprocessError> {
    if (terminated && line.ends_with('\r')) line.remove_suffix(1);
    if (!valid_utf8(line))
      return std::unexpected(PreprocessError(IoError{IoError::Kind::InvalidData, "stream did not contain valid UTF-8"}));
    if (auto r = pre->line(line, out); !r)
      return std::unexpected(PreprocessError(
          FileError{path, index, std::make_shared<const PreprocessError>(std::move(r.error()))}));
    ++index;
    return {};
  };

  char buf[kReadBuffer];
  while (true) {
    ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(PreprocessError(IoError{IoError::Kind::Other, std::strerror(errno)}));
    }
    if (n == 0) break;
    std::string_view chunk(buf, static_cast<size_t>(n));
    while (!chunk.empty()) {
      size_t nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        pending.append(chunk);
        break;
      }
      if (pending.empty()) {
        if (auto r = finish_line(chunk.substr(0, nl), true); !r) return std::unexpected(r.error());
      } else {
        pending.append(chunk.substr(0, nl));
        if (auto r = finish_line(pending, true); !r) return std::unexpected(r.error());
        pending.clear();
      }
      chunk.remove_prefix(nl + 1);
    }
  }
  // A last line without a line feed is a line too.
  if (!pending.empty())
    if (auto r = finish_line(pending, false); !r) return std::unexpected(r.error());
  return out;
}

}  // namespace zek::loader
