/*
 * Builds the compact JSON text of a result record. Both entry points put a JsonWriter over a local
 * string, append the members in a fixed order and return the string. The code record goes through
 * a helper that calls itself for the output nested in each chunk.
 */
#include "binding/records/results.h"

#include "common/json_writer.h"

namespace zek::binding {

namespace {

void write_string_map(JsonWriter& w, const StringMap& map) {
  w.begin_object();
  for (auto& [k, v] : map) w.key(k).string(v);
  w.end_object();
}

}  // namespace

std::string serialize_file_output(const FileOutput& o) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("filename").string(o.filename);
  w.key("deps").string_list(o.deps);
  w.key("chunks").string_list(o.chunks);
  w.key("changed").string_list(o.changed);
  w.key("inject_apis").string_list(o.inject_apis);
  w.key("scoped_slots").string_list(o.scoped_slots);
  write_string_map(w.key("custom_elements"), o.custom_elements);
  w.key("exports").string_list(o.exports);
  w.end_object();
  return out;
}

namespace {

void write_code_output(JsonWriter& w, const CodeOutput& o) {
  w.begin_object();
  w.key("code").string(o.code);
  w.key("hash").string(o.hash);
  // An absent map drops the key altogether, while an absent declaration further down is written as
  // null.
  if (o.map) w.key("map").string(*o.map);
  w.key("deps").string_list(o.deps);
  w.key("inject_apis").string_list(o.inject_apis);
  w.key("scoped_slots").string_list(o.scoped_slots);
  write_string_map(w.key("custom_elements"), o.custom_elements);
  w.key("exports").string_list(o.exports);
  w.key("chunks").begin_object();
  for (auto& chunk : o.chunks) {
    // A chunk becomes "file":["class",{...}], and the nested object has the same shape as the
    // outer one.
    w.key(chunk.file_name).begin_array().string(chunk.class_name);
    write_code_output(w, chunk.output);
    w.end_array();
  }
  w.end_object();
  w.key("declaration");
  if (o.declaration) w.string(*o.declaration);
  else w.null();
  w.end_object();
}

}  // namespace

std::string serialize_code_output(const CodeOutput& o) {
  std::string out;
  JsonWriter w(out);
  write_code_output(w, o);
  return out;
}

}  // namespace zek::binding
