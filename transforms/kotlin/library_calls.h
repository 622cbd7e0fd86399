#pragma once
// Calls of the dialect's library that Kotlin would read otherwise than the source does, written
// in the Kotlin (or runtime) form that keeps their meaning:
// - String(x) converts its argument as x.toString() does (Kotlin's `String(...)` builds a
//   string from characters); Number(x) and new Number(x) convert it as the runtime's number
//   class does, ZEKNumber(x) (Kotlin's Number is abstract). Both only where the module binds
//   no name of its own of that name.
// - A number literal given as the seed of reduce or reduceRight is typed as a number
//   (`0 as Number`): Kotlin would take the accumulator for an Int, which the callback's sum of
//   numbers is not.
// - JSON.parse(s) as T, the cast of the plain data the text holds, is the runtime's typed parse
//   JSON.parse<T>(s), which builds a T: a cast of untyped data to an interface or class would
//   fail. Inside a generic function or class, where T may name a type parameter that is no
//   type at run time, it stays.
// - The methods of a string (a literal, or a name declared `string`) that Kotlin's String
//   lacks or has with another meaning: includes(t) is contains(t); replace(p, r) of a text by
//   a plain text is replaceFirst(p, r) (Kotlin's replace changes every occurrence);
//   padStart(n, c) and padEnd(n, c) of one character pad with that character, at the length as
//   an Int. A slice (a range in Kotlin), charCodeAt, includes from a position, a replacement of
//   a text by other than a plain text without `$` (which names a part of the match) and a
//   padding of other than one character are refused where they stand.
// - The number formats toFixed, toPrecision and toExponential, which neither Kotlin's Number nor
//   the runtime offers, are refused where they stand, unless a class or interface of the
//   module declares a member of that name.
// - The message of an error (a name declared a throwable, the runtime's error class or a class
//   of the module deriving from it that declares no message of its own, or a value cast to
//   one) is a string in the dialect and may be null in Kotlin: `e.message` reads
//   `(e.message ?: "")`, as an error made without a message has the empty one. Kotlin's errors
//   hold their message read-only: a write of it is refused where it stands.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "transforms/common/bound_names.h"

namespace zek::kotlin {

struct ModuleMemberNames;

// The calls of this module's library that wait for the names the module binds (String(x),
// Number(x), new Number(x), JSON.parse(s) as T), noted as the walk enters each expression and
// rewritten once it knows those names.
class LibraryCalls {
 public:
  // Entering `e` (a call, a `new` or a cast): rewrites what needs no name looked up, notes the
  // rest. `generic` is set inside a function or class with type parameters.
  void enter(ast::Expr& e, bool generic);
  // Entering the member read `e` of a name or a value in parentheses: notes a read of an
  // error's message.
  void enter_member(ast::Expr& e);
  // The calls noted, rewritten where the module binds none of the names they call; the string
  // methods, where `module` (none: not known) declares their receiver a string. The calls
  // refused go to `errors`.
  // `members` are the module's own member names.
  void rewrite_noted(const transforms::BoundNames& bound, const ast::Module* module, const ModuleMemberNames& members,
                     std::vector<Diagnostic>& errors);
  // Whether a call may have been rewritten, on the walk or after it.
  bool rewrote() const { return rewrote_; }

 private:
  std::vector<ast::Expr*> noted_;
  std::vector<ast::CallExpr*> string_calls_;
  std::vector<const ast::CallExpr*> number_formats_;
  std::vector<ast::Expr*> message_reads_;
  bool rewrote_ = false;
};

}  // namespace zek::kotlin
