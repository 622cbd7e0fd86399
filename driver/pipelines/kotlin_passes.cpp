#include "driver/pipelines/kotlin_passes.h"

#include "driver/parse_source.h"
#include "driver/pipelines/kotlin_hooks.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "transforms/common/app_styles.h"
#include "transforms/common/auto_import_refs.h"
#include "transforms/common/availability_attrs.h"
#include "transforms/common/capture_lists.h"
#include "transforms/common/class_members.h"
#include "transforms/common/configured_imports.h"
#include "transforms/common/enum_values.h"
#include "transforms/common/ets_imports.h"
#include "transforms/common/ext_api_requests.h"
#include "transforms/common/for_in_of.h"
#include "transforms/common/generic_args.h"
#include "transforms/common/huge_literals.h"
#include "transforms/common/ident_map.h"
#include "transforms/common/if_blocks.h"
#include "transforms/common/import_sort.h"
#include "transforms/common/interface_conformance.h"
#include "transforms/common/js_promises.h"
#include "transforms/common/ios_guards.h"
#include "transforms/common/loops.h"
#include "transforms/common/numbers.h"
#include "transforms/common/object_literals.h"
#include "transforms/common/object_props.h"
#include "transforms/common/overloads.h"
#include "transforms/common/module_exports.h"
#include "transforms/common/null_unions.h"
#include "transforms/common/operators.h"
#include "transforms/common/param_reassign.h"
#include "transforms/common/regexp_literals.h"
#include "transforms/common/rest_params.h"
#include "transforms/common/type_alias_classes.h"
#include "transforms/common/type_annotations.h"
#include "transforms/common/typeof_checks.h"
#include "transforms/kotlin/accessor_annotations.h"
#include "transforms/kotlin/async_functions.h"
#include "transforms/kotlin/catch_params.h"
#include "transforms/kotlin/class_refs.h"
#include "transforms/kotlin/class_shapes.h"
#include "transforms/kotlin/component_imports.h"
#include "transforms/kotlin/custom_elements.h"
#include "transforms/kotlin/expression_rewrites.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/map_literals.h"
#include "transforms/kotlin/number_statics.h"
#include "transforms/kotlin/reified_generics.h"
#include "transforms/kotlin/result_types.h"
#include "transforms/kotlin/run_blocks.h"
#include "transforms/kotlin/switches.h"

