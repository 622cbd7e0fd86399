/*
 * Turns status numbers and failed compiles into what JavaScript receives, and rebuilds class names
 * word by word; the functions keep no state.
 */
#include "records/task_support.h"

#include <array>
#include <cctype>

#include <fmt/format.h>

namespace zek::records {

std::string_view status_name(int status) {
  // A name's index is its status number, so inserting or reordering entries shifts what later
  // numbers report.
  static constexpr std::array<std::string_view, 22> kNames{
      "Ok", "InvalidArg", "ObjectExpected", "StringExpected", "NameExpected",
      "FunctionExpected", "NumberExpected", "BooleanExpected", "ArrayExpected",
      "GenericFailure", "PendingException", "Cancelled", "EscapeCalledTwice",
      "HandleScopeMismatch", "CallbackScopeMismatch", "QueueFull", "Closing",
      "BigintExpected", "DateExpected", "ArrayBufferExpected", "DetachableArraybufferExpected",
      "WouldDeadlock"};
  // Negative numbers must be caught before indexing; kStatusUnknown (1024) also ends here.
  if (status < 0 || status >= static_cast<int>(kNames.size())) return "Unknown";
  return kNames[status];
}


CallError to_call_error(const TaskError& error) {
  return CallError{kStatusGenericFailure, error.json_text ? *error.json_text : error.render()};
}

std::string pascal_case(std::string_view name) {
  // Split into words: a capital starts a word; in a run of capitals, the last one starts a
  // new word when a lower-case letter follows it.
  std::vector<std::string> words;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // The cast matters: a negative char passed to isupper is undefined behaviour.
    bool upper = std::isupper(static_cast<unsigned char>(c));
    bool starts = false;
    if (i == 0) starts = true;
    else if (upper) {
      bool prev_upper = std::isupper(static_cast<unsigned char>(name[i - 1]));
      bool next_lower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
      // In "ArkTSCodeTask", S has a capital on both sides and stays with T, while C precedes a
      // lower-case letter and starts "Code".
      starts = !prev_upper || next_lower;
    }
    if (starts || words.empty()) words.emplace_back();
    words.back() += c;
  }
  std::string out;
  for (auto& w : words) {
    for (size_t k = 0; k < w.size(); ++k) {
      unsigned char ch = static_cast<unsigned char>(w[k]);
      // Only capitals split words, so "foo_bar" is one word and gives "Foo_bar".
      out += static_cast<char>(k == 0 ? std::toupper(ch) : std::tolower(ch));
    }
  }
  return out;
}

}  // namespace zek::records
