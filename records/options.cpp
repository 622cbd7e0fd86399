/*
 * Turns options JSON into the plain option records by pulling tokens from a JsonReader, with one
 * read_value overload per type. Scalar, optional, list, set and map readers form the base. Above
 * them each record supplies a static table of keys and reader functions to read_record, which
 * matches keys, calls the table's readers and so recurses into nested records. Errors travel up as
 * ReadStatus: the innermost failure stops each loop, and the container's close call positions it
 * if it has no position yet. Two further helpers work apart from the parser: one completes the
 * module list, the others check and repair UTF-8 before the text is read.
 */
#include "records/options.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "common/utf8.h"

namespace zek::records {

// ---- value kinds ---------------------------------------------------------------------------

ReadStatus read_value(JsonReader& r, bool& out) {
  // The value is copied into out only after a successful read, so a failed read leaves the member
  // as it was. The string and Atom readers below do the same.
  auto v = r.read_bool();
  if (!v) return std::unexpected(v.error());
  out = *v;
  return {};
}

ReadStatus read_value(JsonReader& r, std::string& out) {
  auto v = r.read_string();
  if (!v) return std::unexpected(v.error());
  out = std::move(*v);
  return {};
}

// Passes its own expectation text, so a null here reports "invalid type: null, expected an Atom"
// where a std::string member would report "expected a string".
ReadStatus read_value(JsonReader& r, Atom& out) {
  auto v = r.read_string("an Atom");
  if (!v) return std::unexpected(v.error());
  out = Atom(*v);
  return {};
}

// null gives absent; anything else is read as T.
template <class T>
ReadStatus read_value(JsonReader& r, std::optional<T>& out) {
  // The null test has to come first, because the reader for T would reject null. If the value is
  // not null, nothing of it has been consumed and T can be read from its start.
  auto is_null = r.read_null();
  if (!is_null) return std::unexpected(is_null.error());
  if (*is_null) {
    out.reset();
    return {};
  }
  // Reads into a fresh T, not into what out may already hold, so keys missing from the JSON take
  // T's defaults. For example "globals": {} gives a present GlobalPassOption whose envs is the
  // default list. The inner call finds overloads declared further down through argument-dependent
  // lookup on JsonReader's namespace.
  T value{};
  if (auto st = read_value(r, value); !st) return st;
  out = std::move(value);
  return {};
}

// Calls `element` once per array element, positioned at the element.
template <class F>
ReadStatus read_seq(JsonReader& r, F&& element) {
  // A failed open returns at once, since there is no container to close. After a successful open,
  // every way out of the loop leads to close_seq.
  if (auto st = r.open_seq("a sequence"); !st) return st;
  ReadStatus inner;
  bool first = true;
  while (true) {
    auto more = r.has_next_element(first);
    if (!more) {
      inner = std::unexpected(more.error());
      break;
    }
    if (!*more) break;
    inner = element();
    if (!inner) break;
  }
  // Runs after success and after failure alike. On failure, inner carries the first error, and
  // close_seq returns it with a position, which matters for errors made by custom_error.
  return r.close_seq(std::move(inner));
}

// Replaces the previous contents instead of adding to them. Each element starts from a new T{}, so
// a record element cannot inherit members from the one before it. If an element fails, out keeps
// the elements read so far, so callers must not use it after an error.
template <class T>
ReadStatus read_value(JsonReader& r, std::vector<T>& out) {
  out.clear();
  return read_seq(r, [&]() -> ReadStatus {
    T item{};
    if (auto st = read_value(r, item); !st) return st;
    out.push_back(std::move(item));
    return {};
  });
}

// Same scheme as the vector reader, but elements go through insert, so the collection's own rule
// decides about repeats.
template <class T>
ReadStatus read_value(JsonReader& r, RecordSet<T>& out) {
  out.clear();
  return read_seq(r, [&]() -> ReadStatus {
    T item{};
    if (auto st = read_value(r, item); !st) return st;
    out.insert(std::move(item));
    return {};
  });
}

// Objects keyed by names; a key given twice keeps the later value.
template <class V>
ReadStatus read_value(JsonReader& r, RecordMap<Atom, V>& out) {
  out.clear();
  if (auto st = r.open_map("a map"); !st) return st;
  ReadStatus inner;
  bool first = true;
  std::string key;
  while (true) {
    auto more = r.has_next_key(first);
    if (!more) {
      inner = std::unexpected(more.error());
      break;
    }
    if (!*more) break;
    // read_key takes the colon too, so the reader stands at the value when read_value is called.
    // Records use read_key_only instead, because they judge the key first.
    if (inner = r.read_key(key); !inner) break;
    V value{};
    if (inner = read_value(r, value); !inner) break;
    // Reached only once the value has been read in full, so a key whose value fails is never
    // stored. For {"a":"x","a":"y"} the entry for a ends as y, whereas a record rejects a repeated
    // key.
    out.insert_or_assign(Atom(key), std::move(value));
  }
  return r.close_map(std::move(inner));
}

// ---- records -------------------------------------------------------------------------------

namespace {

// One row of a record's table. The reader is a plain function pointer, so tables can be constexpr
// and hold no state. Row order matters: it gives the element positions in the array form, and
// required rows must come first there because only their number is compared.
template <class R>
struct FieldSpec {
  std::string_view key;
  ReadStatus (*read)(JsonReader&, R&);
  bool required = false;
};

// What read_record does with a key that is not in the table: drop its value, or fail with a list
// of the known keys.
enum class UnknownKeys { Skip, Reject };

// Reads a record from either an object, matched by key, or an array, matched by position in the
// table. Members are written straight into out, so after an error out may be partly filled.
// Members not mentioned keep the values they had on entry.
template <class R, size_t N>
ReadStatus read_record(JsonReader& r, R& out, std::string_view expected,
                       const std::array<FieldSpec<R>, N>& fields,
                       UnknownKeys unknown = UnknownKeys::Skip) {
  // The seen bits below are a bitset of 64, one per table row, so a longer table would index past
  // it.
  static_assert(N <= 64);
  int c = r.peek_ws();
  if (c < 0) return std::unexpected(r.peek_error("EOF while parsing a value"));
  if (c == '[') {
    if (auto st = r.open_seq(expected); !st) return st;
    ReadStatus inner;
    bool first = true;
    for (size_t i = 0; i < N; ++i) {
      auto more = r.has_next_element(first);
      if (!more) {
        inner = std::unexpected(more.error());
        break;
      }
      if (!*more) {
        // The array ended early. That is accepted once all required rows are filled; the rest keep
        // their defaults. With KivCloudObjectInfo, ["a"] stops at i = 1 with 2 required and gives
        // "invalid length 1, expected struct KivCloudObjectInfo with 2 elements".
        size_t required = 0;
        for (auto& f : fields) required += f.required ? 1 : 0;
        if (i < required) {
          inner = custom_error(fmt::format("invalid length {}, expected {} with {} elements", i,
                                           expected, required));
        }
        break;
      }
      if (inner = fields[i].read(r, out); !inner) break;
    }
    // After N elements the loop ends without asking for another, so it is close_seq that must find
    // the closing bracket.
    return r.close_seq(std::move(inner));
  }
  if (c != '{') return std::unexpected(r.invalid_type(expected));
  if (auto st = r.open_map(expected); !st) return st;
  ReadStatus inner;
  std::bitset<64> seen;
  bool first = true;
  std::string key;
  while (true) {
    auto more = r.has_next_key(first);
    if (!more) {
      inner = std::unexpected(more.error());
      break;
    }
    if (!*more) break;
    // Reads the key without its colon, so an unknown or duplicate key is reported even when the
    // colon after it is missing.
    if (inner = r.read_key_only(key); !inner) break;
    // N is not a valid row, so it stands for "no such key" after the linear search.
    size_t index = N;
    for (size_t i = 0; i < N; ++i) {
      if (fields[i].key == key) {
        index = i;
        break;
      }
    }
    if (index == N) {
      if (unknown == UnknownKeys::Reject) {
        std::string list;
        for (auto& f : fields) list += fmt::format("{}`{}`", list.empty() ? "" : ", ", f.key);
        inner = custom_error(fmt::format("unknown field `{}`, expected one of {}", key, list));
        break;
      }
      // The skipped value is still parsed, so malformed JSON under an unknown key fails the whole
      // read. Unknown keys are not entered in seen and may therefore repeat.
      if (inner = r.read_colon(); !inner) break;
      if (inner = r.skip_value(); !inner) break;
      continue;
    }
    if (seen[index]) {
      inner = custom_error(fmt::format("duplicate field `{}`", key));
      break;
    }
    seen.set(index);
    if (inner = r.read_colon(); !inner) break;
    if (inner = fields[index].read(r, out); !inner) break;
  }
  // Checked only when the loop ended cleanly, so a missing field never hides an earlier error. The
  // first missing row in table order is the one reported.
  if (inner) {
    for (size_t i = 0; i < N; ++i) {
      if (fields[i].required && !seen[i]) {
        inner = custom_error(fmt::format("missing field `{}`", fields[i].key));
        break;
      }
    }
  }
  return r.close_map(std::move(inner));
}

}  // namespace

// Makes a table row for an optional key. The lambda captures nothing, so it converts to the
// function pointer in FieldSpec, and the type of the member selects the read_value overload.
// Changing a member's type in the header therefore changes the JSON accepted for it.
#define ZEK_FIELD(R, key, member) \
  FieldSpec<R> { key, [](JsonReader& r, R& o) { return read_value(r, o.member); } }
// The same row with required set: leaving the key out of an object is an error.
#define ZEK_REQUIRED(R, key, member) \
  FieldSpec<R> { key, [](JsonReader& r, R& o) { return read_value(r, o.member); }, true }

// Both keys must be given: {"name":"a"} fails with "missing field `methodList`".
ReadStatus read_value(JsonReader& r, KivCloudObjectInfo& out) {
  using R = KivCloudObjectInfo;
  static constexpr std::array fields{
      ZEK_REQUIRED(R, "name", name),
      ZEK_REQUIRED(R, "methodList", method_list),
  };
  return read_record(r, out, "struct KivCloudObjectInfo", fields);
}

ReadStatus read_value(JsonReader& r, KivModulesArtifacts& out) {
  using R = KivModulesArtifacts;
  static constexpr std::array fields{
      ZEK_FIELD(R, "name", name),
      ZEK_FIELD(R, "package", package),
      ZEK_FIELD(R, "scopedSlots", scoped_slots),
      ZEK_FIELD(R, "declaration", declaration),
  };
  return read_record(r, out, "struct KivModulesArtifacts", fields);
}

// An absent or null "manualPureFunctions" leaves the optional without a value, while [] gives a
// present, empty list.
ReadStatus read_value(JsonReader& r, TreeshakeOptions& out) {
  using R = TreeshakeOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "manualPureFunctions", manual_pure_functions),
      ZEK_FIELD(R, "noSideEffects", no_side_effects),
  };
  return read_record(r, out, "struct TreeshakeOptions", fields);
}