namespace zek::driver {

using ast::Module;

KotlinPassConfig kotlin_pass_config(const KotlinPassOptions& o) {
  KotlinPassConfig c;
  c.imports = o.imports;
  c.custom_element_name = o.plugin_id;
  c.callback_type_name = o.callback_class;
  c.json_object_type_name = o.json_object_class;
  c.class_name_prefix = o.kvue_class_name_prefix;
  c.ext_api_providers = o.kiv_ext_api_providers;
  c.reactive_objects = o.reactive_objects;
  c.name_aliases = o.extra_map;
  c.ext_api_provider_name = o.kiv_ext_api_provider_name;
  c.ext_api_provider_service = o.kiv_ext_api_provider_service;
  c.split = o.split;
  c.split_class = o.split_class;
  c.is_x = o.is_x;
  c.is_app = o.is_app;
  c.run_blocks = o.run_blocks;
  c.strip_exports = o.strip_exports;
  c.is_plugin = o.is_plugin;
  c.is_dom2 = o.is_dom2;
  c.is_js_driven = o.is_js_driven;
  c.is_module = o.is_module;
  c.param_default_value = o.param_default_value;
  c.constructor_invocation = o.constructor_invocation;
  c.disable_reactive_object = o.disable_reactive_object;
  c.reactive_all = o.reactive_all;
  c.remove_imports = o.remove_imports;
  c.obj_to_map = o.obj_to_map;
  c.enable_zek_number = o.enable_zek_number;
  c.enable_narrow_type = o.enable_narrow_type;
  c.enable_inline_reified = o.enable_inline_reified;
  return c;
}

ModuleNamesRecord prepare_kotlin_module(Module& module, TypeLiteralTable import_file_decls) {
  transforms::rewrite_null_unions(module.body);
  ModuleNamesRecord names;
  names.object_types = std::move(import_file_decls);
  transforms::collect_module_names(names, module);
  return names;
}

bool kotlin_app_found(const KotlinPassConfig& config, const ModuleNamesRecord& names) {
  if (!config.is_app) return false;
  std::string app = config.class_name_prefix.value_or("") + "App";
  return names.classes.contains(Atom(app));
}

TypeLiteralTable load_import_declarations(binding::PlatformEnv& env,
                                          const absl::flat_hash_map<Atom, Atom>& artifact_declarations) {
  TypeLiteralTable table;
  if (artifact_declarations.empty()) return table;
  HygieneGlobals local_hygiene;
  HygieneGlobals& hygiene = env.hygiene ? *env.hygiene : local_hygiene;
  // Keys are package-qualified, so the order the packages are read in cannot change the table.
  for (const auto& [package, path] : artifact_declarations) {
    // The file's own diagnostics go nowhere: the compile does not depend on it.
    DiagnosticHandler quiet(std::make_unique<CollectingEmitter>());
    DiagnosticHandler::Scope scope(quiet);
    auto loaded = binding::load_source(env, std::string(path.str()), std::nullopt);
    if (!loaded) continue;
    binding::CallSource held(std::move(*loaded));
    SyntaxSwitches sw;
    sw.no_early_errors = true;
    sw.allow_complex_union_type = true;
    sw.allow_ts_lit_type = true;
    auto module = parse_source_file(hygiene, held.input().file, quiet, nullptr, sw);
    if (!module || quiet.has_errors()) continue;
    transforms::ModuleNameSetBuilder builder;
    visit::visit_with(*module, builder);
    for (auto& [name, members] : builder.tables.object_types)
      table.insert_or_assign(Atom(std::string(package.str()) + "." + std::string(name.str())), std::move(members));
  }
  return table;
}

namespace {

// Built-in names whose Kotlin runtime types carry the ZEK prefix; applied late, so every
// earlier pass still sees the source names.
transforms::RenameMap kotlin_global_renames() {
  static constexpr std::pair<const char*, const char*> kPairs[] = {
      {"Array", "ZEKArray"},
      {"RegExp", "ZEKRegExp"},
      {"Symbol", "ZEKSymbol"},
      {"Promise", "ZEKPromise"},
      {"PromiseSettledResult", "ZEKPromiseSettledResult"},
      {"PromiseFulfilledResult", "ZEKPromiseFulfilledResult"},
      {"PromiseRejectedResult", "ZEKPromiseRejectedResult"},
      {"Error", "ZEKError"},
  };
  transforms::RenameMap table;
  for (auto [from, to] : kPairs) table.insert_or_assign(from, to);
  return table;
}

// How many type arguments the generic built-ins take when written bare.
transforms::GenericArgCounts kotlin_type_arg_counts() {
  transforms::GenericArgCounts t;
  t[Atom("Function")] = 1;
  t[Atom("Array")] = 1;
  t[Atom("Set")] = 1;
  t[Atom("Map")] = 2;
  return t;
}

// Entries that cannot be pairs would otherwise vanish from their map or object: each is
// reported, and the compile fails naming the first.
std::expected<void, ErrorChain> refuse_on(std::vector<Diagnostic> errors) {
  if (errors.empty()) return {};
  if (auto* handler = DiagnosticHandler::current())
    for (const auto& d : errors) handler->emit(d);
  return std::unexpected(ErrorChain::message(std::string(errors.front().first_message())));
}

// The Kotlin construction of a typed object literal: the type called with named arguments.
ast::Expr kotlin_construction(SourceSpan span, std::string_view type_name,
                              ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>,
                              const ast::List<ast::ObjectLitItem>& props) {
  ast::ObjectLit lit{span, props};
  // An entry that no named argument stands for (a spread, an accessor, a computed key) would
  // vanish from the value: such a literal stays a literal, and the object rewrite refuses it
  // naming the entry.
  for (const auto& item : props)
    if (!object_literal_member_has_arg(item)) return ast::Expr(std::move(lit));
  return ast::Expr(object_literal_member_hook(Atom(type_name), span, std::move(lit)));
}

// The object types split by the test that the type-alias class generation applies: those
// that become classes, and the names of those that stay aliases (of a JSON object).
struct ObjectTypeTables {
  transforms::TypeLitTable classes;
  transforms::JsonTypeNames json;
};

// The members move into the class table: the chain is their last reader.
ObjectTypeTables split_object_types(transforms::TypeLitTable all) {
  ObjectTypeTables out;
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (transforms::members_become_fields(it->second)) out.classes.insert_or_assign(it->first, std::move(it.value()));
    else out.json.insert(it->first);
  }
  return out;
}

}  // namespace

