#include "driver/targets/common/module_prepare.h"
#include "driver/targets/kotlin/kotlin_passes.h"

#include <memory>
#include <optional>
#include <utility>

#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "chain/census/census_counting.h"
#include "chain/chain_plans.h"
#include "chain/census/pass_reaches.h"
#include "chain/joined_enter_hooks.h"
#include "driver/targets/kotlin/declaration_cache.h"
#include "driver/targets/kotlin/kotlin_finish.h"
#include "transforms/kotlin/pass_hooks.h"
#include "loader/parse_source.h"
#include "transforms/common/app_styles.h"
#include "transforms/common/auto_import_refs.h"
#include "transforms/common/availability_attrs.h"
#include "transforms/common/capture_lists.h"
#include "transforms/common/class_members.h"
#include "transforms/common/configured_imports.h"
#include "transforms/common/default_export_values.h"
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
#include "transforms/common/ios_guards.h"
#include "transforms/common/js_promises.h"
#include "transforms/common/loops.h"
#include "transforms/common/module_exports.h"
#include "transforms/common/null_unions.h"
#include "transforms/common/numbers.h"
#include "transforms/common/object_literals.h"
#include "transforms/common/object_props.h"
#include "transforms/common/operators.h"
#include "transforms/common/overloads.h"
#include "transforms/common/param_reassign.h"
#include "transforms/common/provider_interfaces.h"
#include "transforms/common/regexp_literals.h"
#include "transforms/common/rest_params.h"
#include "transforms/common/strict_equality.h"
#include "transforms/common/type_alias_classes.h"
#include "transforms/common/type_annotations.h"
#include "transforms/common/typeof_checks.h"
#include "transforms/kotlin/accessor_annotations.h"
#include "transforms/kotlin/assignment_values.h"
#include "transforms/kotlin/async_functions.h"
#include "transforms/kotlin/catch_params.h"
#include "transforms/kotlin/condition_tests.h"
#include "transforms/kotlin/class_refs.h"
#include "transforms/kotlin/class_shapes.h"
#include "transforms/kotlin/component_imports.h"
#include "transforms/kotlin/custom_elements.h"
#include "transforms/kotlin/expression_rewrites.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/map_literals.h"
#include "transforms/kotlin/enum_value_reads.h"
#include "transforms/kotlin/number_statics.h"
#include "transforms/kotlin/nullable_any.h"
#include "transforms/kotlin/number_string_sums.h"
#include "transforms/kotlin/reified_generics.h"
#include "transforms/kotlin/generic_defaults.h"
#include "transforms/kotlin/member_narrowing.h"
#include "transforms/kotlin/record_types.h"
#include "transforms/kotlin/union_member_reads.h"
#include "transforms/kotlin/union_narrowing.h"
#include "transforms/kotlin/run_blocks.h"
#include "transforms/common/bare_temporaries.h"
#include "transforms/common/unoffered_globals.h"
#include "transforms/kotlin/sequences.h"
#include "transforms/kotlin/switches.h"
#include "transforms/pages/app_class.h"

namespace zek::driver {

using ast::Module;

ModuleNamesRecord prepare_kotlin_module(Module& module, TypeLiteralTable import_file_decls, ModuleCensus* census) {
  return prepare_module_names(module, std::move(import_file_decls), false, census);
}

bool kotlin_app_found(const KotlinPassOptions& config, const ModuleNamesRecord& names) {
  if (!config.is_app) return false;
  return names.classes.contains(Atom(pages::app_component_class_name(config.kvue_class_name_prefix)));
}

TypeLiteralTable load_import_declarations(loader::PlatformEnv& env,
                                          const absl::flat_hash_map<Atom, Atom>& artifact_declarations) {
  TypeLiteralTable table;
  // Keys are package-qualified, so the order the packages are read in cannot change the table.
  // A file read at an earlier compile with the same text is not parsed again.
  for (const auto& [package, path] : artifact_declarations) {
    auto types = declaration_file_object_types(env, std::string(path.str()));
    if (!types) continue;
    for (const auto& [name, members] : *types)
      table.insert_or_assign(Atom(std::string(package.str()) + "." + std::string(name.str())), members);
  }
  return table;
}

namespace {

// Built-in names whose Kotlin runtime types carry the ZEK prefix; applied late, so every
// earlier pass still sees the source names. The renamer is made once per process, its names
// interned once, and each chain's copy shares its table.
const transforms::IdentMapRenamer& kotlin_global_renamer() {
  static const transforms::IdentMapRenamer renamer = [] {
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
    return transforms::IdentMapRenamer(table);
  }();
  return renamer;
}

// How many type arguments the generic built-ins take when written bare (made once per
// process; each chain reads it where it stands).
const transforms::GenericArgCounts& kotlin_type_arg_counts() {
  static const transforms::GenericArgCounts counts = [] {
    transforms::GenericArgCounts t;
    t[Atom("Function")] = 1;
    t[Atom("Array")] = 1;
    t[Atom("Set")] = 1;
    t[Atom("Map")] = 2;
    return t;
  }();
  return counts;
}

// Entries that cannot be pairs would otherwise vanish from their map or object: each is
// reported, and the compile fails naming the first.
std::expected<void, ErrorChain> refuse_on(std::vector<Diagnostic> errors) {
  if (errors.empty()) return {};
  return std::unexpected(report_refusals(std::move(errors)));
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
    if (!kotlin::object_literal_member_has_arg(item)) return ast::Expr(std::move(lit));
  return ast::Expr(kotlin::object_literal_member_hook(Atom(type_name), span, std::move(lit)));
}

// The object types split into those that become classes and the names of those that stay
// aliases (of a JSON object); the members move into the class table: the chain is their last
// reader.
using ObjectTypeTables = transforms::ObjectLitTypes;

// The object types of a chain, split when the lowering is first made: most modules hold no
// object literal it walks, and their chain splits nothing. Held through a pointer, so that
// building the row moves no table.
class ObjectTypes {
 public:
  explicit ObjectTypes(transforms::TypeLitTable&& all) : all_(std::move(all)) {}
  const ObjectTypeTables& split() {
    if (!split_) split_.emplace(transforms::split_object_lit_types(std::move(all_)));
    return *split_;
  }