ReadStatus read_value(JsonReader& r, KivAppXOptions& out) {
  using R = KivAppXOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "kvueOutDir", kvue_out_dir),
  };
  return read_record(r, out, "struct KivAppXOptions", fields);
}

// Collection members are read by nesting the templates above. "autoImports" uses the map reader,
// then the vector reader twice, so {"m":[["a","b"]]} gives m one inner list of two atoms.
ReadStatus read_value(JsonReader& r, TransformOptions& out) {
  using R = TransformOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "paramDefaultValue", param_default_value),
      ZEK_FIELD(R, "constructorInvocation", constructor_invocation),
      ZEK_FIELD(R, "kivExtApiDefaultNamespace", kiv_ext_api_default_namespace),
      ZEK_FIELD(R, "kivExtApiNamespaces", kiv_ext_api_namespaces),
      ZEK_FIELD(R, "kivExtApiDefaultParameters", kiv_ext_api_default_parameters),
      ZEK_FIELD(R, "kivExtApiProviderName", kiv_ext_api_provider_name),
      ZEK_FIELD(R, "kivExtApiProviderService", kiv_ext_api_provider_service),
      ZEK_FIELD(R, "kivExtApiProviders", kiv_ext_api_providers),
      ZEK_FIELD(R, "kvueClassNameOnlyBasename", kvue_class_name_only_basename),
      ZEK_FIELD(R, "kvueClassNamePrefix", kvue_class_name_prefix),
      ZEK_FIELD(R, "kvueGenDefaultAs", kvue_gen_default_as),
      ZEK_FIELD(R, "disableReactiveObject", disable_reactive_object),
      ZEK_FIELD(R, "objToMap", obj_to_map),
      ZEK_FIELD(R, "reactiveObjects", reactive_objects),
      ZEK_FIELD(R, "reactiveAll", reactive_all),
      ZEK_FIELD(R, "kivCloudDefaultNamespace", kiv_cloud_default_namespace),
      ZEK_FIELD(R, "kivCloudObjectInfo", kiv_cloud_object_info),
      ZEK_FIELD(R, "autoImports", auto_imports),
      ZEK_FIELD(R, "autoImportExternals", auto_import_externals),
      ZEK_FIELD(R, "kivModulesArtifacts", kiv_modules_artifacts),
      ZEK_FIELD(R, "enableZekNumber", enable_zek_number),
      ZEK_FIELD(R, "enableNarrowType", enable_narrow_type),
      ZEK_FIELD(R, "enableInlineReified", enable_inline_reified),
      ZEK_FIELD(R, "enableSwiftZekArray", enable_swift_zek_array),
      ZEK_FIELD(R, "enableSwiftZekMap", enable_swift_zek_map),
  };
  return read_record(r, out, "struct TransformOptions", fields);
}