PassChain build_kotlin_pass_chain(KotlinPassConfig c, ModuleNamesRecord names) {
  // The driver always names the callback type; a configuration without one is a fault of the
  // caller, found before any pass runs.
  if (!c.callback_type_name) internal_error("the Kotlin pass configuration has no callback type name");
  const bool app_found = kotlin_app_found(c, names);
  using transforms::OperatorsLoweringSwitches;
  using enum RowGate;
  auto items = [](auto fn) { return [fn](Module& m) { fn(m.body); }; };

  PassChain k;
  k.add_module_pass("AppStylesPass", c.is_app && app_found, items(transforms::insert_app_styles_getter))
      .add_unbuilt("ExtApiProviderRegistration", c.ext_api_providers.has_value() && c.is_app, Optional)
      .add_unbuilt("KivProviderPass", c.ext_api_provider_service.has_value() && !c.ext_api_provider_name, Optional)
      .add_module_pass("ImportRemover", c.remove_imports, items(transforms::remove_import_decls))
      .add("CaptureListRewriter", true, transforms::CaptureListRewriter(ast::TargetLanguage::Kotlin))
      .add_module_pass("ReifiedGenericMarker", true,
                       [inline_reified = c.enable_inline_reified](Module& m) {
                         kotlin::mark_reified_generics(m, inline_reified);
                       })
      .add("ExtApiRequestRewriter", true, transforms::ExtApiRequestRewriter{})
      .add_unbuilt("CloudObjectImportRewriter", c.is_x, Optional)
      .add_module_pass("DeclarationStmtRewriter", true, items(transforms::put_if_branches_in_blocks))
      .add_unbuilt("CompositionApiRewriter", c.is_x, Optional)
      .add_module_pass("ObjectLiteralMapOfWrapper", c.obj_to_map, kotlin::wrap_object_literals_in_map_of)
      .add_checked_module_pass("ZekMapOfRewriter", c.is_app || c.is_module || c.obj_to_map,
                               [](Module& m) { return refuse_on(kotlin::rewrite_map_of_calls(m)); })
      .add_module_pass("ArrayAsCastRewriter", true, kotlin::rewrite_array_casts)
      .add("EtsImportRewriter", true, transforms::EtsImportRewriter{})
      .add_unbuilt("AutoImportInjector", true, Always)
      // The arity table belongs to the pass that completes bare generic types.
      .add("AndroidViewRewriter", true, transforms::AndroidViewRewriter(kotlin_type_arg_counts(), false))
      .add_module_pass("InstantiationTypeArgEraser", true, kotlin::erase_instantiation_type_args)
      .add_module_pass("OperatorsLowering", true,
                       [sw = OperatorsLoweringSwitches{.a = c.is_x, .b = c.is_plugin, .c = false}](Module& m) {
                         transforms::lower_operators(m.body, sw);
                       })
      .add_module_pass("ObjectPropExpander", true, items(transforms::expand_object_props))
      .add("EtsImportScanner", true, transforms::EtsImportScanner{})
      .add("JsPromiseTransform", true, transforms::JsPromiseTransform(c.json_object_type_name.value_or(""), true))
      .add_unbuilt("JsInteropPass", c.is_plugin && (!c.is_x || c.is_js_driven) && !c.ext_api_provider_name, Optional)
      .add("TypeAliasClassGenerator", true, transforms::TypeAliasClassGenerator{})
      // Object literals typed by an object-type alias (the module's own and the import files')
      // become calls of the class generated for it; those of an alias that stays an alias
      // stay JSON objects.
      .add_module_pass("ObjectLitLowering", true,
                       [tables = split_object_types(std::move(names.object_types))](Module& m) {
                         transforms::lower_object_literals(m.body, tables.classes, kotlin_construction, tables.json);
                       })
      .add_module_pass("AvailabilityAttrRewriter", true,
                       [](Module& m) { transforms::rewrite_availability_attrs(m.body, "ZEKAndroid"); })
      .add_module_pass("KotlinComponentImports", true,
                       [x = c.is_x](Module& m) { kotlin::add_component_imports(m, x); })
      .add_module_pass("FnExprNameStripper", true, kotlin::strip_fn_expr_names)
      .add_module_pass("ConfiguredImportsPass", true,
                       [imports = std::move(c.imports)](Module& m) {
                         transforms::ensure_configured_imports(m.body, imports);
                       })
      .add_module_pass("ErrorCodeDeclRewriter", true,
                       [](Module& m) { transforms::rewrite_interface_conformance(m.body, false); })
      .add_module_pass("OverrideParamSuppressor", true, [](Module& m) { transforms::lower_rest_params(m.body, false); })
      // Optional parameters get their null default on every Kotlin compile, right after the
      // override suppression.
      .add_module_pass("OptionalParamDefaulter", true, items(transforms::default_optional_params))
      .add_module_pass("PlatformAvailabilityRewriter", true, items(transforms::remove_ios_guards))
      .add_module_pass("RunBlockWrapper", c.run_blocks, kotlin::wrap_run_blocks)
      .add_module_pass("RegExpLiteralLowering", true, items(transforms::lower_regexp_literals))
      .add("IntRangeLiteralRewriter", true, transforms::IntRangeLiteralRewriter{})
      .add("AutoImportRefScanner", true, transforms::AutoImportRefScanner{})
      .add_module_pass("LoopsLowering", true,
                       [](Module& m) { transforms::lower_loops(m.body, ast::TargetLanguage::Kotlin); })
      .add_module_pass("ThrowableCatchParam", true, kotlin::type_catch_params)
      .add_module_pass("AsyncFunctionLowering", true, kotlin::lower_async_functions)
      .add_unbuilt("WatchCallRewriter", c.is_plugin, Optional)
      .add_module_pass("ParamReassignRewriter", true, items(transforms::copy_reassigned_params))
      .add_module_pass("ConstructorMethodRewriter", true, kotlin::rewrite_constructor_super_calls)
      .add_module_pass("KotlinCustomElementRegistrar", c.is_plugin && c.is_dom2 && c.custom_element_name.has_value(),
                       [name = c.custom_element_name.value_or(""), dom2 = c.is_dom2](Module& m) {
                         kotlin::register_custom_element(m, name, dom2);
                       })
      .add_module_pass("StaticMembersToCompanion", true, kotlin::move_statics_to_companion)
      // Getters and setters become properties with get()/set(value) accessors once static ones
      // sit in the companion; a static accessor is an instance property of the companion object.
      // The accessor annotations below see the merged properties.
      .add_module_pass("AccessorPropMerger", true,
                       [](Module& m) { transforms::merge_accessor_props(m.body, false); })
      .add_unbuilt("AutoImportNameMatcher", true, Always)
      .add_module_pass("SwitchLowering", true, kotlin::lower_switches)
      .add_module_pass("CondExprRewriter", true, kotlin::rewrite_cond_exprs)
      .add_module_pass("BitwiseNotLowering", true, kotlin::lower_bitwise_not)
      .add_module_pass("DeclarationExportStripper", c.strip_exports, items(transforms::strip_module_exports))
      .add_unbuilt("ReactiveObjectTransform", c.is_x && !c.disable_reactive_object, Optional)
      .add_unbuilt("KvueAppPass", c.is_app && app_found, Optional)
      .add_module_pass("KotlinAccessorAnnotator", true, kotlin::annotate_jvm_accessors)
      .add_module_pass("OperatorAssignRewriter", true, items(transforms::expand_compound_assigns))
      .add_module_pass("MethodPropLowering", true, kotlin::lower_method_props)
      .add_module_pass("ClassRefRewriter", true, kotlin::rewrite_class_refs)
      .add_module_pass("SuperConstructorCall", c.constructor_invocation, kotlin::write_super_constructor_calls)
      .add_module_pass("OptionalChainRewriter", true, kotlin::rewrite_optional_chains)
      .add_module_pass("OptionalIndexGetRewriter", true, kotlin::rewrite_optional_index_gets)
      // Objects that become maps are not split into builder functions.
      .add_checked_module_pass("HugeLiteralSplitter", !c.obj_to_map,
                               [](Module& m) { return refuse_on(transforms::run_huge_literal_splitter(m.body)); })
      .add("TypeofCheckRewriter", true, transforms::TypeofCheckRewriter(c.enable_narrow_type, false))
      .add_module_pass("NumberLowering", true,
                       [objects = c.enable_zek_number](Module& m) { transforms::lower_numbers(m.body, objects); })
      .add_module_pass("NumberStaticsRewriter", true, kotlin::rewrite_number_statics)
      .add_module_pass("IdentMapRenamer", true,
                       [table = kotlin_global_renames()](Module& m) { transforms::rename_through_map(m.body, table); })
      .add_module_pass("ForInOfLowering", true, items(transforms::lower_for_in_of))
      .add_unbuilt("CloudFunctionCallRewriter", true, Always)
      .add("TypeAnnRewriter", true, transforms::TypeAnnRewriter(c.json_object_type_name.value_or("ZEKJSONObject")))
      .add_unbuilt("TypeAliasClassFiles", c.split_class && c.is_app && app_found, Optional)
      .add_module_pass("sort_module_items", true, items(transforms::sort_module_items));
  return k;
}

