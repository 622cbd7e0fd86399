#include "records/results.h"

#include "common/json_writer.h"
#include "records/result_buffers.h"

namespace zek::records {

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
  if (o.map) w.key("map").string(*o.map);
  w.key("deps").string_list(o.deps);
  w.key("inject_apis").string_list(o.inject_apis);
  w.key("scoped_slots").string_list(o.scoped_slots);
  write_string_map(w.key("custom_elements"), o.custom_elements);
  w.key("exports").string_list(o.exports);
  w.key("chunks").begin_object();
  for (auto& chunk : o.chunks) {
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

// Room for the record of `o`: its texts, an eighth more for escapes (line breaks mostly), and
// the rest of the record.
size_t code_output_estimate(const CodeOutput& o) {
  size_t n = o.code.size() + (o.map ? o.map->size() : 0) + (o.declaration ? o.declaration->size() : 0);
  for (const auto& chunk : o.chunks) n += code_output_estimate(chunk.output);
  return n + n / 8 + 256;
}

}  // namespace

std::string serialize_code_output(const CodeOutput& o) {
  // A result text's block comes from the pool: a large one is memory an earlier call has
  // already touched, where a fresh block costs a first touch of each of its pages.
  std::string out = take_result_buffer(code_output_estimate(o));
  JsonWriter w(out);
  write_code_output(w, o);
  return out;
}

void give_back_code_texts(CodeOutput&& o) {
  give_back_result_buffer(std::move(o.code));
  if (o.map) give_back_result_buffer(std::move(*o.map));
  for (auto& chunk : o.chunks) give_back_code_texts(std::move(chunk.output));
}

}  // namespace zek::records