// The names must be set explicitly, because a default-constructed variant would hold an empty
// list. An "envs" value in the JSON replaces this list and does not add to it.
GlobalInliningPassEnvs default_global_pass_envs() {
  GlobalInliningPassEnvs envs;
  envs.value = GlobalInliningPassEnvs::List{"NODE_ENV", "VRX_ENV"};
  return envs;
}

// The form is told by the value's shape alone: an array of strings or an object of strings.
// Any other well-formed value matches neither form.
ReadStatus read_value(JsonReader& r, GlobalInliningPassEnvs& out) {
  static constexpr std::string_view kNoMatch =
      "data did not match any variant of untagged enum GlobalInliningPassEnvs";
  int c = r.peek_ws();
  if (c < 0) return std::unexpected(r.peek_error("EOF while parsing a value"));
  // Cleared by the first value that is not a string, after which reading goes on to the end of the
  // container. This way a syntax error further on takes precedence over the no-match error, and
  // the reader ends up past the whole value.
  bool matches = true;
  if (c == '[') {
    GlobalInliningPassEnvs::List list;
    if (auto st = r.open_seq("a sequence"); !st) return st;
    ReadStatus inner;
    bool first = true;
    while (true) {
      auto more = r.has_next_element(first);
      if (!more) {
        inner = std::unexpected(more.error());
        break;
      }
      if (!*more) break;
      if (r.peek_ws() == '"') {
        auto s = r.read_string();
        if (!s) {
          inner = std::unexpected(s.error());
          break;
        }
        list.insert(std::move(*s));
      } else {
        matches = false;
        // For ["A", 1] the 1 is skipped here, the list closes normally, and only then does the
        // no-match error follow.
        if (inner = r.skip_value(); !inner) break;
      }
    }
    if (auto st = r.close_seq(std::move(inner)); !st) return st;
    // This error has no position yet; the close call of the enclosing record supplies it. The
    // result is stored in out only after this test, so a mismatch leaves the previous value in
    // place.
    if (!matches) return custom_error(std::string(kNoMatch));
    out.value = std::move(list);
    return {};
  }
  if (c == '{') {
    AtomMap map;
    if (auto st = r.open_map("a map"); !st) return st;
    ReadStatus inner;
    bool first = true;
    std::string key;
    while (true) {
      auto more = r.has_next_key(first);
      if (!more) {
        inner = std::unexpected(more.error());
        break;
      }
      if (!*more) break;
      if (inner = r.read_key(key); !inner) break;
      if (r.peek_ws() == '"') {
        auto s = r.read_string();
        if (!s) {
          inner = std::unexpected(s.error());
          break;
        }
        map.insert_or_assign(Atom(key), Atom(*s));
      } else {
        matches = false;
        if (inner = r.skip_value(); !inner) break;
      }
    }
    if (auto st = r.close_map(std::move(inner)); !st) return st;
    if (!matches) return custom_error(std::string(kNoMatch));
    out.value = std::move(map);
    return {};
  }
  // Numbers, booleans and null end here. The value is parsed first so that malformed text gives
  // its own syntax error instead of the no-match one.
  if (auto st = r.skip_value(); !st) return st;
  return custom_error(std::string(kNoMatch));
}