 private:
  transforms::TypeLitTable all_;
  std::optional<ObjectTypeTables> split_;
};

using ast::UnaryOperator;

// The entry of an item-filtered pass that refuses the entries it reports (see refuse_on).
template <typename F>
auto refusing(F f) {
  return [f](auto& p, Module& m) -> std::optional<ErrorChain> {
    if (auto r = refuse_on(f(p, m)); !r) return std::move(r.error());
    return std::nullopt;
  };
}

// The rows of the table below.
constexpr size_t kKotlinChainRows = 92;

// The lowering of typed object literals, from the object types of the module (and of the
// import files): what one call alone brings to the chain.
std::function<transforms::ObjectLitLowering(Module&)> object_lit_lowering(transforms::TypeLitTable&& object_types) {
  return [types = std::make_shared<ObjectTypes>(std::move(object_types))](Module& m) {
    const ObjectTypeTables& tables = types->split();
    transforms::ObjectLitLowering pass(tables.classes, kotlin_construction, tables.json);
    pass.collect_interfaces(m.body);
    pass.collect_signatures(m.body);
    pass.type_method_receivers(m);
    return pass;
  };
}

// The plan of the table below for the options `c` (and whether the module declares the app
// class): every row but the last two, which note one call's source-map names, with
// ObjectLitLowering made for no object types (each call gives its own, see
// build_kotlin_pass_chain). Its passes never run: each call's chain copies those of the rows
// that run.
CensusChain plan_kotlin_pass_chain(const KotlinChainOptions& c, bool app_found) {
  using transforms::OperatorsLoweringSwitches;
  using namespace row_reach;
  using enum RowGate;
  auto items = [](auto fn) { return [fn](Module& m) { fn(m.body); }; };

  static const RenameCensus kotlin_renames = census_of_renames(kotlin_global_renamer().renames());

  CensusChain k;
  k.reserve_rows(kKotlinChainRows);
  k.add_module_pass("AppStylesPass", c.is_app && app_found,
                    [app = pages::app_component_class_name(c.kvue_class_name_prefix)](Module& m) {
                      transforms::insert_app_styles_getter(app, m.body);
                    })
      .add_unbuilt("ExtApiProviderRegistration", c.kiv_ext_api_providers.has_value() && c.is_app, Optional)
      .add_module_pass("KivProviderPass",
                       c.kiv_ext_api_provider_service.has_value() && !c.kiv_ext_api_provider_name,
                       items(transforms::rewrite_provider_interfaces))
      .add_module_pass("ImportRemover", c.remove_imports, items(transforms::remove_import_decls))
      // Assignments read as values, while every assignment is still the source's (later rows
      // write named arguments as assignments): statements before the statement that reads
      // them, or run blocks. Items without an assignment whose value may be read, and without
      // parentheses (which the pass leaves out around a value it reads again, or an assignment
      // as a statement), are left out; an item with parentheses is walked even when it assigns
      // nothing, so that its text does not hang on an assignment elsewhere in it. An item it
      // changed is counted afresh.
      .add_item_filtered("AssignmentValues", true, kotlin::AssignmentValues{},
                         refusing([](kotlin::AssignmentValues& p, Module& m) {
                           p.visit_mut_module_items(m.body);
                           return std::move(p.errors);
                         }),
           acting_also_on(inserting_items_acting_on(census_of_assign({ast::AssignOperator::Assign, ast::AssignOperator::AddAssign,
                                                       ast::AssignOperator::SubAssign, ast::AssignOperator::MulAssign,
                                                       ast::AssignOperator::DivAssign, ast::AssignOperator::ModAssign,
                                                       ast::AssignOperator::LShiftAssign, ast::AssignOperator::RShiftAssign,
                                                       ast::AssignOperator::ZeroFillRShiftAssign,
                                                       ast::AssignOperator::BitOrAssign, ast::AssignOperator::BitXorAssign,
                                                       ast::AssignOperator::BitAndAssign, ast::AssignOperator::ExpAssign,
                                                       ast::AssignOperator::AndAssign, ast::AssignOperator::OrAssign,
                                                       ast::AssignOperator::NullishAssign}) |
                                                       census_of<ast::ParenExpr>()),
                          census_of<ast::ParenExpr>() | census_of_traits({CensusTrait::AssignValue})))
      .add("CaptureListRewriter", true, transforms::CaptureListRewriter(ast::TargetLanguage::Kotlin),
           acting_on(census_of_traits({CensusTrait::CaptureListMarker}), NodeCensus{}))
      .add("ReifiedGenericMarker", true, kotlin::ReifiedGenericMarker(c.enable_inline_reified),
           acting_on(census_of<ast::TsTypeParamDecl>()))
      .add("ExtApiRequestRewriter", true, transforms::ExtApiRequestRewriter{},
           acting_on(census_of_names({"kiv_request", "request"}), census_of_traits({CensusTrait::AnyType})))
      .add_unbuilt("CloudObjectImportRewriter", c.is_x, Optional)
      .add_declared("DeclarationStmtRewriter", true, transforms::DeclarationStmtRewriter{},
                    by_part_alone(as_declared(NodeCensus{})))
      .add_unbuilt("CompositionApiRewriter", c.is_x, Optional)
      .add_module_pass("ObjectLiteralMapOfWrapper", c.obj_to_map, kotlin::wrap_object_literals_in_map_of)
      .add_item_filtered("ZekMapOfRewriter", c.is_app || c.is_module || c.obj_to_map, kotlin::ZekMapOfRewriter{},
                         refusing([](kotlin::ZekMapOfRewriter& p, Module& m) {
                           visit::visit_mut_with(m, p);
                           return std::move(p.errors);
                         }),
                         // An item it walked whole and left no object literal in no longer holds
                         // any (nor their properties): the passes after it that act on object
                         // literals leave it out. Its pairs are `to` assignments.
                         taking(acting_on(census_of_names({"_zM", "zekMapOf"}), assignments({ast::AssignOperator::To})),
                                census_of<ast::ObjectLit, ast::Prop, ast::MethodProp>()),
                         // A pair whose key is a string is no assignment to a parameter.
                         [](const kotlin::ZekMapOfRewriter& p, NodeCensus& made) {
                           if (!p.made_computed_keys()) made = census_of_assign({ast::AssignOperator::To});
                         })
      .add_item_filtered("ArrayAsCastRewriter", true, kotlin::ArrayAsCastRewriter{},
                         refusing([](kotlin::ArrayAsCastRewriter& p, Module& m) {
                           visit::visit_mut_with(m, p);
                           return std::move(p.errors);
                         }),
                         // Its entry is its walk: what it acts on, its type tells.
                         acting_on(declared_acts_on<kotlin::ArrayAsCastRewriter>()))
      .add_declared("EtsImportRewriter", true, transforms::EtsImportRewriter{}, as_declared())
      // The automatic imports come from a table of the options; this road hands the row none,
      // so there is no name it could import.
      .add_idle("AutoImportInjector")
      // The arity table belongs to the pass that completes bare generic types.
      .add("AndroidViewRewriter", true, transforms::AndroidViewRewriter(&kotlin_type_arg_counts(), ast::TargetLanguage::Kotlin),
           acting_on(census_of_names({"Function", "Array", "Set", "Map", "getAndroidView"}),
                     census_of<ast::TsInstantiation>()))
      .add("InstantiationTypeArgEraser", true, kotlin::InstantiationTypeArgEraser{},
           acting_on(census_of<ast::TsInstantiation>()))
      .add("OperatorsLowering", true,
           transforms::OperatorsLowering(OperatorsLoweringSwitches{.a = c.is_x, .b = c.is_plugin, .c = false}),
           acting_on(census_of<ast::TsFnOrConstructorType>(), NodeCensus{}))
      .add_declared("ObjectPropExpander", true, transforms::ObjectPropExpander{}, as_declared(census_of<ast::FnExpr>()))
      .add_declared("EtsImportScanner", true, transforms::EtsImportScanner{}, as_declared())
      .add("JsPromiseTransform", true, transforms::JsPromiseTransform(c.json_object_class, true),
           by_part(acting_on(census_of_traits({CensusTrait::ObjectReturn}),
                             census_of_names({"Promise"}) | census_of_ident(Atom(c.json_object_class)))))
      .add_unbuilt("JsInteropPass", c.is_plugin && (!c.is_x || c.is_js_driven) && !c.kiv_ext_api_provider_name, Optional)
      .add("TypeAliasClassGenerator", true, transforms::TypeAliasClassGenerator{},
           acting_on(census_of<ast::TsTypeAliasDecl>()))
      // Object literals typed by an object-type alias (the module's own and the import files')
      // become calls of the class generated for it; those of an alias that stays an alias
      // stay JSON objects.
      .add_made_for_module<transforms::ObjectLitLowering>(
          "ObjectLitLowering", true, object_lit_lowering({}),
          // A typed declarator or class property of an array literal gets its type as a cast
          // too, and ZEKJSONObject.assign(...) cast to a type gets it as its type argument.
          acting_on(census_of<ast::ObjectLit, ast::ArrayLit, ast::TsAsExpr>()))
      .add("AvailabilityAttrRewriter", true, transforms::AvailabilityAttrRewriter("ZEKAndroid"),
           acting_on(census_of<ast::Decorator>()))
      // Imports follow only from the component base names.
      .add_module_pass("KotlinComponentImports", true,
                       [x = c.is_x](Module& m) { kotlin::add_component_imports(m, x); })
      .reach(inserting_items_acting_on(census_of_names({"ZEKComponent", "ZEKContainer"}), NodeCensus{}))
      .add("FnExprNameStripper", true, kotlin::FnExprNameStripper{}, acting_on(census_of<ast::FnExpr>(), NodeCensus{}))
      .add_module_pass("ConfiguredImportsPass", true,
                       [imports = std::move(c.imports)](Module& m) {
                         transforms::ensure_configured_imports(m.body, imports);
                       })
      .reach(inserting_items_acting_on(std::nullopt, NodeCensus{}))
      .add_item_filtered_in_place<transforms::ErrorCodeDeclRewriter>(
          "ErrorCodeDeclRewriter", true, walking([](transforms::ErrorCodeDeclRewriter& p, Module& m) { p.run(m.body); }),
                         // What it changes in members it did not walk (override marks, parameter
                         // types) the census does not count; members it adds change the list.
                         by_part(acting_on(census_of<ast::Class, ast::TsInterfaceDecl>(),
                                   census_of<ast::ClassProp, ast::TsLitType, ast::TsUnionOrIntersectionType, ast::TsTypeLit,
                                             ast::TsFnOrConstructorType>())),
          ast::TargetLanguage::Kotlin)
      .add("OverrideParamSuppressor", true, transforms::OverrideParamSuppressor(ast::TargetLanguage::Kotlin),
           acting_on(census_of<ast::RestPat>()))
      // Optional parameters get their null default on every Kotlin compile, right after the
      // override suppression.
      .add("OptionalParamDefaulter", true, transforms::OptionalParamDefaulter{},
           acting_on(census_of_traits({CensusTrait::OptionalParam}), census_of<ast::AssignPat>()))
      // A place typed `any` that the text gives null is typed Any?, while the conditionals
      // and switches it reads are still the source's, and a function's parameter that a call
      // of the module gives null. Only the items writing `any` are walked, and the calls are
      // read only where one is (a module without `any` is not read at all); the types it
      // makes are none the census counts.
      .add_made_for_module<kotlin::NullableAnyTypes>(
          "NullableAnyTypes", true,
          [](Module& m) {
            kotlin::NullableAnyTypes pass;
            pass.read_calls(m);
            return pass;
          },
          acting_on(census_of_traits({CensusTrait::AnyType}), NodeCensus{}))
      .add_module_pass("PlatformAvailabilityRewriter", true, items(transforms::remove_ios_guards))
      .reach(inserting_items_acting_on(census_of_names({"ZEKiOS"}), NodeCensus{}))
      // A member read of a name declared `any` that no test narrows has no Kotlin text and is
      // refused where it stands: looked for here, while the `any` the road writes itself are yet
      // to come and the code of other platforms is gone. Only a module with an item declaring a
      // name `any` is read, every item of it (a member read has no census).
      .add_masked_module_pass("AnyMemberReads", true,
                              [](Module& m, const std::vector<char>& walk) {
                                return refuse_on(kotlin::refuse_unnarrowed_any_member_reads_in_items(m, walk));
                              },
                              acting_on(census_of_traits({CensusTrait::AnyType}), NodeCensus{}))
      // Statements go into blocks at the top of the module and of namespaces: only the items
      // holding a namespace are walked.
      .add_item_filtered("RunBlockWrapper", c.run_blocks, kotlin::RunBlockWrapper{},
                         walking([](kotlin::RunBlockWrapper& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         inserting_items_acting_on(census_of<ast::TsModuleDecl>(), NodeCensus{}))
      .add("RegExpLiteralLowering", true, transforms::RegExpLiteralLowering{},
           by_part_alone(acting_on(census_of<ast::Regex>())))
      .add_declared("IntRangeLiteralRewriter", true, transforms::IntRangeLiteralRewriter{}, as_declared())
      // Declarations of one enum name merge once their members' values are written out.
      .add_module_pass("EnumDeclMerger", true, items(transforms::merge_enum_declarations))
      .reach(changing_items_acting_on(census_of<ast::TsEnumDecl>()))
      .add_module_pass("EnumValueReads", true, kotlin::read_enum_values)
      .reach(changing_items_acting_on(census_of<ast::TsEnumDecl>()))
      .add("AutoImportRefScanner", true, transforms::AutoImportRefScanner{}, acting_on(census_of<ast::ClassExpr>()))
      // A loop's lowering reads only the loop (its labels are inside the part, closures are
      // counted from the loop in), and a list of parts whose `var` heads would move is walked
      // the pass's own way, never alone: the lowering keeps to its parts.
      .add_item_filtered("LoopsLowering", true, transforms::LoopsLowering(ast::TargetLanguage::Kotlin),
                         walking([](transforms::LoopsLowering& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         // A loop whose step is skipped on its first turn tests a flag of its own.
                         by_part_alone(inserting_items_acting_on(census_of<ast::ForStmt>(),
                                       census_of<ast::IfStmt, ast::WhileStmt>() | assignments({ast::AssignOperator::Assign}) |
                                           census_of_unary({UnaryOperator::Bang}) |
                                           census_of_traits({CensusTrait::TestedName}))),
                         // A plain lowering only moves what the loop held, into a while loop.
                         [](const transforms::LoopsLowering& p, NodeCensus& made) {
                           if (!p.made_new_syntax()) made = census_of<ast::WhileStmt>();
                         })
      .add_declared("ThrowableCatchParam", true, kotlin::ThrowableCatchParam{}, by_part_alone(as_declared(NodeCensus{})))
      // A member or statement without an async function is left as it is; an async function's
      // own body is moved whole into the function it returns (its statements become one), which
      // holds what the body held and an async function: the parts of an item it walked gain that.
      .add("AsyncFunctionLowering", true, kotlin::AsyncFunctionLowering("w", 0),
           by_part_from_enclosing(acting_on(census_of_traits({CensusTrait::AsyncFunction}),
                                            census_of<ast::FnExpr, ast::Decorator>() | census_of_names({"ZEKPromise"}) |
                                                census_of_traits({CensusTrait::AsyncFunction, CensusTrait::AnyType}))))
      .add_unbuilt("WatchCallRewriter", c.is_plugin, Optional)
      .add("ParamReassignRewriter", true, transforms::ParamReassignRewriter{},
           by_part(acting_on(census_of_traits({CensusTrait::ParamAssigned}), NodeCensus{})))
      .add("ConstructorMethodRewriter", true, kotlin::ConstructorMethodRewriter{},
           acting_on(census_of<ast::Constructor>() | census_of_names({"$constructor"})))
      .add_module_pass("KotlinCustomElementRegistrar", c.is_plugin && c.is_dom2 && c.plugin_id.has_value(),
                       [name = c.plugin_id.value_or(""), dom2 = c.is_dom2](Module& m) {
                         kotlin::register_custom_element(m, name, dom2);
                       })
      // Static members leave the member list; the members left keep their census. Of those, only
      // the ones holding a static member (of a nested class) are walked.
      .add("StaticMembersToCompanion", true, kotlin::StaticMembersToCompanion{},
           removing_parts(by_part(acting_on(census_of_traits({CensusTrait::StaticMember}), NodeCensus{}))))
      // Getters and setters become properties with get()/set(value) accessors once static ones
      // sit in the companion; a static accessor is an instance property of the companion object.
      // The accessor annotations below see the merged properties.
      .add("AccessorPropMerger", true, transforms::AccessorPropMerger(false),
           acting_on(census_of_traits({CensusTrait::Accessor}),
                     census_of<ast::ClassProp, ast::ClassMethod, ast::Param, ast::FnExpr>() |
                         assignments({ast::AssignOperator::Assign})))
      // No automatic-import table on this road: no used name matches one.
      .add_idle("AutoImportNameMatcher")
      // A part (a statement of a function's body, a class member) starts with no loops around
      // it, however it is reached: the lowering keeps to its parts.
      .add_made_for_module<kotlin::SwitchLowering>(
          "SwitchLowering", true, [](Module& m) { return kotlin::SwitchLowering(m); },
          by_part_alone(acting_on(census_of<ast::SwitchStmt>(), census_of<ast::IfStmt, ast::DoWhileStmt, ast::SeqExpr>())),
          // The sequences are those of empty cases' tests joined to the next case's.
          [](const kotlin::SwitchLowering& p, NodeCensus& made) {
            if (!p.joined_case_tests()) made = census_of<ast::IfStmt, ast::DoWhileStmt>();
          })
      // One walk for both rows: a conditional's rewrite moves its test and branches into an if
      // without looking at them, and ~x's wraps its operand in a call, looking only for a
      // negative literal, which the other never makes; neither makes what the other acts on.
      .add("CondExprRewriter", true, JoinedEnterHooks(kotlin::CondExprRewriter{}, kotlin::BitwiseNotLowering{}),
           joined_reach("CondExprRewriter",
                        by_part_alone(acting_on(declared_acts_on<kotlin::CondExprRewriter>(), census_of<ast::IfStmt>())),
                        by_part_alone(acting_on(census_of_unary({UnaryOperator::Tilde}), NodeCensus{}))))
      .fused_with({"BitwiseNotLowering"})
      .add_module_pass("DeclarationExportStripper", c.strip_exports, items(transforms::strip_module_exports))
      .add_unbuilt("ReactiveObjectTransform", c.is_x && !c.disable_reactive_object, Optional)
      // The application object and getApp follow the App component class the module holds.
      .add_module_pass("KvueAppPass", c.is_app && app_found,
                       [prefix = c.kvue_class_name_prefix](Module& m) { pages::generate_app_class(prefix, m); })
      // Classes are annotated where they stand; the clashes of top-level declarations are
      // read from the item list. An override that leaves an accessor to a base class of the
      // module gets one calling the base's first (set(value) { super.x = value }).
      .add_item_filtered("KotlinAccessorAnnotator", true, kotlin::KotlinAccessorAnnotator{},
                         walking([](kotlin::KotlinAccessorAnnotator& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         by_part_from_enclosing(inserting_items_acting_on(census_of<ast::Class>(),
                                                   census_of<ast::TsAsExpr, ast::ClassProp, ast::ClassMethod,
                                                             ast::Decorator, ast::FnExpr, ast::Param>() |
                                                       assignments({ast::AssignOperator::Assign}) |
                                                       census_of_traits({CensusTrait::Accessor}))))
      // A logical assignment statement of a value that is no Boolean assigns under an if whose
      // test ConditionTests writes below (`n ||= 2` is `if (!n) n = 2`): only the items holding
      // one are walked; the declared types are read from every item.
      .add_masked_module_pass("LogicalAssignTests", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                kotlin::lower_tested_logical_assignments_in_items(m, walk);
                                return {};
                              },
                              acting_on(census_of_assign({ast::AssignOperator::AndAssign, ast::AssignOperator::OrAssign}),
                                        census_of<ast::IfStmt>() | census_of_traits({CensusTrait::TestedName}) |
                                            assignments({ast::AssignOperator::Assign}) |
                                            census_of_unary({ast::UnaryOperator::Bang})))
      .add_item_filtered("OperatorAssignRewriter", true, transforms::OperatorAssignRewriter{},
                         walking([](transforms::OperatorAssignRewriter& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         // Only these ten compound forms are expanded; items holding only += and
                         // the like are left out. An expansion reads only its assignment, and the
                         // temporaries some need are made by a second walk of their whole items.
                         by_part_alone(inserting_items_acting_on(
                             census_of_assign({ast::AssignOperator::LShiftAssign, ast::AssignOperator::RShiftAssign,
                                               ast::AssignOperator::ZeroFillRShiftAssign, ast::AssignOperator::BitOrAssign,
                                               ast::AssignOperator::BitXorAssign, ast::AssignOperator::BitAndAssign,
                                               ast::AssignOperator::NullishAssign, ast::AssignOperator::ExpAssign, ast::AssignOperator::AndAssign,
                                               ast::AssignOperator::OrAssign}),
                             assignments({ast::AssignOperator::Assign}) |
                                 census_of_traits({CensusTrait::LogicalAnd, CensusTrait::LogicalOr}))),
                         // A `&&` or `||` only where a `&&=` or `||=` was expanded: the tests below
                         // walk the items holding one.
                         [](const transforms::OperatorAssignRewriter& p, NodeCensus& made) {
                           if (!p.made_logical())
                             made = without(made, census_of_traits({CensusTrait::LogicalAnd, CensusTrait::LogicalOr}));
                         })
      .add("MethodPropLowering", true, kotlin::MethodPropLowering{}, acting_on(census_of<ast::MethodProp>()))
      .add("ClassRefRewriter", true, kotlin::ClassRefRewriter{},
           by_part_alone(acting_on(census_of_names({"getKotlinClass", "getJavaClass", "getKotlinFunction"}), NodeCensus{})))
      // The option writes every named base as a call; a class of the module is called whatever
      // it says, since Kotlin requires that call of a class that has a constructor.
      // Only the items holding a class with a base are walked; a base is looked up among every
      // item's classes. What a forwarding constructor holds comes from its base: the items it changed
      // are counted afresh.
      .add_masked_module_pass("SuperConstructorCall", true,
                              [every_base = c.constructor_invocation](Module& m, MaskedItems& items)
                                  -> std::expected<void, ErrorChain> {
                                std::vector<char> unchanged(m.body.size(), 0);
                                kotlin::write_super_constructor_calls_in_items(m, items.walk, every_base, &unchanged);
                                for (size_t i = 0; i < unchanged.size(); ++i)
                                  if (unchanged[i]) items.left_as_it_was(i);
                                return {};
                              },
                              acting_on(census_of_traits({CensusTrait::ClassWithBase})))
      .add("OptionalChainRewriter", true, kotlin::OptionalChainRewriter{},
           by_part_alone(acting_on(census_of<ast::OptChainExpr>())))
      .add_declared("OptionalIndexGetRewriter", true, kotlin::OptionalIndexGetRewriter{}, by_part_alone(as_declared()))
      // Objects that become maps are not split into builder functions.
      .add_masked_module_pass("HugeLiteralSplitter", !c.obj_to_map,
                              [](Module& m, const std::vector<char>& walk) {
                                return refuse_on(transforms::run_huge_literal_splitter(m.body, walk));
                              },
                              inserting_items_acting_on(census_of<ast::ObjectLit, ast::ArrayLit>(),
                                       census_of<ast::FnDecl, ast::ObjectLit, ast::ArrayLit, ast::TsUnionOrIntersectionType>() |
                                           assignments({ast::AssignOperator::Assign, ast::AssignOperator::To}) |
                                           census_of_names({"ZEKJSONObject"}) |
                                           census_of_traits({CensusTrait::AnyType, CensusTrait::Sum})))
      // Without narrowing the pass changes nothing.
      .add("TypeofCheckRewriter", true, transforms::TypeofCheckRewriter(c.enable_narrow_type, ast::TargetLanguage::Kotlin),
           acting_on(c.enable_narrow_type ? census_of_unary({UnaryOperator::TypeOf}) : NodeCensus{}))
      // Values given to names, divisions and, with number objects, calls of Number: untyped
      // names alone get annotations, typed ones only number objects.
      .add("NumberLowering", true, transforms::NumberLowering(c.enable_zek_number),
           by_part_alone(acting_on(c.enable_zek_number ? census_of_traits({CensusTrait::NumberValue, CensusTrait::Division}) |
                                                       census_of_names({"Number"})
                                                 : census_of_traits({CensusTrait::UntypedNumberValue, CensusTrait::Division}),
                             census_of<ast::TsAsExpr>())))
      .add("NumberStaticsRewriter", true, kotlin::NumberStaticsRewriter{},
           by_part_alone(acting_on(census_of_names({"Number"}) | census_of_unary({UnaryOperator::TypeOf}),
                                   census_of<ast::TsAsExpr>())))
      .add("IdentMapRenamer", true, transforms::IdentMapRenamer(kotlin_global_renamer()),
           by_part_alone(acting_on(kotlin_renames.acts_on, kotlin_renames.creates)))
      // A loop's lowering reads only the loop; the declarations of outliving `var` heads go into
      // the list the loop stands in, which is then walked the pass's own way, never alone.
      .add_item_filtered("ForInOfLowering", true, transforms::ForInOfLowering{},
                         walking([](transforms::ForInOfLowering& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         by_part_alone(inserting_items_acting_on(census_of<ast::ForInStmt, ast::ForOfStmt>(),
                                                   census_of<ast::ForInStmt>() |
                                                       assignments({ast::AssignOperator::Assign}) |
                                                       census_of_traits({CensusTrait::AnyType}))))
      // The cloud calls it rewrites are those of the names in its table, which this road
      // leaves empty.
      .add_idle("CloudFunctionCallRewriter")
      // Only the items naming Record hold one.
      .add_masked_module_pass("RecordTypes", true,
                              [json = c.json_object_class](Module& m, const std::vector<char>& walk)
                                  -> std::expected<void, ErrorChain> {
                                kotlin::write_record_types_in_items(m, walk, json);
                                return {};
                              },
                              acting_on(census_of_names({"Record"}), census_of_ident(Atom(c.json_object_class))))
      // A name of a union type (which becomes Any just below) read after a test of the member
      // it holds is cast to that member where Kotlin cannot read an Any, as is one declared
      // `any`: only the items holding a typeof or an instanceof are walked; the declared types
      // are read from every item.
      .add_masked_module_pass("NarrowedUnionReads", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                kotlin::cast_narrowed_union_reads_in_items(m, walk);
                                return {};
                              },
                              acting_on(census_of_unary({UnaryOperator::TypeOf}) | census_of_traits({CensusTrait::InstanceOf}),
                                        census_of<ast::TsAsExpr, ast::ParenExpr>()))
      .add("TypeAnnRewriter", true, transforms::TypeAnnRewriter(c.json_object_class),
           by_part_alone(acting_on(census_of<ast::TsLitType, ast::TsUnionOrIntersectionType, ast::TsTypeLit>(),
                                   census_of_ident(Atom(c.json_object_class)) | census_of_traits({CensusTrait::AnyType}))))
      // A member read of a name declared with an alias Kotlin now writes as Any is refused: only
      // a module with such an alias is walked, every item of it (a member read has no census).
      .add_masked_module_pass("UnionMemberReads", true,
                              [](Module& m, const std::vector<char>& walk) {
                                return refuse_on(kotlin::refuse_union_member_reads_in_items(m, walk));
                              },
                              PassReach{std::nullopt, NodeCensus{}, ItemChanges::None})
      // A nullable member read again after its test is asserted, as Kotlin narrows no
      // mutable property. The members are declared by class properties and property
      // signatures, the tests are those of ifs, conditionals and &&: only the items holding one
      // of these are walked, and the members are read from those holding a declaration.
      .add_masked_module_pass("NarrowedMemberReads", true,
                              [](Module& m, MaskedItems& items) -> std::expected<void, ErrorChain> {
                                std::vector<char> declaring(m.body.size(), 0);
                                for (size_t i = 0; i < declaring.size(); ++i)
                                  declaring[i] = (i >= items.walk.size() || items.walk[i]) &&
                                                 items.may_hold(i, census_of<ast::ClassProp, ast::TsPropertySignature>());
                                kotlin::assert_narrowed_member_reads_in_items(m, items.walk, &declaring);
                                return {};
                              },
                              acting_on(census_of<ast::ClassProp, ast::TsPropertySignature, ast::IfStmt, ast::CondExpr>() |
                                            census_of_traits({CensusTrait::LogicalAnd}),
                                        NodeCensus{}))
      // A tested name of a type that is no Boolean is compared as the test means it, and a `||`
      // or `&&` read as a value of such names chooses by that test: only the items holding a
      // test of a name (an if, a loop, a conditional), a `||` or a `&&` are walked; the declared
      // types are read from every item.
      .add_masked_module_pass("ConditionTests", true,
                              [](Module& m, const std::vector<char>& walk) {
                                return refuse_on(kotlin::compare_tested_values_in_items(m, walk));
                              },
                              acting_on(census_of_traits({CensusTrait::TestedName, CensusTrait::LogicalOr,
                                                          CensusTrait::LogicalAnd}),
                                        census_of<ast::IfStmt, ast::ArrowExpr>() |
                                            census_of_traits({CensusTrait::LogicalAnd})))
      // Kotlin's `===` is identity: a strict equality of strings, booleans or numbers compares
      // their values. Only the items holding one are walked; the declared types are read from
      // every item.
      .add_masked_module_pass("StrictEqualities", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                transforms::compare_strictly_in_items(m, walk, transforms::EqualityRoad::Kotlin);
                                return {};
                              },
                              acting_on(census_of_traits({CensusTrait::StrictEquality}), NodeCensus{}))
      // A number's `+` of a string writes the number as its text, by the same declared types:
      // only the items holding a `+` that may add a string to a number (or a `+=` read as a
      // value, which is written as one) are walked; the constants the sums read are read from
      // every item.
      .add_masked_module_pass("NumberStringSums", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                kotlin::write_number_string_sums_in_items(m, walk);
                                return {};
                              },
                              acting_on(census_of_traits({CensusTrait::Sum}), census_of<ast::ParenExpr>()))
      // A type naming a global that Kotlin and its runtime lack is refused where it stands, as
      // a read of it is by the finish walk: only the items naming one are read, once the names
      // are the ones Kotlin reads.
      .add_masked_module_pass("UnofferedGlobalTypes", true,
                              [](Module& m, const std::vector<char>& walk) {
                                return refuse_on(transforms::UnofferedGlobalReads::types_refused(
                                    m, walk, transforms::GlobalsRoad::Kotlin));
                              },
                              acting_on(census_of_names({"TypeError", "Date"}), NodeCensus{}))
      // A reference to a generic declaration of the module short of arguments gets the
      // defaults, once they are types Kotlin writes (the defaults copied are types already
      // rewritten) and the tests and comparisons above have read the types as written: only a
      // module declaring type parameters has any, anywhere in it.
      .add_module_pass("DefaultTypeArgs", true, kotlin::fill_default_type_args)
      .reach(changing_items_acting_on(census_of<ast::TsTypeParamDecl>()))
      .add_unbuilt("TypeAliasClassFiles", c.split_class && c.is_app && app_found, Optional)
      // Only a module with imports has any to sort: one without keeps its census.
      .add_module_pass("sort_module_items", true, items(transforms::sort_module_items))
      .reach(PassReach{census_of<ast::ImportDecl>(), NodeCensus{}, ItemChanges::Any})
      // Sequences (and the bare temporaries assigned right after their declaration) that the
      // passes above and the bundle's lowerings leave become statements, before the results
      // of the functions are typed from their returns. Only the items holding a sequence, or
      // a bare temporary's declaration, are walked into; the item list is rewritten whole.
      .add_masked_module_pass("SequenceStatements", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                kotlin::split_sequence_statements_in_items(m, walk);
                                return {};
                              },
                              changing_items_acting_on(census_of<ast::SeqExpr>() |
                                                       census_of_traits({CensusTrait::BareDeclarator})));
  return k;
}

// Never destroyed: a call still running on a worker thread as the process ends may look a
// plan up after static objects are gone.
// The plans of recent calls' options (and whether their modules declare the app class).
using KotlinChainPlans = ChainPlans<KotlinChainOptions, CensusChain>;
KotlinChainPlans& kotlin_chain_plans() {
  static KotlinChainPlans& plans = *new KotlinChainPlans(kKotlinChainPlansKept);
  return plans;
}

}  // namespace

size_t kotlin_chain_plans_kept() { return kotlin_chain_plans().size(); }

CensusChain build_kotlin_pass_chain(const KotlinPassOptions& c, ModuleNamesRecord&& names) {
  CensusChain k(kotlin_chain_plans().plan_for(c, kotlin_app_found(c, names), plan_kotlin_pass_chain));
  k.give_made_for_module("ObjectLitLowering", object_lit_lowering(std::move(names.object_types)));
  k
      // Kotlin reads a block body without a declared result as returning Unit: what returns a
      // value gets its type once every pass has shaped the returns (a function returned as a
      // function type returns what that type returns). Kotlin labels only loops and lambdas: a
      // labelled statement that is no loop becomes a labelled one-pass loop, once the loops are
      // in their final shape. Optional calls of methods and this["k"] reads of class members,
      // as Kotlin reads them; a destructuring pattern left is refused. All in one walk (see
      // kotlin_finish.h).
      // Kotlin declares a variable with a type or a value: the same walk reads the variables.
      // When a source map is made, the walk notes the names it is given on its way.
      .add_checked_module_pass("ExpectedResultTypes", true,
                               [names = c.finish_names](Module& m) {
                                 return refuse_on(finish_and_check_kotlin_module(m, names));
                               })
      .fused_with({"ResultTypeFiller", "LabelledBlockLowering", "promote_by_js_deferred", "MemberRefRewriter",
                   "KotlinUntypedDeclarations"})
      // A default-exported value, which the printer could only print as a bare top-level
      // expression, gets a name.
      .add_module_pass("bind_default_export_values", true, [names = c.finish_names](Module& m) {
        // A name given is one the walk above has not noted.
        if (transforms::bind_default_export_values(m.body) && names) names->noted = false;
      });
  return k;
}

PassChain build_kotlin_prepare_chain(loader::PlatformEnv& env, const KotlinPassOptions& options,
                                     ModuleNamesRecord& names, ModuleCensus& census) {
  PassChain k;
  // Kotlin's secondary constructors take no `val` parameters: a constructor's parameter
  // properties become class properties assigned in its body before any pass (or name table)
  // reads the class. One walk, which also takes the census the chain starts from.
  k.add_module_pass("ParamPropLowering", true,
                    [&env, &options, &names, &census](Module& m) {
                      names = prepare_module_names(m, load_import_declarations(env, options.artifact_declarations),
                                                   true, &census);
                    })
      .fused_with({"UnionMemberTypeRewriter", "collect_module_names"});
  return k;
}

records::TaskResult<void> run_kotlin_passes(loader::PlatformEnv& env, Module& module, const std::string& package,
                                            const KotlinPassOptions& options) {
  // A call's own marks, where the environment brings none.
  std::optional<HygieneGlobals> local_hygiene;
  HygieneGlobals::Scope scope(env.hygiene ? *env.hygiene : local_hygiene.emplace());
  if (!package.empty()) module.package = SharedText(package);
  ModuleCensus census;
  ModuleNamesRecord names;
  if (auto r = build_kotlin_prepare_chain(env, options, names, census).run(module); !r)
    return std::unexpected(std::move(r.error()));
  CensusChain chain = build_kotlin_pass_chain(options, std::move(names));
  chain.use_first_census(std::move(census));
  if (auto r = chain.run(module); !r) return std::unexpected(std::move(r.error()));
  return {};
}

}  // namespace zek::driver
