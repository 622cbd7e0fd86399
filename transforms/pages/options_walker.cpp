/*
 * Sorts one options object into a record by key, in two passes and a final step. The first pass
 * looks for externalClasses, which reading the props needs wherever it is written. The second
 * sends each entry to the reader for its key, and function entries under other keys are tried as
 * lifecycle hooks. The data function is set aside and read last, once prop names and member types
 * from the other options are known. A key without readable text discards the whole record.
 */
#include "transforms/pages/options_walker.h"

#include <optional>
#include <vector>

#include "ast/span.h"
#include "transforms/common/param_shapes.h"
#include "transforms/pages/component_options.h"
#include "transforms/pages/computed_members.h"
#include "transforms/pages/data_provide.h"
#include "transforms/pages/lifecycle_hooks.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/setup_members.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// Good for a single walk: the record is moved out at the end. The maps and refusals are held by
// reference and must outlive it.
class OptionsWalker {
 public:
  OptionsWalker(ComponentKind kind, bool setup_flag, const EmitsIdentMap& emits_idents,
                const PropsIdentMap& props_idents, components::Refusals& refusals)
      : kind_(kind), setup_flag_(setup_flag), emits_idents_(emits_idents), props_idents_(props_idents), refusals_(refusals) {}

  ComponentOptionParts walk(const ObjectLit& options) {
    for (const ObjectLitItem& item : options.props) {
      const Prop* p = prop_of(item);
      const auto* kv = p ? p->get_if<KeyValueProp>() : nullptr;
      if (!kv) continue;
      auto key = components::key_text_or_refuse(kv->key, utils::object_entry_span(item), refusals_);
      // An unreadable key gives an empty record rather than a partial one.
      if (!key) return {};
      if (*key != "externalClasses") continue;
      // An entry that yields no class list does not end the search; the first one that does is
      // used.
      if ((external_classes_ = collect_external_classes(*kv->value))) break;
    }
    for (const ObjectLitItem& item : options.props) {
      auto e = keyed_entry(item, refusals_);
      if (!e) continue;
      if (!e->key) return {};
      // `name: value` and `name() {}` take separate paths, since several options accept just the
      // value form.
      if (e->kv) value_entry(*e->key, *e->kv->value);
      else method_entry(*e->key, *e->method->function);
    }
    // Reading data earlier would miss names from a `props` or `computed` written below it. If data
    // is given twice, the last function stored is the one read.
    if (data_fn_) {
      DataOption data = read_data_function(*data_fn_, prop_names_, parts_.member_types, refusals_);
      parts_.data = std::move(data.data);
      parts_.data_stmts = std::move(data.stmts);
    }
    return std::move(parts_);
  }