// The one record that rejects unknown keys: "env" fails with "unknown field `env`, expected one of
// `vars`, `envs`, `typeofs`" instead of being ignored.
ReadStatus read_value(JsonReader& r, GlobalPassOption& out) {
  using R = GlobalPassOption;
  static constexpr std::array fields{
      ZEK_FIELD(R, "vars", vars),
      ZEK_FIELD(R, "envs", envs),
      ZEK_FIELD(R, "typeofs", typeofs),
  };
  return read_record(r, out, "struct GlobalPassOption", fields, UnknownKeys::Reject);
}

ReadStatus read_value(JsonReader& r, ParseOptions& out) {
  using R = ParseOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "comments", comments),
      ZEK_FIELD(R, "filename", filename),
      ZEK_FIELD(R, "allowImportWithoutSpecifiers", allow_import_without_specifiers),
      ZEK_FIELD(R, "noGetterOrSetterProp", no_getter_or_setter_prop),
      ZEK_FIELD(R, "noColor", no_color),
      ZEK_FIELD(R, "tsx", tsx),
      ZEK_FIELD(R, "noEarlyErrors", no_early_errors),
      ZEK_FIELD(R, "allowComplexUnionType", allow_complex_union_type),
      ZEK_FIELD(R, "allowTsLitType", allow_ts_lit_type),
      ZEK_FIELD(R, "errorFormat", error_format),
  };
  return read_record(r, out, "struct ParseOptions", fields);
}

