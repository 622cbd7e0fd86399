#include "driver/targets/arkts/arkts_passes.h"

#include <memory>
#include <utility>
#include <vector>

#include "common/hygiene.h"
#include "driver/road/dead_code.h"
#include "driver/road/pass_options.h"
#include "transforms/arkts/class_expr_decls.h"
#include "transforms/arkts/functions.h"
#include "transforms/arkts/import_extensions.h"
#include "transforms/arkts/json_objects.h"
#include "transforms/arkts/module_wrapper.h"
#include "transforms/arkts/numeric_names_declared.h"
#include "transforms/arkts/nullable_any.h"
#include "transforms/arkts/static_blocks.h"
#include "transforms/arkts/type_literal_classes.h"
#include "transforms/arkts/unwritable_forms.h"
#include "transforms/arkts/untyped_members.h"
#include "transforms/arkts/unwritable_uses.h"
#include "transforms/base/fixer.h"
#include "transforms/common/auto_imports.h"
#include "transforms/common/capture_lists.h"
#include "transforms/common/ident_map.h"
#include "transforms/common/import_sort.h"
#include "utils/noted_names.h"

namespace zek::driver {

using ast::Module;

namespace {

// The rows of the table below.
constexpr size_t kArkTsChainRows = 26;

}  // namespace

arkts::ArkTsPassOptions arkts_pass_options(const records::TargetOptions& options) {
  const auto& out = options.output;
  arkts::ArkTsPassOptions o;
  static_cast<transforms::PassOptions&>(o) = road::pass_options(options);
  if (out.wrapper_function_args) {
    std::vector<arkts::WrapperArg> args;
    args.reserve(out.wrapper_function_args->size());
    for (const auto& arg : *out.wrapper_function_args) args.emplace_back(arg.begin(), arg.end());
    o.wrapper_function_args = std::move(args);
  }
  for (const auto& [source, paths] : out.transform.auto_import_externals)
    o.auto_imports.insert_or_assign(source, std::vector<transforms::NamePath>(paths.begin(), paths.end()));
  o.wrapper_function_name = out.wrapper_function_name;
  o.unresolved_mark = HygieneMark::fresh();
  return o;
}

PassChain build_arkts_pass_chain(arkts::ArkTsPassChain s, DescribeDiagnostic describe, utils::NotedNames* names) {
  using enum RowGate;
  auto items = [](auto fn) { return [fn](Module& m) { fn(m.body); }; };
  const bool wrap = s.wrap_module;
  const HygieneMark mark = s.unresolved_mark;
  auto state = std::make_shared<arkts::ArkTsPassChain>(std::move(s));

  PassChain k;
  k.reserve_rows(kArkTsChainRows);
  // What the wrapper function cannot hold fails the compile, naming each such item and its
  // place; the module is then left unwrapped.
  k.add_checked_module_pass("WrapperWithFunction", wrap,
                            [state, describe = std::move(describe)](Module& m) {
                              return road::refuse_with(arkts::wrap_module_in_function(*state, m), describe);
                            })
      .add("CaptureListRewriter", true, transforms::CaptureListRewriter(state->target))
      .add("InstanceofTypeArgsStripper", true, arkts::InstanceofTypeArgsStripper{})
      // A declaration the row below would rename fails at its name.
      .add("NumericNamesDeclared", state->numeric_names_spelled, arkts::NumericNamesDeclared{})
      // The wrapper's parameters may be typed by any name the options give.
      .add("IdentMapRenamer", state->numeric_names_spelled || wrap,
           transforms::IdentMapRenamer(state->numeric_type_names))
      // The row reads nothing of the chain's state, so it has no table to import from; the
      // configured automatic imports are added by the auto_import row below.
      .add_idle("AutoImportInjector")
      // The rows below whose form the module cannot hold leave the walk.
      .add("OptionalParamRewriter", state->spelled.optional_params, arkts::OptionalParamRewriter{})
      .add("TypeLitAliasClassRewriter", true, arkts::TypeLitAliasClassRewriter{})
      .add("NestedFunctionRewriter", state->spelled.inner_functions, arkts::NestedFunctionRewriter{})
      .add("ClassExprDeclRewriter", state->spelled.class_exprs, arkts::ClassExprDeclRewriter{})
      .add("FnExprToArrowRewriter", state->spelled.inner_functions, arkts::FnExprToArrowRewriter{})
      // It merges a class's members before ClassExprDeclRewriter makes the declaration that
      // names the class (on the way out of the list holding it): it reads that name itself.
      .add("StaticBlockMerger", state->spelled.static_blocks, arkts::StaticBlockMerger::naming_declared_classes())
      .add("JsonObjectCastInserter", true, arkts::JsonObjectCastInserter{})
      // It also looks, on the way out of the nodes holding them, at the values the row above
      // casts there, after the walk left them.
      .add("JsonObjectTypeRewriter", true, arkts::JsonObjectTypeRewriter{})
      // Besides the types the text writes, an arrow made of a function that reads `arguments`
      // types its rest parameter `any[]`.
      .add("NullableAnyTypes", state->spelled.any_types || state->spelled.inner_functions,
           arkts::NullableAnyTypes(state->untyped_held))
      .add("EtsImportExtRewriter", true, arkts::EtsImportExtRewriter{})
      // What ArkTS has no text for is rewritten where a form keeps its meaning, else it fails
      // the compile at its place.
      .add("ArkTsUnwritableForms", true, arkts::ArkTsUnwritableForms{})
      .add("ArkTsTypeLiterals", true, arkts::ArkTsTypeLiterals{})
      // So is what would be written where it stays once dead code is gone: here it is only
      // noted whether the module may hold any, refused by the row after dead-code elimination.
      .add("ArkTsUnwritableUses", true, arkts::ArkTsUnwritableUsesNoted(state->uses_held))
      // The contexts go in the walk of the rows above, which read none; what they make on the
      // way out of a node (after the walk reset the names below it) has names copied from
      // those or with the empty context, and so do the two rows below; the imports auto_import
      // adds have the empty one already. A module fresh from the parser has no other context.
      .add("reset_contexts", state->names_in_contexts, road::ContextResetter{})
      .add_module_pass("auto_import", true,
                       [state](Module& m) { transforms::auto_import(state->auto_imports, m.body); })
      .add_module_pass("sort_module_items", true, items(transforms::sort_module_items))
      // What no code of the module reads goes, under the options' mark.
      .add_module_pass("eliminate_dead_code", true,
                       [mark](Module& m) {
                         road::eliminate_dead_code(m, mark,
                                                   {.exported = {},
                                                    .pure_constructors = {Atom(arkts::kJsonObjectClass)}});
                       })
      // A function expression that reads its own name is one of them: where it is a constant's
      // value it becomes an arrow that reads the constant instead.
      .add_checked_module_pass("ArkTsUnwritableUsesLeft", true,
                               [state](Module& m) -> std::expected<void, ErrorChain> {
                                 if (!state->uses_held) return {};
                                 arkts::fn_exprs_to_arrows(m.body);
                                 std::vector<Diagnostic> refused = arkts::refuse_uses_without_arkts_text(m.body);
                                 if (refused.empty()) return {};
                                 return std::unexpected(report_refusals(std::move(refused)));
                               })
      // A member of a value typed `any` or `unknown`, which ArkTS writes `Object`, fails at its
      // place where it stays.
      .add_checked_module_pass("ArkTsUntypedMembersLeft", true,
                               [state](Module& m) -> std::expected<void, ErrorChain> {
                                 if (!state->untyped_held) return {};
                                 std::vector<Diagnostic> refused = arkts::refuse_members_of_untyped_values(m.body);
                                 if (refused.empty()) return {};
                                 return std::unexpected(report_refusals(std::move(refused)));
                               })
      // The passes build and move expressions without regard to how they read when printed (a
      // function expression turned arrow as an operand, an assignment's value left where a
      // statement begins): parentheses go where the text would otherwise read differently.
      // When a source map is made, the walk (the last) notes the names it is given.
      .add_module_pass("parenthesize", true, [names](Module& m) {
        if (names) {
          names->noted = transforms::NamingFixer(ast::TargetLanguage::ArkTS, *names->table).fix_noting(m);
          return;
        }
        auto fixer = transforms::Fixer::adding_only(ast::TargetLanguage::ArkTS);
        fixer.visit_mut_module(m);
      });
  return k;
}

std::expected<void, ErrorChain> run_arkts_passes(Module& module, arkts::ArkTsPassOptions options,
                                                 const DescribeDiagnostic& describe, utils::NotedNames* names) {
  return build_arkts_pass_chain(arkts::ArkTsPassChain(options), describe, names).run(module);
}

std::expected<void, ErrorChain> run_arkts_passes(loader::PlatformEnv& env, Module& module,
                                                 arkts::ArkTsPassOptions options, const DescribeDiagnostic& describe,
                                                 utils::NotedNames* names) {
  HygieneGlobals local_hygiene;
  HygieneGlobals::Scope scope(env.hygiene ? *env.hygiene : local_hygiene);
  return run_arkts_passes(module, std::move(options), describe, names);
}

}  // namespace zek::driver
