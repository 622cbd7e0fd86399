#pragma once
// Runtime helpers: the catalogue of the JavaScript helper functions lowered code may call,
// the per-module record of which ones it uses, and their injection into a module, either as
// marked copies of their statements or as imports from the helper package.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "common/scoped.h"
#include "common/span.h"

namespace zek::transforms {

using namespace zek::ast;

inline constexpr size_t kHelperCount = 97;

// One catalogue entry: its name and its JavaScript source (a script).
struct HelperEntry {
  std::string_view name;
  std::string_view source;
};

const HelperEntry& helper_entry(size_t index);
std::optional<size_t> helper_index(std::string_view name);
// "@vrx/helpers/_/" followed by the entry's name.
std::string helper_package_path(size_t index);

// Parses a helper's text as a script and erases every position and context in it. A text
// that does not parse is an internal error.
List<Stmt> parse_helper_source(std::string_view text);
// The same for a text with type annotations.
List<Stmt> parse_typed_helper_source(std::string_view text);

// One entry's parsed statements, built on first use and shared read-only afterwards. A
// build that fails stays failed: later calls fail the same way without parsing again.
class HelperStmtCache {
 public:
  const List<Stmt>& get(std::string_view source, bool typed = false);

 private:
  enum class State : uint8_t { NotBuilt, Building, Built, Failed };
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<State> state_{State::NotBuilt};
  List<Stmt> stmts_;
  std::string error_;
};

// The parsed statements of catalogue entry `index`.
const List<Stmt>& helper_stmts(size_t index);
// The statements of entry `index` written with a type on every parameter and result, for a
// target that refuses a parameter without one (ArkTS); null for an entry that has no such form.
const List<Stmt>* typed_helper_stmts(size_t index);
// The entries the text of entry `index` calls by name: its typed form's with `typed`, where it
// has one.
std::span<const size_t> helper_callees(size_t index, bool typed);

// The helpers one unit of work uses. Flags are only ever set; they may be set and read from
// several threads at once.
class Helpers {
 public:
  // Makes a fresh helper mark: the thread's hygiene store must be set.
  explicit Helpers(bool external = false);
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  HygieneMark helper_mark() const { return helper_mark_; }
  bool external() const { return external_; }
  bool is_used(size_t index) const { return used_[index].load(std::memory_order_relaxed) != 0; }
  // Whether code calls the entry itself, not only through the text of another entry.
  bool is_named(size_t index) const { return named_[index].load(std::memory_order_relaxed) != 0; }
  // The context every reference to a helper carries.
  HygieneContext helper_context() const;

  // The tagged-template helpers call no other entry: each sets exactly its own flag.
  void use_tagged_template_literal() { name(70); }
  void use_tagged_template_literal_loose() { name(71); }
  // Any other entry: sets its flag and those of the entries its source calls, so that
  // inlined output is complete.
  void use(size_t index);
  void extend_from(const Helpers& other);

 private:
  void set(size_t index) { used_[index].store(1, std::memory_order_relaxed); }
  void name(size_t index) {
    named_[index].store(1, std::memory_order_relaxed);
    set(index);
  }
  void set_with_callees(size_t index);

  HygieneMark helper_mark_;
  std::array<std::atomic<uint8_t>, kHelperCount> used_{};
  // A typed form may call fewer entries than the plain text: what it leaves out is not built.
  std::array<std::atomic<uint8_t>, kHelperCount> named_{};
  bool external_;
};

// The record current on this thread, set around a module's passes and around injection.
using CurrentHelpersSlot = ScopedThreadValue<Helpers>;
class HelpersScope {
 public:
  explicit HelpersScope(Helpers& h) : guard_(&h) {}

 private:
  CurrentHelpersSlot::Guard guard_;
};
// The current record; an internal error when none is set.
Helpers& current_helpers();
bool any_helper_used();

// Marks a helper used in the current record and returns the identifier that calls it.
Ident helper_reference(std::string_view name);

// With `typed`, an entry that has a typed form is built from it.
void build_helper_stmts(List<Stmt>& out, const Helpers& helpers, bool typed = false);
void build_helper_imports(List<ModuleItem>& out, const Helpers& helpers);
// Adds the current record's helpers after the module's leading directives; with `typed`, in
// their typed forms where they have one.
void inject_helpers(Module& module, bool typed = false);

}  // namespace zek::transforms