// Null is accepted only for the std::optional members: "fileContent": null means absent, but
// "root": null is an invalid-type error.
ReadStatus read_value(JsonReader& r, InputBaseOptions& out) {
  using R = InputBaseOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "comments", comments),
      ZEK_FIELD(R, "root", root),
      ZEK_FIELD(R, "filename", filename),
      ZEK_FIELD(R, "fileContent", file_content),
      ZEK_FIELD(R, "fileAppendContent", file_append_content),
      ZEK_FIELD(R, "pluginId", plugin_id),
      ZEK_FIELD(R, "paths", paths),
      ZEK_FIELD(R, "externals", externals),
      ZEK_FIELD(R, "kivModules", kiv_modules),
      ZEK_FIELD(R, "kivModulesPrefix", kiv_modules_prefix),
      ZEK_FIELD(R, "globals", globals),
      ZEK_FIELD(R, "parseOptions", parse_options),
      ZEK_FIELD(R, "kivXPages", kiv_x_pages),
  };
  return read_record(r, out, "struct InputBaseOptions", fields);
}

// The longest table, with 35 rows of the 64 allowed. "transform" is not optional, so it is read in
// place: {} keeps its defaults, while null fails with "expected struct TransformOptions".
ReadStatus read_value(JsonReader& r, OutputBaseOptions& out) {
  using R = OutputBaseOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "outDir", out_dir),
      ZEK_FIELD(R, "outFilename", out_filename),
      ZEK_FIELD(R, "package", package),
      ZEK_FIELD(R, "imports", imports),
      ZEK_FIELD(R, "sourceMap", source_map),
      ZEK_FIELD(R, "inlineSourcesContent", inline_sources_content),
      ZEK_FIELD(R, "extname", extname),
      ZEK_FIELD(R, "public", is_public),
      ZEK_FIELD(R, "logFilename", log_filename),
      ZEK_FIELD(R, "noColor", no_color),
      ZEK_FIELD(R, "isApp", is_app),
      ZEK_FIELD(R, "isX", is_x),
      ZEK_FIELD(R, "isSingleThread", is_single_thread),
      ZEK_FIELD(R, "isPlugin", is_plugin),
      ZEK_FIELD(R, "isModule", is_module),
      ZEK_FIELD(R, "isExtApi", is_ext_api),
      ZEK_FIELD(R, "isPureSwift", is_pure_swift),
      ZEK_FIELD(R, "isDom2", is_dom2),
      ZEK_FIELD(R, "isJsDriven", is_js_driven),
      ZEK_FIELD(R, "transform", transform),
      ZEK_FIELD(R, "split", split),
      ZEK_FIELD(R, "splitClass", split_class),
      ZEK_FIELD(R, "disableOpenByDefault", disable_open_by_default),
      ZEK_FIELD(R, "disableSplitManifest", disable_split_manifest),
      ZEK_FIELD(R, "kivAppX", kiv_app_x),
      ZEK_FIELD(R, "removeImports", remove_imports),
      ZEK_FIELD(R, "dropImports", drop_imports),
      ZEK_FIELD(R, "treeshake", treeshake),
      ZEK_FIELD(R, "wrapperFunctionName", wrapper_function_name),
      ZEK_FIELD(R, "wrapperFunctionArgs", wrapper_function_args),
      ZEK_FIELD(R, "banner", banner),
      ZEK_FIELD(R, "footer", footer),
      ZEK_FIELD(R, "returnExportIdent", return_export_ident),
      ZEK_FIELD(R, "forcePreprocess", force_preprocess),
      ZEK_FIELD(R, "errorFormat", error_format),
  };
  return read_record(r, out, "struct OutputBaseOptions", fields);
}

