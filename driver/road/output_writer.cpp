#include "driver/road/output_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/diagnostics.h"
#include "common/json_writer.h"
#include "driver/source_map.h"
#include "utils/case_and_path.h"

namespace zek::driver {

namespace fs = std::filesystem;
using records::CodeOutput;
using records::FileOutput;
using records::TaskError;
using records::TaskResult;

namespace {

TaskError os_error(const std::string& path, int err) {
  return TaskError::message(fmt::format("{}: {}", path, std::strerror(err)));
}

// The whole file, or nothing when it cannot be read (missing, a directory...) or is no regular
// file: something else in the output directory where an output or the manifest goes (a FIFO
// would hold the thread until a writer came, a device never ends) is written over.
std::optional<std::string> read_existing(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool on_disk_equals(const std::string& path, std::string_view text) {
  auto have = read_existing(path);
  return have && *have == text;
}

// The directory a path is written into; "." for a bare file name.
fs::path parent_of(const std::string& path) {
  fs::path p(path);
  if (!p.has_filename() || p == p.root_path()) internal_error("Parent should be available");
  fs::path parent = p.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// The files of one output, written all or none. Every directory they need is made and every
// text is in a temporary file beside its target before the first one is renamed into place,
// so a failure on the way (a directory that cannot be made, a full disk) leaves the disk as it
// was: the temporary files and the directories made for them go again. Readers see an old
// file or the whole new one, never a part. The texts must outlive the commit.
class PendingWrites {
 public:
  PendingWrites() = default;
  PendingWrites(const PendingWrites&) = delete;
  PendingWrites& operator=(const PendingWrites&) = delete;
  ~PendingWrites() { discard(); }

  void add(std::string path, std::string_view text) { entries_.push_back({std::move(path), text, {}}); }
  bool empty() const { return entries_.empty(); }

  TaskResult<void> commit() {
    for (const auto& e : entries_)
      if (auto r = make_parent(e.path); !r) return r;
    for (auto& e : entries_)
      if (auto r = write_temp(e); !r) return r;
    // A directory where a file goes would fail its rename: refused before any file moves.
    for (const auto& e : entries_) {
      std::error_code ec;
      if (fs::is_directory(e.path, ec)) return std::unexpected(os_error(e.path, EISDIR));
    }
    for (auto& e : entries_) {
      if (::rename(e.tmp.c_str(), e.path.c_str()) != 0) return std::unexpected(os_error(e.path, errno));
      e.tmp.clear();
    }
    made_dirs_.clear();
    return {};
  }

 private:
  struct Entry {
    std::string path;
    std::string_view text;
    std::string tmp;  // the temporary file, while it exists
  };

  // Makes the missing directories above `path`, outermost first, remembering the ones this
  // call made (not one another call made meanwhile).
  TaskResult<void> make_parent(const std::string& path) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path d = parent_of(path); !fs::exists(d, ec); d = d.parent_path()) {
      missing.push_back(d);
      if (!d.has_relative_path() || d.parent_path().empty()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      const bool made = fs::create_directory(*it, ec);
      if (ec) return std::unexpected(TaskError::message(fmt::format("{}: {}", it->string(), ec.message())));
      if (made) made_dirs_.push_back(*it);
    }
    return {};
  }

  static TaskResult<void> write_temp(Entry& e) {
    static std::atomic<uint64_t> counter{0};
    fs::path target(e.path);
    std::string tmp = (target.parent_path() / fmt::format(".{}.{}-{}.tmp", target.filename().string(), ::getpid(),
                                                         counter.fetch_add(1)))
                          .string();
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(os_error(e.path, errno));
    e.tmp = std::move(tmp);
    size_t done = 0;
    while (done < e.text.size()) {
      ssize_t n = ::write(fd, e.text.data() + done, e.text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        return std::unexpected(os_error(e.path, err));
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return std::unexpected(os_error(e.path, errno));
    return {};
  }

  void discard() {
    for (const auto& e : entries_)
      if (!e.tmp.empty()) ::unlink(e.tmp.c_str());
    // Innermost first; a directory that something else has written into meanwhile stays.
    std::error_code ec;
    for (auto it = made_dirs_.rbegin(); it != made_dirs_.rend(); ++it) fs::remove(*it, ec);
  }

  std::vector<Entry> entries_;
  std::vector<fs::path> made_dirs_;
};

// `path` with its file name replaced by `name` (which may hold directories).
std::string replace_file_name(const std::string& path, std::string_view name) {
  return (fs::path(path).parent_path() / fs::path(std::string(name))).string();
}

std::string with_extension(const std::string& path, const std::string& ext) {
  fs::path p(path);
  p.replace_extension(ext);
  return p.string();
}

void put_indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 2, ' '); }

}  // namespace

Manifest manifest_env(std::string_view compiler_version, bool vapor) {
  Manifest m;
  m.env.insert_or_assign("vapor", nlohmann::json(vapor).dump());
  m.env.insert_or_assign("compiler_version",
                         nlohmann::json(std::string(compiler_version)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return m;
}

std::string manifest_json(const Manifest& manifest) {
  std::string out;
  out += "{\n";
  put_indent(out, 1);
  out += "\"version\": ";
  append_json_string(out, manifest.version);
  out += ",\n";
  put_indent(out, 1);
  out += "\"env\": ";
  if (manifest.env.empty()) {
    out += "{}";
  } else {
    out += "{\n";
    size_t i = 0;
    for (const auto& [key, value] : manifest.env) {
      put_indent(out, 2);
      append_json_string(out, key);
      out += ": ";
      out += value;
      out += ++i < manifest.env.size() ? ",\n" : "\n";
    }
    put_indent(out, 1);
    out += "}";
  }
  out += ",\n";
  put_indent(out, 1);
  out += "\"files\": ";
  if (manifest.files.empty()) {
    out += "{}";
  } else {
    out += "{\n";
    size_t i = 0;
    for (const auto& [key, entry] : manifest.files) {
      put_indent(out, 2);
      append_json_string(out, key);
      out += ": ";
      if (entry.empty()) {
        out += "{}";
      } else {
        out += "{\n";
        size_t j = 0;
        for (const auto& [k, v] : entry) {
          put_indent(out, 3);
          append_json_string(out, k);
          out += ": ";
          append_json_string(out, v);
          out += ++j < entry.size() ? ",\n" : "\n";
        }
        put_indent(out, 2);
        out += "}";
      }
      out += ++i < manifest.files.size() ? ",\n" : "\n";
    }
    put_indent(out, 1);
    out += "}";
  }
  out += "\n}";
  return out;
}

std::optional<Manifest> read_manifest(std::string_view text) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto version = j.find("version");
  auto env = j.find("env");
  auto files = j.find("files");
  if (version == j.end() || env == j.end() || files == j.end()) return std::nullopt;
  if (!version->is_string() || !env->is_object() || !files->is_object()) return std::nullopt;
  Manifest m;
  m.version = version->get<std::string>();
  for (const auto& [k, v] : env->items())
    m.env.insert_or_assign(k, v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  for (const auto& [k, v] : files->items()) {
    if (!v.is_object()) return std::nullopt;
    Manifest::Entry entry;
    for (const auto& [ek, ev] : v.items()) {
      if (!ev.is_string()) return std::nullopt;
      entry.insert_or_assign(ek, ev.get<std::string>());
    }
    m.files.insert_or_assign(k, std::move(entry));
  }
  return m;
}

TaskResult<void> check_output_name(std::string_view name, std::string_view what) {
  auto refuse = [&](std::string_view why) {
    return std::unexpected(TaskError::message(fmt::format("{} `{}` {}", what, name, why)));
  };
  if (name.empty()) return refuse("is empty");
  if (name.starts_with('/')) return refuse("is absolute: outputs are written inside the output directory");
  size_t i = 0;
  std::string_view last;
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string_view::npos) j = name.size();
    last = name.substr(i, j - i);
    if (last == "..")
      return refuse("climbs out of its directory with \"..\": outputs are written inside the output directory");
    i = j + 1;
  }
  if (last.empty() || last == ".") return refuse("names a directory, not a file");
  if (last == kManifestName) return refuse("is the manifest's name: the manifest would overwrite it");
  return {};
}

namespace {

// Compiles that write into one directory read its manifest, add their files and write it back:
// two at once would each write back what they read, and the entries of one would be lost. So
// the manifest is read and written under a lock: threads of this process wait on one of a few
// mutexes, picked by the manifest's path; other processes and other spellings of the path, on
// a lock of the directory (where the directory exists and its file system has such locks).
class ManifestLock {
 public:
  ManifestLock(const std::string& manifest_path, const std::string& dir) : held_(stripe(manifest_path)) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~ManifestLock() {
    if (fd_ >= 0) ::close(fd_);  // which lets the directory's lock go
  }
  ManifestLock(const ManifestLock&) = delete;
  ManifestLock& operator=(const ManifestLock&) = delete;

