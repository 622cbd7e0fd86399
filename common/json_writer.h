#pragma once
// The streaming JSON writer for everything the system writes as JSON (result records, the
// syntax tree, error records, source maps, the manifest). It appends compact JSON to one
// growing string; commas between members and elements are placed automatically.
//
// Strings are escaped with the two-character escapes for quote, backslash, backspace, form
// feed, newline, carriage return and tab, and \u00xx (lowercase hex) for the other control
// characters below 0x20; everything else, "/" and non-ASCII text included, is written as is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zek {

void append_json_string(std::string& out, std::string_view text);

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(&out) {}

  JsonWriter& begin_object() { value_prefix(); out_->push_back('{'); stack_.push_back(true); return *this; }
  JsonWriter& end_object() { out_->push_back('}'); stack_.pop_back(); return *this; }
  JsonWriter& begin_array() { value_prefix(); out_->push_back('['); stack_.push_back(true); return *this; }
  JsonWriter& end_array() { out_->push_back(']'); stack_.pop_back(); return *this; }
  // The next value is the member `k` of the open object.
  JsonWriter& key(std::string_view k) {
    comma();
    append_json_string(*out_, k);
    out_->push_back(':');
    after_key_ = true;
    return *this;
  }
  JsonWriter& string(std::string_view s) { value_prefix(); append_json_string(*out_, s); return *this; }
  JsonWriter& null() { value_prefix(); out_->append("null"); return *this; }
  JsonWriter& boolean(bool b) { value_prefix(); out_->append(b ? "true" : "false"); return *this; }
  JsonWriter& uint(uint64_t v) { value_prefix(); out_->append(std::to_string(v)); return *this; }
  JsonWriter& integer(int64_t v) { value_prefix(); out_->append(std::to_string(v)); return *this; }
  // A number written with the shortest round-trip digits; NaN and the infinities as null.
  JsonWriter& number(double v);
  // Text that is already valid JSON, inserted as one value.
  JsonWriter& raw(std::string_view json) { value_prefix(); out_->append(json); return *this; }
  JsonWriter& string_list(const std::vector<std::string>& list) {
    begin_array();
    for (const auto& s : list) string(s);
    return end_array();
  }

  std::string& out() { return *out_; }

 private:
  void comma() {
    if (!stack_.empty()) {
      if (!stack_.back()) out_->push_back(',');
      stack_.back() = false;
    }
  }
  void value_prefix() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    comma();
  }
  std::string* out_;
  std::vector<bool> stack_;  // per open container: no member written yet
  bool after_key_ = false;
};

}  // namespace zek