namespace {

// A template because each row's function takes the exact record type, so every target needs its
// own table even though the members all come from TargetOptions. Only the name in error messages
// differs between the callers.
template <class R>
ReadStatus read_target(JsonReader& r, R& out, std::string_view expected) {
  static constexpr std::array fields{
      ZEK_FIELD(R, "mode", mode),
      ZEK_FIELD(R, "qvdVersion", qvd_version),
      ZEK_FIELD(R, "vapor", vapor),
      ZEK_FIELD(R, "input", input),
      ZEK_FIELD(R, "output", output),
  };
  return read_record(r, out, expected, fields);
}

}  // namespace

ReadStatus read_value(JsonReader& r, KotlinOptions& out) { return read_target(r, out, "struct KotlinOptions"); }
ReadStatus read_value(JsonReader& r, SwiftOptions& out) { return read_target(r, out, "struct SwiftOptions"); }
ReadStatus read_value(JsonReader& r, ArkTSOptions& out) { return read_target(r, out, "struct ArkTSOptions"); }
ReadStatus read_value(JsonReader& r, CppOptions& out) { return read_target(r, out, "struct CppOptions"); }

// Here "treeshake" is a plain boolean. In OutputBaseOptions the same key takes a record, and true
// would be an invalid-type error.
ReadStatus read_value(JsonReader& r, CppCodeOptions& out) {
  using R = CppCodeOptions;
  static constexpr std::array fields{
      ZEK_FIELD(R, "code", code),
      ZEK_FIELD(R, "treeshake", treeshake),
  };
  return read_record(r, out, "struct CppCodeOptions", fields);
}

