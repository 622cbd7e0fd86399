#include "records/results.h"

#include <cstdint>
#include <cstring>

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

// `"key":` of a member of an object, after a comma unless it is the first (`first` says so).
void put_key(TextCursor& w, bool& first, std::string_view key) {
  if (!first) w.put(',');
  first = false;
  append_json_string(w, key);
  w.put(':');
}

// The record's members come in one order and its keys need no escapes: the marks between its
// texts are fixed texts, written through one cursor.
void write_code_output(TextCursor& w, const CodeOutput& o) {
  w.append("{\"code\":");
  append_json_string(w, o.code);
  w.append(",\"hash\":");
  append_json_string(w, o.hash);
  if (o.map) {
    w.append(",\"map\":");
    append_json_string(w, *o.map);
  }
  w.append(",\"deps\":");
  append_json_string_list(w, o.deps);
  w.append(",\"inject_apis\":");
  append_json_string_list(w, o.inject_apis);
  w.append(",\"scoped_slots\":");
  append_json_string_list(w, o.scoped_slots);
  w.append(",\"custom_elements\":{");
  bool first = true;
  for (const auto& [k, v] : o.custom_elements) {
    put_key(w, first, k);
    append_json_string(w, v);
  }
  w.append("},\"exports\":");
  append_json_string_list(w, o.exports);
  w.append(",\"chunks\":{");
  first = true;
  for (const auto& chunk : o.chunks) {
    put_key(w, first, chunk.file_name);
    w.put('[');
    append_json_string(w, chunk.class_name);
    w.put(',');
    write_code_output(w, chunk.output);
    w.put(']');
  }
  w.append("},\"declaration\":");
  if (o.declaration) append_json_string(w, *o.declaration);
  else w.append("null");
  w.put('}');
}

size_t string_list_size(const std::vector<std::string>& list) {
  size_t n = 2;
  for (const std::string& s : list) n += json_string_size(s) + 1;
  return n;
}

// The bytes of the record of `o`: its texts as they are escaped (a printed module's lines end in
// escapes, and an object literal's strings have quotes), and the keys, the hash and the marks
// between them.
size_t code_output_size(const CodeOutput& o) {
  size_t n = json_string_size(o.code) + json_string_size(o.hash) + (o.map ? json_string_size(*o.map) : 0) +
             (o.declaration ? json_string_size(*o.declaration) : 0);
  n += string_list_size(o.deps) + string_list_size(o.inject_apis) + string_list_size(o.scoped_slots) +
       string_list_size(o.exports);
  for (const auto& [k, v] : o.custom_elements) n += json_string_size(k) + json_string_size(v) + 2;
  for (const auto& chunk : o.chunks)
    n += json_string_size(chunk.file_name) + json_string_size(chunk.class_name) + code_output_size(chunk.output) + 8;
  return n + 256;
}

size_t code_texts_size(const CodeOutput& o) {
  size_t n = o.code.size() + (o.map ? o.map->size() : 0) + (o.declaration ? o.declaration->size() : 0);
  for (const auto& chunk : o.chunks) n += code_texts_size(chunk.output);
  return n;
}

// Texts from this size up are counted as they are escaped before their record is written.
constexpr size_t kCountedRecordBytes = size_t{1} << 20;

// Room for the record of `o`. A large record's block grown on the way would hold its text twice
// beside the code and the tree still being freed: its size is counted. A small one takes its
// texts and an eighth more for escapes (line breaks mostly), which most records fit in; one
// that does not costs a small copy.
size_t code_output_estimate(const CodeOutput& o) {
  const size_t n = code_texts_size(o);
  return n < kCountedRecordBytes ? n + n / 8 + 256 : code_output_size(o);
}

}  // namespace

std::string serialize_code_output(const CodeOutput& o) {
  // A result text's block comes from the pool: a large one is memory an earlier call has
  // already touched, where a fresh block costs a first touch of each of its pages.
  std::string out = take_result_buffer(code_output_estimate(o));
  {
    TextCursor w(out);
    write_code_output(w, o);
  }
  return out;
}

std::string serialize_code_output_over_code(CodeOutput& o) {
  // The record is `{"code":` and the code's string, then what follows it in the record of the
  // output without code: that small record is written first, and the code's text is escaped
  // where it stands, from its end down (an escape only ever lengthens the text, so nothing is
  // overwritten before it is read).
  constexpr std::string_view kHead = "{\"code\":";
  const size_t quoted = json_string_size(o.code);
  std::string code = std::move(o.code);
  o.code = std::string();
  std::string rest = serialize_code_output(o);
  const size_t tail_at = kHead.size() + 2;  // past `""`
  const size_t total = kHead.size() + quoted + (rest.size() - tail_at);
  if (total > code.capacity()) {
    give_back_result_buffer(std::move(rest));
    o.code = std::move(code);
    return serialize_code_output(o);
  }
  const size_t n = code.size();
  code.resize_and_overwrite(total, [&](char* p, size_t) {
    static constexpr char kHex[] = "0123456789abcdef";
    size_t w = kHead.size() + quoted;
    p[--w] = '"';
    size_t i = n;
    while (i > 0) {
      // Eight plain bytes at a time while they last (a line of a printed module ends in its
      // only escape); the word is read before it is stored, which may overlap it.
      if (i >= 8) {
        uint64_t word;
        std::memcpy(&word, p + i - 8, 8);
        if (!json_detail::escape_marks(word)) {
          i -= 8;
          w -= 8;
          std::memcpy(p + w, &word, 8);
          continue;
        }
      }
      const auto c = static_cast<unsigned char>(p[--i]);
      const char e = json_detail::kEscape[c];
      if (e == 0) {
        p[--w] = static_cast<char>(c);
      } else if (e != 'u') {
        w -= 2;
        p[w] = '\\';
        p[w + 1] = e;
      } else {
        w -= 6;
        std::memcpy(p + w, "\\u00", 4);
        p[w + 4] = kHex[c >> 4];
        p[w + 5] = kHex[c & 15];
      }
    }
    p[--w] = '"';
    std::memcpy(p, kHead.data(), kHead.size());
    std::memcpy(p + kHead.size() + quoted, rest.data() + tail_at, rest.size() - tail_at);
    return total;
  });
  give_back_result_buffer(std::move(rest));
  return code;
}

void give_back_code_texts(CodeOutput&& o) {
  give_back_result_buffer(std::move(o.code));
  if (o.map) give_back_result_buffer(std::move(*o.map));
  for (auto& chunk : o.chunks) give_back_code_texts(std::move(chunk.output));
}

}  // namespace zek::records
