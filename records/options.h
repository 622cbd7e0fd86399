#pragma once
// The option records of the module's functions, read from the JSON options buffer.
//
// Every record is a plain value (copying it is a deep copy). Members start at their defaults,
// so a key that is absent from the JSON simply leaves its member alone. The collections that
// hold names are insertion-ordered so that whatever later reaches output does so in the same
// order on every run.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/atom.h"
#include "records/json_reader.h"
#include "records/record_collections.h"

namespace zek::records {

using AtomList = std::vector<Atom>;
using AtomListList = std::vector<AtomList>;
using AtomSet = RecordSet<Atom>;
using AtomMap = RecordMap<Atom, Atom>;
using AtomListMap = RecordMap<Atom, AtomList>;
using AtomListListMap = RecordMap<Atom, AtomListList>;

struct KivCloudObjectInfo {
  Atom name;
  AtomList method_list;
};

struct KivModulesArtifacts {
  Atom name;
  Atom package;
  AtomList scoped_slots;
  Atom declaration;
};

struct TreeshakeOptions {
  std::optional<AtomList> manual_pure_functions;
  bool no_side_effects = false;
};

struct KivAppXOptions {
  std::string kvue_out_dir;
};

struct TransformOptions {
  bool param_default_value = false;
  bool constructor_invocation = false;
  std::string kiv_ext_api_default_namespace;
  AtomListMap kiv_ext_api_namespaces;
  AtomListMap kiv_ext_api_default_parameters;
  std::optional<Atom> kiv_ext_api_provider_name;
  std::optional<Atom> kiv_ext_api_provider_service;
  std::optional<AtomListList> kiv_ext_api_providers;
  bool kvue_class_name_only_basename = false;
  std::optional<std::string> kvue_class_name_prefix;
  std::optional<std::string> kvue_gen_default_as;
  bool disable_reactive_object = false;
  bool obj_to_map = false;
  AtomSet reactive_objects;
  bool reactive_all = false;
  std::string kiv_cloud_default_namespace;
  std::vector<KivCloudObjectInfo> kiv_cloud_object_info;
  AtomListListMap auto_imports;
  AtomListListMap auto_import_externals;
  std::vector<KivModulesArtifacts> kiv_modules_artifacts;
  bool enable_zek_number = false;
  bool enable_narrow_type = false;
  bool enable_inline_reified = false;
  bool enable_swift_zek_array = false;
  bool enable_swift_zek_map = false;
};

// The environment names of the global-inlining pass: a set of names (from a JSON array) or
// name-to-value pairs (from a JSON object).
struct GlobalInliningPassEnvs {
  using List = RecordSet<std::string>;
  std::variant<List, AtomMap> value;

