#pragma once
// Result records of the compile tasks and their compact JSON text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_collections.h"

namespace zek::records {

using StringMap = RecordMap<std::string, std::string>;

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
// Gives the blocks of a record's code and map texts (its chunks' too) to the result pool
// (result_buffers.h), once the record has been written.
void give_back_code_texts(CodeOutput&& out);
// The same record, written over the block of `out.code` when that block has room for it (a
// large print reserves more than it writes): the code is spent, and its text and the record's
// are never in memory side by side. Otherwise as serialize_code_output.
std::string serialize_code_output_over_code(CodeOutput& out);

}  // namespace zek::records