#undef ZEK_FIELD
#undef ZEK_REQUIRED

// None of these six records has a required key of its own, so both {} and [] read as a record of
// defaults. By position, [true] as ParseOptions sets only comments.
ReadResult<KotlinOptions> read_kotlin_options(std::string_view text) { return read_whole<KotlinOptions>(text); }
ReadResult<SwiftOptions> read_swift_options(std::string_view text) { return read_whole<SwiftOptions>(text); }
ReadResult<ArkTSOptions> read_arkts_options(std::string_view text) { return read_whole<ArkTSOptions>(text); }
ReadResult<CppOptions> read_cpp_options(std::string_view text) { return read_whole<CppOptions>(text); }
ReadResult<CppCodeOptions> read_cpp_code_options(std::string_view text) { return read_whole<CppCodeOptions>(text); }
ReadResult<ParseOptions> read_parse_options(std::string_view text) { return read_whole<ParseOptions>(text); }

void add_plugin_module(InputBaseOptions& input) {
  if (!input.plugin_id) return;
  Atom plugin(*input.plugin_id);
  // The scan makes a repeated call harmless: modules a, b with plug-in c become a, b, c, and a
  // second call finds c and changes nothing.
  for (const Atom& m : input.kiv_modules)
    if (m == plugin) return;
  input.kiv_modules.push_back(std::move(plugin));
}

size_t utf8_valid_prefix(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    // A run of ASCII bytes (most of any options text, source included): 32 at a time where
    // the processor has SSE2, then eight at a time while they fit.
#if defined(__SSE2__)
    for (; i + 32 <= bytes.size(); i += 32) {
      // Unaligned loads, since i can be any offset. The movemask collects the top bit of each
      // byte, so after the OR a nonzero result means that at least one of the 32 bytes is not
      // ASCII. The narrower loops below then locate it.
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i + 16));
      if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
    }
#endif
    for (uint64_t word; i + 8 <= bytes.size(); i += 8) {
      // memcpy reads the word without alignment or aliasing trouble. The mask tests the top bit of
      // all eight bytes, so byte order makes no difference.
      std::memcpy(&word, bytes.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    // Needed before decoding, because the ASCII loops may have used up the text. For 40 ASCII
    // bytes and a two-byte character, the SSE2 loop takes 32, the word loop 8, and decode moves i
    // from 40 to 42.
    if (i == bytes.size()) break;
    const size_t start = i;
    utf8::decode(bytes, i);
    // A byte from 0x80 up read on its own starts no valid sequence.
    if (i == start + 1) return start;
  }
  return bytes.size();
}

std::string decode_options_text(std::string_view bytes) {
  std::string out;
  // Only a first estimate: U+FFFD takes three bytes in UTF-8, so the string can outgrow it when
  // bytes are replaced.
  out.reserve(bytes.size());
  size_t i = 0;
  while (true) {
    // The prefix length is relative to the substring, so i is added to get an offset into bytes.
    const size_t valid = i + utf8_valid_prefix(bytes.substr(i));
    out.append(bytes.substr(i, valid - i));
    // Tested before the replacement is appended, so text that ends validly gets no extra U+FFFD.
    if (valid == bytes.size()) break;
    utf8::append(out, utf8::kReplacement);
    // Skips just the one byte at which validation stopped and resumes after it. For 'a', 0xFF, 'b'
    // the result is a, U+FFFD, b. If the bad byte is the last one, i equals the size, the next
    // substring is empty and the loop ends.
    i = valid + 1;
  }
  return out;
}

}  // namespace zek::records
