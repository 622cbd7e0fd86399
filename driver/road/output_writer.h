#pragma once
// Writing a compile's output: the code file (with banner and footer), its source map and
// declaration file, one code file (and map) per chunk, and the manifest ".manifest.json" beside
// the code file that remembers each written file's digest, so that a later compile into the
// same directory rewrites only what changed.
//
// A file is skipped only when the manifest remembers its digest and what is on disk is exactly
// what would be written (for the main file also its map and declaration): a deleted or altered
// output, a changed banner or footer, or a newly asked-for map or declaration is written.
// Files are written through temporary files that are renamed into place only once every file
// of the output is written, so a failed write never leaves a half-written output: not a part
// of a file, nor a code file without the map of the same compile.
#include <optional>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

// The manifest record. "files" maps a file's path relative to the manifest's directory to
// its entry ({"md5": digest, "class": chunk class name}).
struct Manifest {
  using Entry = tsl::ordered_map<std::string, std::string>;
  std::string version = "1";
  // "vapor" (boolean) and "compiler_version" (text) of the call that wrote it, each as its
  // compact JSON text (the canonical form, so equal values have equal texts).
  tsl::ordered_map<std::string, std::string> env;
  tsl::ordered_map<std::string, Entry> files;
};

Manifest manifest_env(std::string_view compiler_version, bool vapor);
// The manifest's JSON text: two-blank indentation, no line feed after the last brace.
std::string manifest_json(const Manifest& manifest);
// Nothing when the text is not a manifest (any syntax or shape error).
std::optional<Manifest> read_manifest(std::string_view text);

// The manifest's file name, in the directory of the code file.
inline constexpr std::string_view kManifestName = ".manifest.json";

// An output name (outFilename, a chunk name, or a derived relative name) is written below the
// output directory: absolute names, names climbing with "..", empty names, names whose last
// part names no file ("", "." or a trailing "/") and the manifest's name are refused.
// `what` names the option in the error.
records::TaskResult<void> check_output_name(std::string_view name, std::string_view what);

struct ManifestWrite {
  std::string output_name;                // reported as `filename`
  const records::CodeOutput* output;      // what the compile produced
  std::string code_path;                  // where the code goes
  std::optional<std::string> map_path;    // where its source map goes, when maps are asked for
  bool split = false;
  bool disable_split_manifest = false;
  std::string compiler_version;
  bool vapor = false;
  std::optional<std::string> banner;
  std::optional<std::string> footer;
};

// Writes the files and the manifest; returns the file result. Chunk names are checked before
// anything is written.
records::TaskResult<records::FileOutput> update_manifest(const ManifestWrite& w);

}  // namespace zek::driver
