#pragma once
// Which of null and undefined a value is, and which the returns of a function's statements
// give: for the roads whose `any` takes neither (ArkTS's Object, Kotlin's Any), where a place
// typed so must take what the text gives it.
#include <cstdint>
#include <span>

#include <absl/functional/function_ref.h>

#include "ast/nodes.h"

namespace zek::transforms {

inline constexpr std::uint8_t kGivesNull = 1;
inline constexpr std::uint8_t kGivesUndefined = 2;

// A name that may hold null (a parameter made to take it), by its name and context.
struct NullableName {
  ast::Atom sym;
  HygieneContext ctxt;
};

// Which of null and undefined a value is (a conditional where either branch is one, void, an
// optional chain); a read of one of `names` may give null.
std::uint8_t null_values_of(const ast::Expr& e, std::span<const NullableName> names = {});
// Which of them the returns among `stmts` give (a bare return gives undefined); the returns of
// the functions and classes inside them are their own.
std::uint8_t null_values_returned(const ast::List<ast::Stmt>& stmts, std::span<const NullableName> names = {});
// The same, each returned value weighed by `value_of` (for a road that tells its values apart
// otherwise).
std::uint8_t null_values_returned(const ast::List<ast::Stmt>& stmts,
                                  absl::FunctionRef<std::uint8_t(const ast::Expr&)> value_of);

}  // namespace zek::transforms
