#include "loader/node_resolver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "loader/package_json.h"
#include "utils/case_and_path.h"

namespace zek::loader {

namespace {

// Status queries follow symbolic links: a link to a file is a file. A path holding a NUL byte
// names nothing: the system would see only the part before it, a file the specifier does not
// name (./a.zek\0.json would find a.zek and load it as JSON).
bool is_file(const std::string& path) {
  struct stat st;
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool is_dir(const std::string& path) {
  struct stat st;
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `rel` appended to `dir`; `rel` itself when it is absolute.
std::string join(std::string_view dir, std::string_view rel) {
  if (rel.starts_with('/') || dir.empty()) return std::string(rel);
  std::string out(dir);
  if (!out.ends_with('/')) out += '/';
  out += rel;
  return out;
}

// The last component (a path without trailing "/").
std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The directory part: "" when the path has no "/", "/" for a name directly under the root.
std::string_view parent_of(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// A name has an extension when it holds a "." after its first character (".." has none).
bool has_extension(std::string_view name) { return name != ".." && name.find('.', 1) != std::string_view::npos; }

std::string_view extension_of(std::string_view name) {
  return has_extension(name) ? name.substr(name.rfind('.') + 1) : std::string_view();
}

// The path with its extension replaced (or added when it has none).
std::string with_extension(std::string_view path, std::string_view ext) {
  std::string_view name = file_name(path);
  std::string out(path.substr(0, path.size() - name.size()));
  out += has_extension(name) ? name.substr(0, name.rfind('.')) : name;
  out += '.';
  out += ext;
  return out;
}

// Trailing "/" characters name the same directory; the probes work on the name without them.
std::string trim_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

// Whether one of the "/"-separated names of `path` is "..".
bool climbs(std::string_view path) {
  return path == ".." || path.starts_with("../") || path.ends_with("/..") || path.find("/../") != std::string_view::npos;
}

// Whether `path` (cleaned) lies in directory `dir` (cleaned) or is `dir` itself.
bool lexically_inside(std::string_view dir, std::string_view path) {
  if (path == dir) return true;
  if (dir == ".") return !path.starts_with('/') && path != ".." && !path.starts_with("../");
  if (dir == "/") return path.starts_with('/');
  return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
}

std::expected<std::string, std::string> current_dir() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (ec) return std::unexpected(fmt::format("failed to read the current directory: {}", ec.message()));
  return cwd.string();
}

// A probe's outcome as the returned name: nothing found is "index not found".
std::expected<SourceName, ErrorChain> to_source_name(const std::optional<std::string>& path) {
  if (!path) return std::unexpected(ErrorChain::message("index not found"));
  return SourceName::real(clean_path(*path));
}

}  // namespace

std::expected<std::string, std::string> probe_file(const std::string& raw) {
  const std::string path = trim_trailing_slashes(raw);
  const std::string_view name = file_name(path);
  if (has_extension(name)) {
    if (is_file(path)) return path;
  } else {
    if (std::string js = with_extension(path, "js"); is_file(js)) return js;
    if (is_file(path)) return path;
  }
  if (!name.empty() && name != ".." && path != "/") {
    for (std::string_view ext : kCandidateExtensions) {
      std::string candidate = fmt::format("{}.{}", path, ext);
      if (is_file(candidate)) return candidate;
    }
    std::string_view ext = extension_of(name);
    auto try_exts = [&](std::initializer_list<std::string_view> exts) -> std::optional<std::string> {
      for (std::string_view e : exts)
        if (std::string candidate = with_extension(path, e); is_file(candidate)) return candidate;
      return std::nullopt;
    };
    std::optional<std::string> typed;
    if (ext == "js" || ext == "jsx") typed = try_exts({"ts", "tsx"});
    else if (ext == "mjs") typed = try_exts({"mts"});
    else if (ext == "cjs") typed = try_exts({"cts"});
    if (typed) return std::move(*typed);
  }
  return std::unexpected("file not found: " + raw);
}

namespace {

// A directory probe, telling apart a package whose entry points outside it: that refusal ends
// a search, where other failures let it go on.
struct DirectoryProbe {
  std::expected<std::optional<std::string>, ErrorChain> result;
  bool refused = false;
};

DirectoryProbe probe_package_directory(const std::string& raw, bool read_package) {
  const std::string dir = trim_trailing_slashes(raw);
  if (read_package) {
    std::string package_path = join(dir, "package.json");
    if (is_file(package_path)) {
      auto package = read_package_json(package_path);
      if (!package) {
        if (package.error().kind == PackageJsonError::Kind::Open)
          return {std::unexpected(ErrorChain::message(package.error().message))};
        return {std::unexpected(
            ErrorChain::message(package.error().message).context("failed to deserialize " + package_path))};
      }
      if (auto entry = package->entry()) {
        std::string entry_path = join(dir, entry->path);
        // An entry names a file of its own package; one that leads elsewhere (an absolute path,
        // or ".." past the package's directory) would make the import read a file the
        // package does not hold.
        if (!lexically_inside(clean_path(dir), clean_path(entry_path)))
          return {std::unexpected(ErrorChain::message(fmt::format(
                      "the \"{}\" entry {:?} of {} points outside its package", entry->member, entry->path,
                      package_path))),
                  true};
        if (auto file = probe_file(entry_path)) return {std::optional<std::string>(std::move(*file))};
        auto inner = probe_package_directory(entry_path, false).result;
        if (inner && *inner) return {std::move(*inner)};
      }
    }
  }
  for (std::string_view ext : kCandidateExtensions) {
    std::string index = fmt::format("{}/index.{}", dir, ext);
    if (is_file(index)) return {std::optional<std::string>(std::move(index))};
  }
  return {std::optional<std::string>()};
}

// A file, then a directory, at `path`.
DirectoryProbe probe_file_or_directory(const std::string& path) {
  if (auto file = probe_file(path)) return {std::optional<std::string>(std::move(*file))};
  return probe_package_directory(path, true);
}

}  // namespace

std::expected<std::optional<std::string>, ErrorChain> probe_directory(const std::string& dir, bool read_package) {
  return probe_package_directory(dir, read_package).result;
}

std::string clean_path(std::string_view text) {
  if (text.empty() || text == ".") return ".";
  if (text == ".." || text == "/") return std::string(text);
  const bool rooted = text.starts_with('/');
  while (text.size() > 1 && text.ends_with('/')) text.remove_suffix(1);
  std::vector<std::string_view> kept;
  bool only_segment = text.find('/') == std::string_view::npos;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find('/', i);
    if (j == std::string_view::npos) j = text.size();
    std::string_view seg = text.substr(i, j - i);
    i = j + 1;
    if (seg.empty()) continue;
    if (seg == ".") {
      if (only_segment) kept.push_back(seg);
      continue;
    }
    if (seg == "..") {
      if (!kept.empty() && kept.back() != "." && kept.back() != "..") kept.pop_back();
      else if (!kept.empty() || !rooted) kept.push_back(seg);
      continue;
    }
    kept.push_back(seg);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k) out += '/';
    out += kept[k];
  }
  return out.empty() ? "." : out;
}

std::expected<std::string, std::string> make_absolute(const std::string& path) {
  if (path.starts_with('/')) return clean_path(path);
  auto cwd = current_dir();
  if (!cwd) return std::unexpected(std::move(cwd.error()));
  return clean_path(join(*cwd, path));
}

std::expected<SourceName, ErrorChain> NodeResolver::resolve(const SourceName& base, std::string_view specifier) const {
  if (!base.is_real()) return std::unexpected(ErrorChain::message("node-resolver supports only files"));
  const std::string base_path(utils::strip_query_suffix(base.text()).first);

  // The importing file's directory; a base that is not on disk but is named like a source
  // file still counts as a file.
  std::string dir = base_path;
  std::string_view base_ext = extension_of(file_name(base_path));
  if (is_file(base_path) || base_ext == "ts" || base_ext == "zek" || base_ext == "tsx") {
    dir = std::string(parent_of(base_path));
    if (dir.empty()) dir = ".";
  }

  if (specifier.find('/') == std::string_view::npos) return SourceName::custom(fmt::format("lib:{}", specifier));
  for (const Atom& external : externals_)
    if (external.str() == specifier) return SourceName::custom(std::string(specifier));

  auto [path_part, query] = utils::strip_query_suffix(specifier);
  const std::string_view first_component = path_part.substr(0, path_part.find('/'));
  if (path_part.starts_with('/') || first_component == "." || first_component == "..") {
    std::string target = path_part.starts_with('/') ? std::string(path_part) : join(dir, path_part);
    // A ".." folds into the name before it on the text, as Node resolves a specifier: the
    // system would walk through that name instead, failing where it does not exist and landing
    // elsewhere than the name handed back where it is a link. A path ending in "." or ".."
    // names a directory, never a file beside it. Without "..", the path is probed as written.
    bool directory_only = false;
    if (climbs(path_part)) {
      const std::string_view last = file_name(trim_trailing_slashes(target));
      directory_only = last == "." || last == "..";
      target = clean_path(target);
    }
    auto found = (directory_only ? probe_package_directory(target, true) : probe_file_or_directory(target)).result;
    if (!found) return std::unexpected(std::move(found.error()));
    auto name = to_source_name(*found);
    // The query goes back onto the cleaned path: cleaning the two together would fold a "/.."
    // inside the query into the path of a file that was never probed.
    if (name && !query.empty()) return SourceName::real(name->text() + std::string(query));
    return name;
  }

  // A bare specifier: the package directories from the importing file's directory upwards.
  // Its ".." folds into the name before it on the text, as Node reads it: `pkg/../x` names the
  // package x, wherever pkg leads on disk. One that climbs past the package folders names no
  // package, and nothing outside them is looked at.
  std::string bare(specifier);
  if (climbs(bare)) {
    bare = clean_path(bare);
    if (bare == "." || bare == ".." || bare.starts_with("../"))
      return std::unexpected(ErrorChain::message(
          fmt::format("the bare specifier {:?} climbs out of the node_modules folders it is looked up in", specifier)));
  }
  auto start = make_absolute(dir);
  if (!start) return std::unexpected(ErrorChain::message(std::move(start.error())));
  std::optional<std::string> found;
  for (std::string at = *start;;) {
    std::string modules = join(at, "node_modules");
    if (is_dir(modules)) {
      std::string candidate = join(modules, bare);
      auto hit = probe_file_or_directory(candidate);
      if (hit.refused) return std::unexpected(std::move(hit.result.error()));
      if (hit.result && *hit.result) {
        found = std::move(**hit.result);
        break;
      }
    }
    if (at == "/") break;
    at = std::string(parent_of(at));
    if (at.empty()) break;
  }
  auto cwd = current_dir();
  if (!cwd) return std::unexpected(ErrorChain::message(std::move(cwd.error())));
  if (!found) return std::unexpected(ErrorChain::message("Impossible to get the node_modules path"));
  return to_source_name(utils::relative_path_between(*cwd, *found));
}

}  // namespace zek::loader
