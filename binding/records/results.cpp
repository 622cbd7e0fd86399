#include "binding/records/results.h"

#include <fmt/format.h>

namespace zek::binding {

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    const char* esc = nullptr;
    switch (c) {
      case '"': esc = "\\\""; break;
      case '\\': esc = "\\\\"; break;
      case '\b': esc = "\\b"; break;
      case '\f': esc = "\\f"; break;
      case '\n': esc = "\\n"; break;
      case '\r': esc = "\\r"; break;
      case '\t': esc = "\\t"; break;
      default:
        if (c >= 0x20) continue;
    }
    out.append(s.substr(start, i - start));
    if (esc) out += esc;
    else out += fmt::format("\\u{:04x}", c);
    start = i + 1;
  }
  out.append(s.substr(start));
  out += '"';
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_member_.empty()) {
    if (has_member_.back()) out_ += ',';
    has_member_.back() = true;
  }
}

JsonWriter& JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  has_member_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  has_member_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  has_member_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  has_member_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
  before_value();
  append_json_string(out_, k);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view s) {
  before_value();
  append_json_string(out_, s);
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::string_list(const std::vector<std::string>& list) {
  begin_array();
  for (auto& s : list) string(s);
  return end_array();
}

JsonWriter& JsonWriter::string_map(const StringMap& map) {
  begin_object();
  for (auto& [k, v] : map) key(k).string(v);
  return end_object();
}

std::string serialize_file_output(const FileOutput& o) {
  JsonWriter w;
  w.begin_object();
  w.key("filename").string(o.filename);
  w.key("deps").string_list(o.deps);
  w.key("chunks").string_list(o.chunks);
  w.key("changed").string_list(o.changed);
  w.key("inject_apis").string_list(o.inject_apis);
  w.key("scoped_slots").string_list(o.scoped_slots);
  w.key("custom_elements").string_map(o.custom_elements);
  w.key("exports").string_list(o.exports);
  w.end_object();
  return w.take();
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
  w.key("custom_elements").string_map(o.custom_elements);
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

}  // namespace

std::string serialize_code_output(const CodeOutput& o) {
  JsonWriter w;
  write_code_output(w, o);
  return w.take();
}

}  // namespace zek::binding
