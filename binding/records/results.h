#pragma once
// Result records of the compile tasks and their compact JSON text, plus the small JSON writer
// that produces it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/ordered_map.h>

namespace zek::binding {

// Appends JSON text to one growing buffer. Commas between members and elements are placed by
// the writer; strings get the standard escapes (quote, reverse solidus, \b \f \n \r \t, other
// control characters as \u00XX); everything else is copied as it is.
class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view k);
  JsonWriter& string(std::string_view s);
  JsonWriter& null();
  JsonWriter& boolean(bool b);
  JsonWriter& string_list(const std::vector<std::string>& list);
  JsonWriter& string_map(const tsl::ordered_map<std::string, std::string>& map);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  std::vector<bool> has_member_;  // per open container: whether a comma is due
  bool after_key_ = false;
};

void append_json_string(std::string& out, std::string_view s);

using StringMap = tsl::ordered_map<std::string, std::string>;

struct FileOutput {
  std::string filename;
  std::vector<std::string> deps;
  std::vector<std::string> chunks;
  std::vector<std::string> changed;
  std::vector<std::string> inject_apis;
  std::vector<std::string> scoped_slots;
  StringMap custom_elements;
  std::vector<std::string> exports;
};

struct CodeChunk;

struct CodeOutput {
  std::string code;
  std::string hash;
  std::optional<std::string> map;
  std::vector<std::string> deps;
  std::vector<std::string> inject_apis;
  std::vector<std::string> scoped_slots;
  StringMap custom_elements;
  std::vector<std::string> exports;
  std::vector<CodeChunk> chunks;  // keyed by file name, in insertion order
  std::optional<std::string> declaration;
};

struct CodeChunk {
  std::string file_name;
  std::string class_name;
  CodeOutput output;
};

std::string serialize_file_output(const FileOutput& out);
std::string serialize_code_output(const CodeOutput& out);

}  // namespace zek::binding