  bool is_list() const { return value.index() == 0; }
  const List& list() const { return std::get<0>(value); }
  const AtomMap& map() const { return std::get<1>(value); }
};

// The list form holding "NODE_ENV" and "VRX_ENV".
GlobalInliningPassEnvs default_global_pass_envs();

struct GlobalPassOption {
  AtomMap vars;
  GlobalInliningPassEnvs envs = default_global_pass_envs();
  AtomMap typeofs;
};

struct ParseOptions {
  bool comments = false;
  std::optional<std::string> filename;
  bool allow_import_without_specifiers = false;
  bool no_getter_or_setter_prop = false;
  bool no_color = false;
  bool tsx = false;
  bool no_early_errors = false;
  bool allow_complex_union_type = false;
  bool allow_ts_lit_type = false;
  std::optional<std::string> error_format;
};

struct InputBaseOptions {
  bool comments = false;
  std::string root;
  std::string filename;
  std::optional<std::string> file_content;
  std::optional<std::string> file_append_content;
  std::optional<std::string> plugin_id;
  AtomMap paths;
  AtomList externals;
  AtomList kiv_modules;
  std::optional<Atom> kiv_modules_prefix;
  std::optional<GlobalPassOption> globals;
  std::optional<ParseOptions> parse_options;
  std::optional<std::vector<std::string>> kiv_x_pages;
};

struct OutputBaseOptions {
  std::string out_dir;
  std::optional<std::string> out_filename;
  std::string package;
  std::vector<std::string> imports;
  std::string source_map;
  bool inline_sources_content = false;
  std::string extname;
  bool is_public = false;  // JSON key "public"
  bool log_filename = false;
  bool no_color = false;
  bool is_app = false;
  bool is_x = false;
  bool is_single_thread = false;
  bool is_plugin = false;
  bool is_module = false;
  bool is_ext_api = false;
  bool is_pure_swift = false;
  bool is_dom2 = false;
  bool is_js_driven = false;
  TransformOptions transform;
  bool split = false;
  bool split_class = false;
  bool disable_open_by_default = false;
  bool disable_split_manifest = false;
  std::optional<KivAppXOptions> kiv_app_x;
  bool remove_imports = false;
  std::optional<AtomSet> drop_imports;
  std::optional<TreeshakeOptions> treeshake;
  std::optional<Atom> wrapper_function_name;
  std::optional<AtomListList> wrapper_function_args;
  std::optional<std::string> banner;
  std::optional<std::string> footer;
  bool return_export_ident = false;
  bool force_preprocess = false;
  std::optional<std::string> error_format;
};

// The members shared by the four target records.
struct TargetOptions {
  std::string mode;
  std::string qvd_version;
  bool vapor = false;
  InputBaseOptions input;
  OutputBaseOptions output;
};

struct KotlinOptions : TargetOptions {};
struct SwiftOptions : TargetOptions {};
struct ArkTSOptions : TargetOptions {};
struct CppOptions : TargetOptions {};

struct CppCodeOptions {
  std::string code;
  bool treeshake = false;
};

// Readers of a whole options text: the record, surrounded by nothing but JSON whitespace.
ReadResult<KotlinOptions> read_kotlin_options(std::string_view text);
ReadResult<SwiftOptions> read_swift_options(std::string_view text);
ReadResult<ArkTSOptions> read_arkts_options(std::string_view text);
ReadResult<CppOptions> read_cpp_options(std::string_view text);
ReadResult<CppCodeOptions> read_cpp_code_options(std::string_view text);
ReadResult<ParseOptions> read_parse_options(std::string_view text);

// Readers of one value at the reader's position, for records nested in others and for tests.
ReadStatus read_value(JsonReader& r, InputBaseOptions& out);
ReadStatus read_value(JsonReader& r, OutputBaseOptions& out);
ReadStatus read_value(JsonReader& r, TransformOptions& out);
ReadStatus read_value(JsonReader& r, ParseOptions& out);
ReadStatus read_value(JsonReader& r, TreeshakeOptions& out);
ReadStatus read_value(JsonReader& r, KivAppXOptions& out);
ReadStatus read_value(JsonReader& r, KivCloudObjectInfo& out);
ReadStatus read_value(JsonReader& r, KivModulesArtifacts& out);
ReadStatus read_value(JsonReader& r, GlobalPassOption& out);
ReadStatus read_value(JsonReader& r, GlobalInliningPassEnvs& out);
ReadStatus read_value(JsonReader& r, KotlinOptions& out);
ReadStatus read_value(JsonReader& r, SwiftOptions& out);
ReadStatus read_value(JsonReader& r, ArkTSOptions& out);
ReadStatus read_value(JsonReader& r, CppOptions& out);
ReadStatus read_value(JsonReader& r, CppCodeOptions& out);

// Reads one whole text as T with read_value, then requires the end of the text.
template <class T>
ReadResult<T> read_whole(std::string_view text) {
  JsonReader r(text);
  T out{};
  if (auto st = read_value(r, out); !st) return std::unexpected(r.fix(std::move(st.error())));
  if (auto st = r.end(); !st) return std::unexpected(st.error());
  return out;
}

// The plug-in of a bundle call is one of the modules it bundles: "pluginId" joins the end of
// "kivModules" unless it is already listed.
void add_plugin_module(InputBaseOptions& input);

// The options text of a Buffer: UTF-8 with every invalid sequence replaced by U+FFFD.
std::string decode_options_text(std::string_view bytes);
// The length of the longest start of `bytes` that is valid UTF-8: all of them for a valid
// text, which decode_options_text gives back unchanged (so it can be read where it is).
size_t utf8_valid_prefix(std::string_view bytes);

}  // namespace zek::records
