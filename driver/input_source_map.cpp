#include "driver/input_source_map.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <absl/strings/escaping.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/json_writer.h"
#include "common/log.h"
#include "driver/source_map.h"
#include "loader/platform_env.h"

namespace zek::driver {

namespace {

// Text in double quotes with its special characters escaped, for messages.
std::string quote_text(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

// ---- reading a map

// A source map is an object of flat arrays: anything nested deeper is not one, and is
// refused before it costs more than its text.
constexpr int kMaxJsonDepth = 16;
struct TooDeep {};

// The values of the Base64 VLQ digits, -1 for bytes that are none.
constexpr std::array<int8_t, 256> kVlqValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t i = 0; i < kVlqDigits.size(); ++i) values[static_cast<uint8_t>(kVlqDigits[i])] = static_cast<int8_t>(i);
  return values;
}();

// One value of a segment; `p` moves past it. Values are kept to 32 bits of magnitude: no
// line, column or index of a map is larger, and a longer digit run is a broken map.
std::expected<int64_t, ErrorChain> decode_vlq(const char*& p, const char* end) {
  uint64_t bits = 0;
  unsigned shift = 0;
  for (;;) {
    if (p == end) return std::unexpected(ErrorChain::message("mappings end inside a value"));
    const int8_t digit = kVlqValues[static_cast<uint8_t>(*p)];
    if (digit < 0) return std::unexpected(ErrorChain::message("invalid mappings character " + quote_text(std::string_view(p, 1))));
    ++p;
    if (shift > 30) return std::unexpected(ErrorChain::message("mappings value out of range"));
    bits |= static_cast<uint64_t>(digit & 31) << shift;
    shift += 5;
    if (!(digit & 32)) break;
  }
  const uint64_t magnitude = bits >> 1;
  if (magnitude > UINT32_MAX) return std::unexpected(ErrorChain::message("mappings value out of range"));
  return (bits & 1) ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

// Adds a delta to a running field, which must stay a 32-bit unsigned value (and, for an
// index, below `limit`).
bool apply_delta(uint32_t& field, int64_t delta, uint64_t limit = uint64_t(UINT32_MAX) + 1) {
  const int64_t v = static_cast<int64_t>(field) + delta;
  if (v < 0 || static_cast<uint64_t>(v) >= limit) return false;
  field = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

std::expected<std::vector<InputSourceMap::Token>, ErrorChain> decode_mappings(std::string_view text, size_t sources,
                                                                              size_t names) {
  using Token = InputSourceMap::Token;
  std::vector<Token> tokens;
  uint32_t line = 0, column = 0, source = 0, src_line = 0, src_column = 0, name = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    if (*p == ';') {
      if (line == UINT32_MAX) return std::unexpected(ErrorChain::message("too many mapping lines"));
      ++line;
      column = 0;
      ++p;
      continue;
    }
    if (*p == ',') {
      ++p;
      continue;
    }
    std::array<int64_t, 5> fields{};
    size_t count = 0;
    while (p != end && *p != ',' && *p != ';') {
      if (count == fields.size()) return std::unexpected(ErrorChain::message("a mapping segment has more than 5 fields"));
      auto v = decode_vlq(p, end);
      if (!v) return std::unexpected(std::move(v.error()));
      fields[count++] = *v;
    }
    if (count != 1 && count != 4 && count != 5)
      return std::unexpected(ErrorChain::message(fmt::format("a mapping segment has {} fields", count)));
    Token t;
    t.dst_line = line;
    if (!apply_delta(column, fields[0])) return std::unexpected(ErrorChain::message("mapping column out of range"));
    t.dst_column = column;
    if (count >= 4) {
      if (!apply_delta(source, fields[1], sources))
        return std::unexpected(ErrorChain::message("mapping source index out of range"));
      if (!apply_delta(src_line, fields[2]) || !apply_delta(src_column, fields[3]))
        return std::unexpected(ErrorChain::message("mapping source place out of range"));
      t.source = source;
      t.src_line = src_line;
      t.src_column = src_column;
    }
    if (count == 5) {
      if (!apply_delta(name, fields[4], names)) return std::unexpected(ErrorChain::message("mapping name index out of range"));
      t.name = name;
    }
    tokens.push_back(t);
  }
  // Segments of a line may come in any column order; lookups need output order.
  auto before = [](const Token& a, const Token& b) {
    return a.dst_line != b.dst_line ? a.dst_line < b.dst_line : a.dst_column < b.dst_column;
  };
  if (!std::is_sorted(tokens.begin(), tokens.end(), before)) std::stable_sort(tokens.begin(), tokens.end(), before);
  return tokens;
}

std::expected<InputSourceMap, ErrorChain> InputSourceMap::from_json(std::string_view text) {
  using nlohmann::json;
  json doc;
  try {
    doc = json::parse(text.begin(), text.end(), [](int depth, json::parse_event_t, json&) {
      if (depth > kMaxJsonDepth) throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    return std::unexpected(ErrorChain::message("source map JSON is nested too deeply"));
  } catch (const json::exception& e) {
    return std::unexpected(ErrorChain::message(e.what()));
  }
  auto fail = [](std::string message) { return std::unexpected(ErrorChain::message(std::move(message))); };
  if (!doc.is_object()) return fail("a source map must be a JSON object");
  if (doc.contains("sections")) return fail("indexed source maps are not supported");
  if (auto v = doc.find("version"); v != doc.end() && !(v->is_number_integer() && *v == 3))
    return fail("unsupported source map version");

  std::string root;
  if (auto r = doc.find("sourceRoot"); r != doc.end() && !r->is_null()) {
    if (!r->is_string()) return fail("\"sourceRoot\" must be a string");
    root = r->get<std::string>();
    if (!root.empty() && !root.ends_with('/')) root.push_back('/');
  }
  InputSourceMap map;
  if (auto s = doc.find("sources"); s != doc.end() && !s->is_null()) {
    if (!s->is_array()) return fail("\"sources\" must be an array");
    for (const json& v : *s) {
      if (v.is_null()) map.sources_.push_back(root);
      else if (v.is_string()) map.sources_.push_back(root + v.get<std::string>());
      else return fail("a source name must be a string");
    }
  }
  map.contents_.resize(map.sources_.size());
  if (auto c = doc.find("sourcesContent"); c != doc.end() && !c->is_null()) {
    if (!c->is_array()) return fail("\"sourcesContent\" must be an array");
    for (size_t i = 0; i < c->size() && i < map.contents_.size(); ++i) {
      const json& v = (*c)[i];
      if (v.is_string()) map.contents_[i] = v.get<std::string>();
      else if (!v.is_null()) return fail("a source content must be a string");
    }
  }
  if (auto n = doc.find("names"); n != doc.end() && !n->is_null()) {
    if (!n->is_array()) return fail("\"names\" must be an array");
    for (const json& v : *n) {
      if (!v.is_string()) return fail("a name must be a string");
      map.names_.push_back(v.get<std::string>());
    }
  }
  auto m = doc.find("mappings");
  if (m == doc.end() || !m->is_string()) return fail("\"mappings\" must be a string");
  auto tokens = decode_mappings(m->get_ref<const std::string&>(), map.sources_.size(), map.names_.size());
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  map.tokens_ = std::move(*tokens);
  return map;
}

const InputSourceMap::Token* InputSourceMap::lookup_token(uint32_t line, uint32_t column) const {
  auto it = std::upper_bound(tokens_.begin(), tokens_.end(), std::pair{line, column}, [](const auto& place, const Token& t) {
    return place.first != t.dst_line ? place.first < t.dst_line : place.second < t.dst_column;
  });
  if (it == tokens_.begin()) return nullptr;
  return &*std::prev(it);
}

// ---- finding the map

namespace {

constexpr std::string_view kUrlMarker = "sourceMappingURL=";

// The parts of a URL that the inline map needs: its scheme and its path (for a data URL
// everything between the scheme's colon and a query or fragment).
struct ParsedUrl {
  std::string scheme;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  bool opaque_path = false;

  std::string debug() const {
    return fmt::format("Url {{ scheme: {}, cannot_be_a_base: {}, path: {}, query: {}, fragment: {} }}", quote_text(scheme),
                       opaque_path, quote_text(path), query ? quote_text(*query) : "None", fragment ? quote_text(*fragment) : "None");
  }
};

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An absolute URL as URL parsing reads one: control characters and spaces trimmed at both
// ends, tabs and line breaks dropped everywhere, then a scheme and its colon.
std::optional<ParsedUrl> parse_absolute_url(std::string_view text) {
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') s.push_back(c);
  if (s.empty() || !is_ascii_alpha(s[0])) return std::nullopt;
  size_t i = 1;
  while (i < s.size() && (is_ascii_alpha(s[i]) || (s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
  if (i == s.size() || s[i] != ':') return std::nullopt;
  ParsedUrl url;
  url.scheme = s.substr(0, i);
  std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  std::string_view rest = std::string_view(s).substr(i + 1);
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    // An authority comes before the path.
    size_t slash = rest.find('/', 2);
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  } else {
    url.opaque_path = !rest.starts_with('/');
  }
  url.path = std::string(rest);
  return url;
}

std::string trim_ascii_space(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::expected<InputSourceMap, ErrorChain> read_inline_map(const std::optional<std::string_view>& url_text) {
  if (!url_text)
    return std::unexpected(ErrorChain::message("failed to parse inline source map: `sourceMappingURL` not found"));
  std::optional<ParsedUrl> url = parse_absolute_url(*url_text);
  if (!url) return std::unexpected(ErrorChain::message(fmt::format("failed to parse inline source map url\n{}", *url_text)));
  const size_t at = url->path.find("base64,");
  if (at == std::string::npos)
    return std::unexpected(ErrorChain::message("failed to parse inline source map: not base64: " + url->debug()));
  std::string bytes;
  if (!absl::Base64Unescape(trim_ascii_space(std::string_view(url->path).substr(at + 7)), &bytes)) {
    ErrorChain e = ErrorChain::message("invalid base64 text");
    e.context("failed to decode base64-encoded source map");
    return std::unexpected(std::move(e));
  }
  auto map = InputSourceMap::from_json(bytes);
  if (!map) map.error().context("failed to read input source map from inlined base64 encoded string");
  return map;
}

// Whether a map path taken from the source text stays in the source's folder: relative,
// without ".." components and without NUL bytes.
bool is_plain_relative_path(std::string_view path) {
  if (path.empty() || path.starts_with('/') || path.find('\0') != std::string_view::npos) return false;
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(i, end - i) == "..") return false;
    i = end + 1;
  }
  return true;
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The whole text of a map file. Only a regular file is read: a FIFO would hold the thread
// waiting for a writer, and a device such as /dev/zero would be read without end.
std::expected<std::string, ErrorChain> read_regular_file(const std::filesystem::path& path) {
  auto failure = [](int err) { return std::unexpected(ErrorChain::message(std::generic_category().message(err))); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return failure(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return failure(errno);
  if (!S_ISREG(st.st_mode)) return std::unexpected(ErrorChain::message("not a regular file"));
  auto text = loader::read_to_end(fd);
  if (!text) return failure(text.error());
  return std::move(*text);
}

InputSourceMapOutcome read_map_file(const std::filesystem::path& path) {
  std::expected<std::string, ErrorChain> text = read_regular_file(path);
  std::expected<InputSourceMap, ErrorChain> map =
      text ? InputSourceMap::from_json(*text) : std::unexpected(std::move(text.error()));
  if (!map) {
    map.error().context(fmt::format("failed to read input source map\n{:40}from file at {}", "", path.string()));
    return std::unexpected(std::move(map.error()));
  }
  return std::move(*map);
}

}  // namespace

InputSourceMapOutcome load_input_source_map(const SourceFile& file) {
  const std::string_view text = file.text();
  std::optional<std::string_view> url_text;
  if (size_t at = text.rfind(kUrlMarker); at != std::string_view::npos) url_text = text.substr(at + kUrlMarker.size());

  // An inline map decides the outcome when it can be read; otherwise its error is dropped and
  // the file beside the source decides.
  if (auto inline_map = read_inline_map(url_text)) return std::move(*inline_map);

  if (!file.name().is_real()) {
    log_event(LogLevel::Error, "zek", "Failed to load source map for non-file input");
    return std::nullopt;
  }
  const std::string& source_path = file.name().text();
  if (source_path.find_first_not_of('/') == std::string::npos)
    return std::unexpected(ErrorChain::message("unexpected: root directory is given as a input file"));
  const std::filesystem::path dir = std::filesystem::path(source_path).parent_path();
  const std::filesystem::path beside = source_path + ".map";

  if (!url_text) {
    if (!path_exists(beside)) return std::nullopt;
    return read_map_file(beside);
  }
  // The comment's text is outside input: it may name a file in the source's folder or below,
  // nothing else.
  if (!is_plain_relative_path(*url_text))
    return std::unexpected(ErrorChain::message(
        fmt::format("refused input source map path {}: not a relative path inside the source's folder", quote_text(*url_text))));
  const std::filesystem::path named = dir / std::string(*url_text);
  if (path_exists(named)) return read_map_file(named);
  if (path_exists(beside)) return read_map_file(beside);
  return std::unexpected(ErrorChain::message(
      fmt::format("failed to find input source map file {} in {} file", quote_text(beside.string()), quote_text(source_path))));
}

}  // namespace zek::driver