 private:
  static std::mutex& stripe(const std::string& path) {
    static std::mutex stripes[16];
    return stripes[std::hash<std::string>{}(path) % std::size(stripes)];
  }
  std::lock_guard<std::mutex> held_;
  int fd_ = -1;
};

class ManifestSession {
 public:
  ManifestSession(std::optional<Manifest> manifest, std::string dir)
      : manifest_(std::move(manifest)), dir_(std::move(dir)) {}

  std::string key_of(const std::string& path) const { return utils::relative_path_between(dir_, path); }

  // Whether the manifest remembers `key` with `digest`.
  bool remembered(const std::string& key, const std::string& digest) const {
    if (!manifest_) return false;
    auto it = manifest_->files.find(key);
    if (it == manifest_->files.end() || it->second.empty()) return false;
    auto md5 = it->second.find("md5");
    return md5 != it->second.end() && md5->second == digest;
  }

  void remember(const std::string& key, const std::string& digest, const std::string& class_name) {
    if (!manifest_) return;
    Manifest::Entry entry;
    entry.insert_or_assign("md5", digest);
    entry.insert_or_assign("class", class_name);
    manifest_->files.insert_or_assign(key, std::move(entry));
  }

  const std::optional<Manifest>& manifest() const { return manifest_; }

 private:
  std::optional<Manifest> manifest_;
  std::string dir_;
};

std::string chunk_map_path(const std::string& code_path, const std::string& map_path, const std::string& chunk) {
  std::string p = replace_file_name(map_path, chunk);
  std::string code_ext = fs::path(code_path).extension().string();
  std::string map_ext = fs::path(map_path).extension().string();
  if (code_ext.empty() || map_ext.empty()) return p + ".map";
  // ".kt" and ".map" give "kt.map".
  return with_extension(p, code_ext.substr(1) + map_ext);
}

}  // namespace

TaskResult<FileOutput> update_manifest(const ManifestWrite& w) {
  const CodeOutput& out = *w.output;
  // Every name is checked before the first write, so a refused name leaves the disk untouched.
  for (const auto& chunk : out.chunks)
    if (auto r = check_output_name(chunk.file_name, "chunk name"); !r) return std::unexpected(r.error());

  std::string dir = parent_of(w.code_path).string();

  std::optional<Manifest> manifest;
  std::string manifest_path = (fs::path(dir) / kManifestName).string();
  bool use_manifest = w.split && !w.disable_split_manifest;
  std::optional<ManifestLock> lock;
  if (use_manifest) {
    lock.emplace(manifest_path, dir);
    Manifest fresh = manifest_env(w.compiler_version, w.vapor);
    std::error_code ec;
    if (!fs::exists(manifest_path, ec)) {
      manifest = std::move(fresh);
    } else {
      int fd = ::open(manifest_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (fd < 0) return std::unexpected(os_error(manifest_path, errno));
      ::close(fd);
      auto text = read_existing(manifest_path);
      auto read = text ? read_manifest(*text) : std::nullopt;
      bool same_env = read && read->version == fresh.version && read->env.size() == fresh.env.size();
      if (same_env) {
        for (const auto& [k, v] : fresh.env) {
          auto it = read->env.find(k);
          if (it == read->env.end() || it->second != v) same_env = false;
        }
      }
      // A manifest of another shape or of another compiler version or vapor setting forgets
      // every remembered file.
      manifest = same_env ? std::move(*read) : std::move(fresh);
    }
  }
  ManifestSession session(std::move(manifest), dir);

  // The code and its map are written as printed; only a banner or a footer makes a copy of them.
  std::string framed;
  std::string_view main_text = out.code;
  if (w.banner || w.footer) {
    if (w.banner) framed += *w.banner + "\n";
    framed += out.code;
    if (w.footer) framed += "\n" + *w.footer;
    main_text = framed;
  }
  // The banner's lines push the code down, and its map with it.
  std::optional<std::string> shifted_map;
  const std::string* main_map = out.map ? &*out.map : nullptr;
  if (w.banner && main_map) {
    shifted_map = *main_map;
    shift_source_map_lines(*shifted_map, static_cast<size_t>(std::ranges::count(*w.banner, '\n')) + 1);
    main_map = &*shifted_map;
  }

  FileOutput result;
  result.filename = w.output_name;
  PendingWrites writes;

  // The main file, its map and its declaration.
  {
    std::string key = session.key_of(w.code_path);
    std::string decl_path;
    if (out.declaration)
      decl_path = (fs::path(dir) / (fs::path(w.code_path).stem().string() + ".d.zek")).string();
    bool unchanged = session.remembered(key, out.hash) && on_disk_equals(w.code_path, main_text) &&
                     (!w.map_path || !main_map || on_disk_equals(*w.map_path, *main_map)) &&
                     (!out.declaration || on_disk_equals(decl_path, *out.declaration));
    if (!unchanged) {
      session.remember(key, out.hash, "");
      writes.add(w.code_path, main_text);
      result.changed.push_back(key);
      if (w.map_path && main_map) writes.add(*w.map_path, *main_map);
      if (out.declaration) writes.add(decl_path, *out.declaration);
    }
  }

  for (const auto& chunk : out.chunks) {
    result.chunks.push_back(chunk.file_name);
    std::string path = replace_file_name(w.code_path, chunk.file_name);
    std::string key = session.key_of(path);
    std::optional<std::string> map_path;
    if (w.map_path) map_path = chunk_map_path(w.code_path, *w.map_path, chunk.file_name);
    const CodeOutput& c = chunk.output;
    bool unchanged = session.remembered(key, c.hash) && on_disk_equals(path, c.code) &&
                     (!map_path || !c.map || on_disk_equals(*map_path, *c.map));
    if (unchanged) continue;
    session.remember(key, c.hash, chunk.class_name);
    writes.add(path, c.code);
    result.changed.push_back(key);
    if (map_path && c.map) writes.add(*map_path, *c.map);
  }

  std::string manifest_text;
  if (session.manifest() && !writes.empty()) {
    manifest_text = manifest_json(*session.manifest());
    writes.add(manifest_path, manifest_text);
  }
  if (auto r = writes.commit(); !r) return std::unexpected(r.error());

  result.deps = out.deps;
  result.inject_apis = out.inject_apis;
  result.scoped_slots = out.scoped_slots;
  result.custom_elements = out.custom_elements;
  result.exports = out.exports;
  return result;
}

}  // namespace zek::driver
