#pragma once
// Static evaluation of expressions: what the tree alone tells about an expression's truth
// value, number, string and type, and whether evaluating it may have an effect. Every answer
// is conservative: a value the rules cannot establish is unknown (an empty optional), and an
// expression not shown free of effects may have side effects. Callers fold or drop code only
// on known answers. All functions are pure; they read the tree and a PurityContext only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/span.h"

namespace zek::utils {

// What the evaluators may assume about names.
struct PurityContext {
  // Names the caller declares pure: a reference to, or a call of, an identifier with one of
  // these names has no effect, whatever its hygiene context.
  std::vector<Atom> pure_names;
  // The context the scope resolver gives to identifiers bound nowhere in the module.
  HygieneContext unresolved_context;
  // No identifier reference counts as having side effects.
  bool unresolved_refs_are_pure = false;
  // may_have_side_effects answers false for every expression.
  bool assume_no_side_effects = false;
  // Finer rules, for a caller that must keep whatever may have an effect and drop exactly what
  // has none: a template without substitutions is the string it spells; a class definition runs
  // its heritage, decorators, computed keys and static members only (instance members run when
  // an instance is made); `new` of an identifier named in `pure_constructors`, with arguments
  // free of effects, has none.
  bool exact_definitions = false;
  std::vector<Atom> pure_constructors;
};

enum class Purity : uint8_t { Pure, PossiblyImpure };

enum class StaticType : uint8_t { Undefined, Null, Boolean, String, Symbol, Number, Object };

struct StaticBool {
  Purity purity = Purity::PossiblyImpure;
  std::optional<bool> value;
  friend bool operator==(const StaticBool&, const StaticBool&) = default;
};

struct StaticNumber {
  Purity purity = Purity::PossiblyImpure;
  std::optional<double> value;
};

// True when evaluating `e` may have an effect (a call, an assignment, a getter, a throw...).
bool may_have_side_effects(const ast::Expr& e, const PurityContext& ctx);
// True when reading or calling `e` has no effect of its own.
bool is_side_effect_free_callee(const ast::Expr& e, const PurityContext& ctx);
// True when defining the class may have an effect.
bool class_may_have_side_effects(const ast::Class& c, const PurityContext& ctx);
// Whether the value of a class member counts as computed when the class is defined: a static
// member's does; an instance member's only without the finer rules (it runs when an instance is
// made).
bool member_value_counts_at_definition(bool is_static, const PurityContext& ctx);

// The truth value of `e`, and whether computing it is free of effects.
StaticBool as_pure_bool(const ast::Expr& e, const PurityContext& ctx);
// as_pure_bool for a caller that reads the purity only of a known value: when the value is
// not known, the purity is left as PossiblyImpure without a search for effects.
StaticBool as_pure_bool_if_known(const ast::Expr& e, const PurityContext& ctx);
// The number `e` converts to (ToNumber), and whether computing it is free of effects.
StaticNumber as_static_number(const ast::Expr& e, const PurityContext& ctx);
// The string `e` converts to (ToString), when it is known.
std::optional<std::string> as_pure_string(const ast::Expr& e, const PurityContext& ctx);
// Appends the text a string or number literal converts to (what as_pure_string gives for
// it) to `out`; false, appending nothing, for any other literal.
bool append_literal_text(const ast::Lit& l, std::string& out);

// The type of the value of `e` (identifiers judged by name only).
std::optional<StaticType> static_type_of(const ast::Expr& e);
// True when `e` always yields a string.
bool is_certainly_string(const ast::Expr& e);

// JavaScript's conversion of a string to a number. Unknown for a few texts whose value
// callers should not fold (a vertical tab, a signed hexadecimal text, "infinity").
std::optional<double> string_to_number(std::string_view text);
// JavaScript's ToInt32.
int32_t to_int32(double d);

// True when `e` is an identifier with the given context and name.
bool is_unresolved_ident_named(const ast::Expr& e, HygieneContext ctxt, std::string_view name);

}  // namespace zek::utils
