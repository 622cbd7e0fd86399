#pragma once
// What the ArkTS passes read of the compile options, and the table of numeric type names.
//
// ArkTsPassOptions is what a compile (or a module of an ArkTS bundle) hands to its pass
// chain; ArkTsPassChain is the state the chain's passes read, built from it once per run:
// the module wrapper reads the wrapper name and arguments, the renamer the numeric type
// names, the automatic-import step its table. Nothing in it changes while the passes run.
#include <optional>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/hygiene.h"
#include "transforms/common/auto_imports.h"
#include "transforms/common/ident_map.h"
#include "transforms/common/pass_options.h"

namespace zek::arkts {

// Forms of the source a few rows act on, each true where the module may hold it; a row whose
// form the module's text cannot spell has nothing to act on, and leaves the walk the rows share.
// Unless the text tells otherwise (see spelled_forms), a module may hold them all.
struct SpelledForms {
  // A function that is not a declaration among the module's items: a function expression, or
  // a declaration inside a body (NestedFunctionRewriter, FnExprToArrowRewriter).
  bool inner_functions = true;
  // A class that is not a declaration among the module's items, as a class expression is
  // (ClassExprDeclRewriter).
  bool class_exprs = true;
  // Two static blocks, which a class needs for StaticBlockMerger to merge them.
  bool static_blocks = true;
  // A parameter written `name?` with a type (OptionalParamRewriter).
  bool optional_params = true;
  // A type written `any` or `unknown` (NullableAnyTypes).
  bool any_types = true;
};

// What source `text`, whose module items are `items`, may spell of the forms above: an inner
// function (class) where the word `function` (`class`) comes more often than the function
// (class) declarations among the items, a static block where `static` comes before `{`, an
// optional parameter where `?` comes before `:` (blanks between, or a comment, or a character
// beyond ASCII, which may be a blank of its own, count too), such a type where the word `any`
// or `unknown` comes. A text that writes a unicode escape (which may spell a keyword, for all
// the text tells) may spell them all.
SpelledForms spelled_forms(std::string_view text, const ast::List<ast::ModuleItem>& items);

// One parameter of the wrapper function: its name, then its type name (entries after the
// second are not read).
using WrapperArg = std::vector<Atom>;

// The options every road reads, and the ArkTS road's own.
struct ArkTsPassOptions : transforms::PassOptions {
  // The output option wrapperFunctionArgs.
  std::optional<std::vector<WrapperArg>> wrapper_function_args;
  // The automatic-import table of the transform options.
  transforms::AutoImportTable auto_imports;
  // The output option wrapperFunctionName.
  std::optional<Atom> wrapper_function_name;
  // The mark the chain's dead-code elimination works with (a fresh one per compile).
  HygieneMark unresolved_mark;
  // In a bundle, the constant that holds the entry's default-exported value: the wrapper
  // function returns that value. Absent on the compile road.
  std::optional<Atom> returned_value;
  // Whether names of the module may stand in a context other than the empty one (as a bundle's
  // do, resolved across its graph): the chain then resets them before its dead-code
  // elimination. A module fresh from the parser has every name in the empty context.
  bool names_in_contexts = true;
  // Whether the module's text may spell a numeric type name (see may_name_numeric_types): one
  // that spells none has no name for the renamer to rename.
  bool numeric_names_spelled = true;
  // The forms the module may hold of those a few rows act on.
  SpelledForms spelled;
};

struct ArkTsPassChain {
  std::vector<WrapperArg> wrapper_args;  // empty when the option is absent
  Atom wrapper_name;                     // the empty atom when absent
  // The module is wrapped only when both wrapper options are given.
  bool wrap_module = false;
  Atom returned_value;  // the empty atom when absent
  // The numeric type names as "number" (see numeric_type_renamer).
  const transforms::IdentMapRenamer& numeric_type_names;
  bool names_in_contexts = true;     // see ArkTsPassOptions
  bool numeric_names_spelled = true;  // see ArkTsPassOptions
  SpelledForms spelled;               // see ArkTsPassOptions
  transforms::AutoImportTable auto_imports;
  ast::TargetLanguage target = ast::TargetLanguage::ArkTS;
  // The mark of the chain's dead-code elimination.
  HygieneMark unresolved_mark;
  // Whether the module may hold a use that ArkTsUnwritableUses refuses where it stays (set by
  // the chain's walk).
  bool uses_held = false;
  // Whether the module binds a name with the type `any` or `unknown`, or casts to one (set by the
  // chain's walk): only then are its members looked at (untyped_members.h).
  bool untyped_held = false;

  explicit ArkTsPassChain(const ArkTsPassOptions& options);
};

// The renamer of the dialect's numeric type names (Byte, UByte, Short, UShort, Int, UInt,
// Long, ULong, Float, Double) to "number": ArkTS has the one number type. Built once per
// process; a chain's copy shares its table.
const transforms::IdentMapRenamer& numeric_type_renamer();

// Whether source `text` may hold an identifier named by the renamer's table: it spells one of
// the names, or writes an escape (which may spell one in an identifier).
bool may_name_numeric_types(std::string_view text);

}  // namespace zek::arkts
