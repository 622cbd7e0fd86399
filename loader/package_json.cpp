/*
 * Reads a package record through nlohmann's event interface, without building a tree of the
 * document. At the top level a key event records which member follows, and the value event after
 * it is checked against that member in scalar or open. A shared depth counter tells top-level
 * values from nested ones. A handler that returns false stops the parse, and read_package_json
 * turns the stored message into its error result.
 */
#include "loader/package_json.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zek::loader {

namespace {

using json = nlohmann::json;

// Walks the events of the document and keeps what resolution reads. A failure is stored and
// stops the parse.
class PackageJsonSax final : public nlohmann::json_sax<json> {
 public:
  // Only meaningful after a successful parse: a failure can leave it partly filled.
  PackageJson record;
  std::optional<std::string> error;

  bool null() override { return scalar("null", Value::Null); }
  bool boolean(bool v) override { return scalar(fmt::format("boolean `{}`", v), Value::Bool); }
  bool number_integer(number_integer_t v) override { return scalar(fmt::format("integer `{}`", v), Value::Other); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(fmt::format("integer `{}`", v), Value::Other); }
  bool number_float(number_float_t, const string_t& text) override {
    return scalar(fmt::format("floating point `{}`", text), Value::Other);
  }
  // The one event that hands over its text, because a "module" or "main" value is moved out of it.
  bool string(string_t& v) override { return scalar(fmt::format("string {:?}", v), Value::String, &v); }
  bool binary(binary_t&) override { return scalar("bytes", Value::Other); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Nested keys are ignored, so member_ keeps naming the top-level member being walked. In
  // {"browser":{"main":"x"}} the inner "main" arrives at depth 2 and is neither stored nor counted
  // as a duplicate.
  bool key(string_t& k) override {
    if (depth_ != 1) return true;
    member_ = Member::Other;
    if (k == "module") member_ = Member::Module;
    else if (k == "main") member_ = Member::Main;
    else if (k == "browser") member_ = Member::Browser;
    if (member_ == Member::Other) return true;
    // Other has returned by now; its value 3 would index past the three slots.
    bool& seen = seen_[static_cast<int>(member_)];
    if (seen) return fail(fmt::format("duplicate field `{}`", k));
    seen = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (!error) error = e.what();
    return false;
  }

 private:
  enum class Member { Module, Main, Browser, Other };
  enum class Value { Null, Bool, String, Other };

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }

  // A value that is not a container, at the current depth.
  bool scalar(std::string_view found, Value kind, string_t* text = nullptr) {
    if (depth_ == 0) return fail(fmt::format("invalid type: {}, expected struct PackageJson", found));
    // For {"browser":{"fs":false}} the value arrives at depth 2 with the flag set and passes; a
    // number or null in its place fails.
    if (depth_ == 2 && in_browser_map_) {
      if (kind == Value::String || kind == Value::Bool) return true;
      return fail("data did not match any variant of untagged enum StringOrBool");
    }
    if (depth_ != 1) return true;
    switch (member_) {
      case Member::Module:
      case Member::Main: {
        // Null leaves the optional empty, so a null "module" still lets entry() fall back to
        // "main".
        if (kind == Value::Null) return true;
        if (kind != Value::String) return fail(fmt::format("invalid type: {}, expected a string", found));
        (member_ == Member::Module ? record.module : record.main) = std::move(*text);
        return true;
      }
      case Member::Browser:
        // A text is accepted but not kept, since the record has no field for it.
        if (kind == Value::Null || kind == Value::String) return true;
        return fail("data did not match any variant of untagged enum Browser");
      case Member::Other: return true;
    }
    return true;
  }

  // The checks run before the depth is raised, so depth_ here is that of the surrounding
  // container. A container under any other member passes and only counts depth.
  bool open(bool object) {
    if (depth_ == 0 && !object) return fail("invalid type: sequence, expected struct PackageJson");
    if (depth_ == 1) {
      if (member_ == Member::Module || member_ == Member::Main)
        return fail(fmt::format("invalid type: {}, expected a string", object ? "map" : "sequence"));
      if (member_ == Member::Browser) {
        if (!object) return fail("data did not match any variant of untagged enum Browser");
        in_browser_map_ = true;
      }
    } else if (depth_ == 2 && in_browser_map_) {
      return fail("data did not match any variant of untagged enum StringOrBool");
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    // Back at depth 1 a top-level member's container has just ended. Without the reset, depth-2
    // values of a later member would be judged as browser entries.
    if (depth_ == 1) in_browser_map_ = false;
    return true;
  }

  // 0 outside the document, 1 directly inside the top-level object, 2 inside a member's container.
  int depth_ = 0;
  Member member_ = Member::Other;
  bool in_browser_map_ = false;
  bool seen_[3] = {false, false, false};
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::expected<PackageJson, PackageJsonError> read_package_json(const std::string& path) {
  char buffer[8192];  // declared first: the stream uses it until it is closed
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::unexpected(PackageJsonError{PackageJsonError::Kind::Open,
                                                     fmt::format("{}: {}", path, std::strerror(errno))});
  // The buffer has to be installed before the first read from the stream.
  std::setvbuf(file.get(), buffer, _IOFBF, sizeof buffer);
  PackageJsonSax sax;
  bool ok = false;
  try {
    ok = json::sax_parse(file.get(), &sax);
  } catch (const json::exception& e) {
    // A message already stored by a handler is kept, as it names the earlier cause.
    if (!sax.error) sax.error = e.what();
  }
  if (!ok || sax.error) {
    // Checked ahead of the parser's message, because a failed read can look like the end of the
    // input and be reported as a syntax error.
    if (std::ferror(file.get()))
      return std::unexpected(PackageJsonError{PackageJsonError::Kind::Read,
                                              fmt::format("{}: read error", path)});
    return std::unexpected(PackageJsonError{PackageJsonError::Kind::Read, sax.error.value_or("invalid JSON")});
  }
  return std::move(sax.record);
}

}  // namespace zek::loader