 private:
  void value_entry(const std::string& key, const Expr& value) {
    const auto* fn = value.get_if<FnExpr>();
    if (key == "data") {
      if (fn) {
        data_fn_ = *fn->function;
      } else if (const auto* arrow = value.get_if<ArrowExpr>()) {
        // data: () => ({ ... }) reads as data() { return { ... } }.
        data_fn_ = transforms::arrow_to_function(*arrow);
        // `() => ({ n: 1 })` becomes a body with one return of a parenthesized object; the loop
        // strips the parentheses, however many, leaving `return { n: 1 }`. The inner expression is
        // moved into a new box before the assignment releases the node that held it.
        if (data_fn_->body && data_fn_->body->stmts.size() == 1)
          if (auto* ret = data_fn_->body->stmts.front().get_if<ReturnStmt>(); ret && ret->arg)
            while (auto* paren = (*ret->arg)->get_if<ParenExpr>()) *ret->arg = Box<Expr>(std::move(*paren->expr));
      } else {
        refusals_.add("the data option is no function: write it as data() { return { ... } }", span_of(value));
      }
    } else if (key == "props") {
      // Besides its result, this call is given the member types and prop names that the data
      // reader uses at the end of the walk.
      parts_.props = collect_props(value, parts_.member_types, prop_names_, props_idents_,
                                   external_classes_ ? &*external_classes_ : nullptr, refusals_);
    } else if (key == "emits") {
      parts_.emits = read_emits_option(value, emits_idents_, refusals_);
    } else if (key == "setup" && !setup_flag_) {
      // An arrow function as `setup` is not read. With the flag set, a `setup` function instead
      // falls through to hook().
      if (fn) setup(*fn->function);
    } else if (key == "watch") {
      // Watch objects are kept whole, because their watchers depend on member types that are
      // complete only after the merge.
      if (const auto* object = value.get_if<ObjectLit>()) parts_.watch_options.push_back(*object);
    } else if (key == "mixins") {
      // Cleared first, so a repeated `mixins` entry replaces the earlier list, even when its value
      // is no array.
      parts_.mixins.clear();
      if (const auto* array = value.get_if<ArrayLit>()) parts_.mixins = array->elems;
    } else if (key == "inject") {
      parts_.inject = read_inject_option(value, refusals_);
    } else if (key == "expose") {
    } else if (key == "provide") {
      provide(value);
    } else if (key == "methods") {
      if (const auto* object = value.get_if<ObjectLit>()) parts_.methods = collect_methods(object->props, refusals_);
    } else if (key == "computed") {
      if (const auto* object = value.get_if<ObjectLit>())
        parts_.computed = collect_computed(*object, parts_.member_types, refusals_);
    } else if (key == "components") {
      if (const auto* object = value.get_if<ObjectLit>()) parts_.components = collect_components(object->props);
    } else if (key == "inheritAttrs") {
      const auto* lit = value.get_if<Lit>();
      const auto* b = lit ? lit->get_if<Bool>() : nullptr;
      // `inheritAttrs: false` stores false; anything but a boolean literal stores no value, which
      // leaves the decision to the records merged before this one.
      parts_.inherit_attrs = b ? std::optional<bool>(b->value) : std::nullopt;
    } else if (fn) {
      // `expose` has an empty branch above, so a function under that key does not arrive here.
      hook(key, *fn->function);
    }
  }

  void method_entry(const std::string& key, const Function& fn) {
    if (key == "data") {
      data_fn_ = fn;
    } else if (key == "setup" && !setup_flag_) {
      setup(fn);
    } else if (key == "provide") {
      // Wrapped as a function expression so that `provide() {}` and `provide: function () {}`
      // reach the same reader.
      provide(Expr(FnExpr{std::nullopt, Box<Function>(fn)}));
    } else {
      hook(key, fn);
    }
  }

  void setup(const Function& fn) {
    // The options object is const, so the builder works on a copy. A later `setup` entry replaces
    // the members of an earlier one.
    Function copy = fn;
    parts_.setup_members = build_setup_members(copy, parts_.member_types, refusals_);
  }
  void provide(const Expr& value) {
    // When the reader gives no result, provide statements from an earlier entry stay in place.
    if (auto stmts = collect_provide_calls(value, refusals_)) parts_.provide_stmts = std::move(*stmts);
  }
  void hook(const std::string& key, const Function& fn) {
    Function copy = fn;
    // Registrations keep the order in which the hooks are written; a key that gives no statement
    // adds nothing.
    if (auto stmt = hook_option_to_stmt(setup_flag_, kind_, key, copy)) parts_.hook_stmts.push_back(std::move(*stmt));
  }

  ComponentKind kind_;
  bool setup_flag_;
  const EmitsIdentMap& emits_idents_;
  const PropsIdentMap& props_idents_;
  components::Refusals& refusals_;
  // Unset means no class list was found, and collect_props then gets a null pointer.
  std::optional<std::vector<Atom>> external_classes_;
  std::vector<Atom> prop_names_;
  std::optional<Function> data_fn_;
  ComponentOptionParts parts_;
};

}  // namespace

ComponentOptionParts walk_component_options(ComponentKind kind, const ObjectLit& options, bool setup_flag,
                                            const EmitsIdentMap& emits_idents, const PropsIdentMap& props_idents,
                                            components::Refusals& refusals) {
  // The walker lives just for this expression, so callers may pass temporary maps.
  return OptionsWalker(kind, setup_flag, emits_idents, props_idents, refusals).walk(options);
}

}  // namespace zek::pages
