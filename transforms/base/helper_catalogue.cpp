// The helper catalogue: names, texts, the calls between entries, and each entry's parsed
// statements, built once per process on first use.
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "common/diagnostics.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "transforms/base/helpers.h"
#include "utils/span_dropper.h"

namespace zek::transforms {

namespace {

constexpr HelperEntry kEntries[kHelperCount] = {
#include "transforms/base/helper_texts.inc"
};

}  // namespace

const HelperEntry& helper_entry(size_t index) {
  if (index >= kHelperCount) internal_error("helper index out of range");
  return kEntries[index];
}

std::optional<size_t> helper_index(std::string_view name) {
  for (size_t i = 0; i < kHelperCount; ++i)
    if (kEntries[i].name == name) return i;
  return std::nullopt;
}

std::string helper_package_path(size_t index) { return "@vrx/helpers/_/" + std::string(helper_entry(index).name); }

namespace {

List<Stmt> parse_helper_text(std::string_view text, parser::SourceSyntax syntax) {
  // A map of its own keeps helper texts out of the long-lived shared maps.
  SourceFileMap map;
  auto file = map.new_source_file(SourceName::custom("$name"), std::string(text));
  if (!file) internal_error("helper source does not fit in a source map");
  std::vector<parser::Error> recoverable;
  auto script = parser::parse_script_source(**file, syntax, 1, nullptr, recoverable);
  if (!script) {
    std::string debug;
    DebugFormatter f(debug);
    parser::fmt_debug(script.error(), f);
    unreachable("Error occurred while parsing error: " + debug);
  }
  List<Stmt> stmts = std::move(script->body);
  utils::SpanDropper dropper(false);
  for (Stmt& s : stmts) dropper.visit_mut_stmt(s);
  return stmts;
}

// Typed forms of the entries a bundle for ArkTS calls, each meaning what the untyped text
// means. The copy reads each property through Reflect.get, as indexing an object of no index
// signature by a string is refused there; the result is the runtime's JSON object, the type
// that indexes by any key. A key is the text String makes of the value: ArkTS has no symbols,
// the one kind of key the plain text keeps as it is, so the typed text calls no other entry.
struct TypedHelperEntry {
  size_t index;
  std::string_view source;
  std::span<const size_t> callees = {};
};
constexpr TypedHelperEntry kTypedEntries[] = {
    {57, R"__zek__(function _object_destructuring_empty(o: Object | null | undefined): Object {
    if (o === null || o === undefined) throw new TypeError("Cannot destructure " + o);
    return o;
}
)__zek__"},
    {61, R"__zek__(function _object_without_properties_loose(source: Object | null | undefined, excluded: string[]): ZEKJSONObject {
    if (source == null) return {};
    var target = {};
    var keys = Object.keys(source);
    for (var i = 0; i < keys.length; i++) {
        var key = keys[i];
        if (excluded.indexOf(key) >= 0) continue;
        target[key] = Reflect.get(source, key);
    }
    return target;
}
)__zek__"},
    {76, R"__zek__(function _to_property_key(arg: Object | null | undefined): string {
    return String(arg);
}
)__zek__"},
};

}  // namespace

List<Stmt> parse_helper_source(std::string_view text) { return parse_helper_text(text, parser::SourceSyntax::plain()); }

List<Stmt> parse_typed_helper_source(std::string_view text) {
  return parse_helper_text(text, parser::SourceSyntax::typescript());
}

const List<Stmt>& HelperStmtCache::get(std::string_view source, bool typed) {
  if (state_.load(std::memory_order_acquire) == State::Built) return stmts_;
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return state_.load() != State::Building; });
  if (state_.load() == State::Built) return stmts_;
  // A failed build is not retried: every later use fails with the first failure's message.
  if (state_.load() == State::Failed) internal_error(error_);
  state_.store(State::Building);
  lock.unlock();
  try {
    List<Stmt> stmts = typed ? parse_typed_helper_source(source) : parse_helper_source(source);
    lock.lock();
    stmts_ = std::move(stmts);
    state_.store(State::Built, std::memory_order_release);
  } catch (const InternalError& e) {
    lock.lock();
    error_ = e.message();
    state_.store(State::Failed);
    cv_.notify_all();
    throw;
  } catch (...) {
    lock.lock();
    error_ = "failed to build a runtime helper";
    state_.store(State::Failed);
    cv_.notify_all();
    throw;
  }
  cv_.notify_all();
  return stmts_;
}

const List<Stmt>& helper_stmts(size_t index) {
  static HelperStmtCache caches[kHelperCount];
  return caches[index].get(helper_entry(index).source);
}

const List<Stmt>* typed_helper_stmts(size_t index) {
  static HelperStmtCache caches[std::size(kTypedEntries)];
  for (size_t i = 0; i < std::size(kTypedEntries); ++i)
    if (kTypedEntries[i].index == index) return &caches[i].get(kTypedEntries[i].source, true);
  return nullptr;
}

namespace {

// The entries each entry's source calls by name.
struct Calls {
  size_t entry;
  std::initializer_list<size_t> callees;
};
const Calls kCalls[] = {
    {3, {1}},          {5, {10}},          {9, {10}},          {20, {13, 18}},     {21, {11}},
    {24, {14, 18}},    {25, {15, 18}},     {27, {11}},         {29, {13, 17, 86}}, {30, {14, 17, 86}},
    {31, {15, 17, 86}}, {32, {65, 87}},    {34, {73, 76, 78}}, {40, {69}},         {42, {65}},
    {58, {37}},        {60, {61}},         {62, {4, 78}},      {64, {37, 69}},     {67, {2, 51, 55, 79}},
    {68, {2, 52, 55, 79}}, {69, {41}},     {73, {2, 50, 55, 79}}, {74, {3, 50, 56, 79}}, {75, {78}},
    {76, {75, 78}},    {77, {40, 64}},     {79, {1}},          {80, {5}},          {81, {32, 41, 49, 65}},
    {83, {12, 18}},    {84, {12, 17, 86}}, {85, {86}},         {88, {41, 62, 87}}, {89, {79}},
};

}  // namespace

std::span<const size_t> helper_callees(size_t index, bool typed) {
  if (typed)
    for (const TypedHelperEntry& t : kTypedEntries)
      if (t.index == index) return t.callees;
  for (const Calls& c : kCalls)
    if (c.entry == index) return {c.callees.begin(), c.callees.size()};
  return {};
}

void Helpers::use(size_t index) {
  if (index >= kHelperCount) internal_error("helper index out of range");
  named_[index].store(1, std::memory_order_relaxed);
  set_with_callees(index);
}

void Helpers::set_with_callees(size_t index) {
  if (is_used(index)) return;
  set(index);
  for (size_t callee : helper_callees(index, false)) set_with_callees(callee);
}

}  // namespace zek::transforms
