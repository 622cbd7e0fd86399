/*
 * Builds label names by counting up until one enters a set that holds both the module's own labels
 * and those handed out before.
 */
#include "transforms/kotlin/label_names.h"

#include <fmt/format.h>

#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

class LabelCollector : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit LabelCollector(absl::flat_hash_set<Atom>& labels) : labels_(labels) {}
  static constexpr std::uint64_t kEnterStmtKinds = visit::kinds_of<Stmt, LabeledStmt>();
  void enter_stmt(Stmt& s) override {
    if (const auto* l = s.get_if<LabeledStmt>()) labels_.insert(l->label.sym);
  }

 private:
  absl::flat_hash_set<Atom>& labels_;
};

}  // namespace

Atom LabelNames::make(std::string_view base) {
  if (!taken_) {
    taken_.emplace();
    LabelCollector collect(*taken_);
    visit::visit_mut_with(module_, collect);
  }
  // With `switch2` in the source, two requests for `switch` give `switch1` and `switch3`; a
  // following request for `loop` gives `loop4`.
  for (;;) {
    Atom name(fmt::format("{}{}", base, ++made_));
    if (taken_->insert(name).second) return name;
  }
}

}  // namespace zek::kotlin