binding::TaskResult<void> run_kotlin_passes(binding::PlatformEnv& env, Module& module, const std::string& package,
                                            const KotlinPassOptions& options) {
  HygieneGlobals local_hygiene;
  HygieneGlobals::Scope scope(env.hygiene ? *env.hygiene : local_hygiene);
  if (!package.empty()) module.package = SharedText(package);
  // Kotlin's secondary constructors take no `val` parameters: a constructor's parameter
  // properties become class properties assigned in its body before any pass (or name table)
  // reads the class.
  transforms::lower_param_props(module.body);
  ModuleNamesRecord names = prepare_kotlin_module(module, load_import_declarations(env, options.artifact_declarations));
  PassChain chain = build_kotlin_pass_chain(kotlin_pass_config(options), std::move(names));
  if (auto r = chain.run(module); !r) return std::unexpected(std::move(r.error()));
  // Kotlin reads a block body without a declared result as returning Unit: what returns a
  // value gets its type once every pass has shaped the returns.
  kotlin::fill_result_types(module);
  // Kotlin labels only loops and lambdas: a labelled statement that is no loop becomes a
  // labelled one-pass loop, once the loops are in their final shape.
  kotlin::lower_labelled_blocks(module);
  codegen::kotlin::promote_by_js_deferred(module);
  return {};
}

}  // namespace zek::driver
