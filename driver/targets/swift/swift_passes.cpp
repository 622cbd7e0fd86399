#include "driver/targets/swift/swift_passes.h"

#include <algorithm>
#include <expected>
#include <memory>
#include <utility>
#include <vector>

#include "common/hygiene.h"
#include "chain/census/census_counting.h"
#include "chain/census/pass_reaches.h"
#include "chain/chain_plans.h"
#include "driver/targets/common/module_prepare.h"

#include "transforms/common/auto_import_refs.h"
#include "transforms/common/availability_attrs.h"
#include "transforms/common/capture_lists.h"
#include "transforms/common/class_members.h"
#include "transforms/common/configured_imports.h"
#include "transforms/common/default_export_values.h"
#include "transforms/common/dollar_idents.h"
#include "transforms/common/enum_values.h"
#include "transforms/common/ets_imports.h"
#include "transforms/common/ext_api_requests.h"
#include "transforms/common/for_in_of.h"
#include "transforms/common/generic_args.h"
#include "transforms/common/ident_map.h"
#include "transforms/common/if_blocks.h"
#include "transforms/common/import_sort.h"
#include "transforms/common/interface_conformance.h"
#include "transforms/common/js_promises.h"
#include "transforms/common/loops.h"
#include "transforms/common/module_exports.h"
#include "transforms/common/module_name_tables.h"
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
#include "transforms/common/unbound_imports.h"
#include "transforms/swift/any_hashable.h"
#include "transforms/swift/argument_labels.h"
#include "transforms/swift/array_spreads.h"
#include "transforms/swift/bare_temporaries.h"
#include "transforms/swift/builtin_names.h"
#include "transforms/swift/class_adjustments.h"
#include "transforms/swift/codable.h"
#include "transforms/swift/completion_handlers.h"
#include "transforms/swift/custom_elements.h"
#include "transforms/swift/dates.h"
#include "transforms/swift/errors.h"
#include "transforms/swift/escaping_closures.h"
#include "transforms/swift/finally_exits.h"
#include "transforms/swift/fn_args.h"
#include "transforms/swift/if_type_guards.h"
#include "transforms/swift/import_aliases.h"
#include "transforms/swift/instanceof.h"
#include "transforms/swift/interface_objects.h"
#include "transforms/swift/json_type_args.h"
#include "transforms/swift/named_functions.h"
#include "transforms/swift/new_array.h"
#include "transforms/swift/objc_members.h"
#include "transforms/swift/object_props.h"
#include "transforms/swift/override_accessors.h"
#include "transforms/swift/promises.h"
#include "transforms/swift/result_types.h"
#include "transforms/swift/set_type_args.h"
#include "transforms/swift/struct_inits.h"
#include "transforms/swift/switch_defaults.h"
#include "transforms/swift/unwritable_forms.h"
#include "transforms/pages/app_class.h"

namespace zek::driver {

using ast::Module;

namespace {

// The Codable row over the items marked in `walk`: the typed JSON calls of them all fill the
// Codable type set before their data classes are made Codable. Each item is walked one level
// down, as the item list's walk does.
void make_codable(swift::CodableState& state, Module& m, const std::vector<char>& walk) {
  auto each_marked = [&](auto& pass) {
    for (size_t i = 0; i < m.body.size(); ++i) {
      if (i < walk.size() && !walk[i]) continue;
      ++pass.walk_state.depth;
      visit::visit_mut_with(m.body[i], pass);
      --pass.walk_state.depth;
    }
  };
  swift::JsonTypeArgRewriter json(state);
  each_marked(json);
  swift::SwiftCodableDataClass classes(state);
  each_marked(classes);
}

// The rows of the table below.
constexpr size_t kSwiftChainRows = 72;

// The rows that may refuse their input share the one describer of a call rather than a copy
// each (none in a plan, whose passes never run).
using Described = std::shared_ptr<const DescribeDiagnostic>;

// The work of the rows that read what one call alone brings: a chain's plan is made with none
// of it, and each call gives those rows their passes (see build_swift_pass_chain).
//
// Object literals typed by an alias a generated class stands for become instances of it.
std::function<transforms::ObjectLitLowering(Module&)> object_lit_lowering(swift::ObjectTypeAliases&& types) {
  return [object_lits = std::make_shared<transforms::ObjectLitTypes>(transforms::split_object_lit_types(std::move(types)))](
             Module& m) {
    transforms::ObjectLitLowering pass(object_lits->classes, swift::swift_make_class_instance, object_lits->json);
    pass.collect_interfaces(m.body);
    pass.collect_signatures(m.body);
    return pass;
  };
}

// Classes as values, and type tests. Only a module holding a type test, a read of a
// capitalised name or a class of another name has anything to rewrite; a module the rewrite
// left as it was keeps its census, one it changed is counted afresh.
std::expected<void, ErrorChain> rewrite_class_values(Module& m, MaskedItems& items) {
  const NodeCensus class_reads = census_of_traits(
      {CensusTrait::InstanceOf, CensusTrait::CapitalNameRead, CensusTrait::UncommonClassName});
  bool reads = false;
  for (size_t i = 0; i < m.body.size() && !reads; ++i) reads = items.may_hold(i, class_reads);
  if (reads) {
    swift::SwiftInstanceofRewriter pass;
    visit::visit_mut_with(m.body, pass);
    if (pass.made_metatypes() || pass.made_type_tests()) return {};
  }
  for (size_t i = 0; i < m.body.size(); ++i) items.left_as_it_was(i);
  return {};
}

std::function<std::expected<void, ErrorChain>(Module&)> import_aliases(Described described) {
  return [described](Module& m) -> std::expected<void, ErrorChain> {
    if (auto refused = road::refuse_with(transforms::refuse_unbound_swift_imports(m.body), *described); !refused)
      return refused;
    swift::rewrite_import_aliases(m);
    return {};
  };
}

std::function<std::expected<void, ErrorChain>(Module&)> objc_members(std::string package, transforms::AtomSet exported,
                                                                      Described described) {
  return [state = swift::SwiftObjcMembers::State{std::move(package), std::move(exported)}, described](Module& m) {
    return road::refuse_with(swift::expose_to_objc(m, state), *described);
  };
}

// The Codable row's state: its first walk (the typed JSON calls) fills the Codable type set
// that its second (the generation) reads.
MaskedModulePass::Fn codable_data_classes(std::shared_ptr<swift::CodableState> codable) {
  return [codable](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
    make_codable(*codable, m, walk);
    return {};
  };
}

MaskedModulePass::Fn finally_exits(Described described) {
  return [described](Module& m, const std::vector<char>& walk) {
    return road::refuse_with(swift::refuse_finally_exits_in_items(m, walk), *described);
  };
}

MaskedModulePass::Fn interface_objects(Described described) {
  return [described](Module& m, const std::vector<char>& walk) {
    return road::refuse_with(swift::declare_interface_objects(m, walk), *described);
  };
}

MaskedModulePass::Fn named_functions(Described described) {
  return [described](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
    if (std::ranges::none_of(walk, [](char w) { return w != 0; }) && walk.size() >= m.body.size()) return {};
    return road::refuse_with(swift::declare_named_functions(m), *described);
  };
}

MaskedModulePass::Fn array_spreads(Described described, bool runtime_arrays) {
  return [described, runtime_arrays](Module& m, const std::vector<char>& walk) {
    return road::refuse_with(swift::write_array_spreads(m, runtime_arrays, walk), *described);
  };
}

// The plan of the table below for the switches `s` (and whether the module declares
// function-type aliases, which decides what SwiftEscapingClosures acts on): every row but the
// last two, which note one call's source-map names, with the rows above made for a module of
// no index and no describer. Its passes never run: each call's chain copies those of the rows
// that run, and is given those of the rows above.
CensusChain plan_swift_pass_chain(const swift::SwiftChainSwitches& s, bool fn_type_aliases) {
  using enum RowGate;
  using namespace row_reach;
  using ast::AssignOperator;
  auto items = [](auto fn) { return [fn](Module& m) { fn(m.body); }; };
  const std::string json_object_type = s.json_object_class_name.empty() ? "ZEKJSONObject" : s.json_object_class_name;

  // The built-in classes the renamer gives their runtime names (Array and Map only with the
  // runtime's own arrays and maps: its table tells).
  const RenameCensus runtime_names = census_of_renames(s.renamer->renames());
  const std::optional<NodeCensus> escaping_acts_on =
      fn_type_aliases ? std::nullopt : std::optional(census_of<ast::TsFnOrConstructorType>());

  CensusChain k;
  // The instanceof row keys on the reads of classes, which only this chain has counted.
  k.count_class_reads();
  // The call adds the last rows.
  k.reserve_rows(kSwiftChainRows);
  // A class's own heritage clause is rewritten where the class stands; a member holding no
  // class is left as it is.
  k.add_declared("SwiftImplementsRewriter", true, swift::SwiftImplementsRewriter{},
                 by_part_alone(as_declared(NodeCensus{})))
      // Only top-level interfaces are read, dropped (Kiv's) or extended.
      .add_module_pass("cloud_provider_step", s.cloud_provider, items(transforms::rewrite_provider_interfaces))
      .reach(changing_items_acting_on(census_of<ast::TsInterfaceDecl>()))
      .add_module_pass("import_removal_step", s.remove_imports, items(transforms::remove_import_decls))
      .reach(changing_items_acting_on(census_of<ast::ImportDecl>()))
      // The Swift printer reads the capture-list markers: on this road the pass keeps them all.
      .add("CaptureListRewriter", true, transforms::CaptureListRewriter(ast::TargetLanguage::Swift),
           acting_on_nothing())
      .add("ExtApiRequestRewriter", true, transforms::ExtApiRequestRewriter{},
           by_part_alone(acting_on(census_of_names({"kiv_request", "request"}), census_of_traits({CensusTrait::AnyType}))))
      .add_declared("SwiftSwitchDefaultAdder", true, swift::SwiftSwitchDefaultAdder{},
                    by_part_alone(as_declared(NodeCensus{})))
      // Only a construction whose callee is the name Array is rewritten; the first element
      // becomes an assignment to the label (of whatever name), the callee an instantiation
      // where the construction had type arguments.
      .add("SwiftNewArrayRewriter", s.new_array, swift::SwiftNewArrayRewriter{},
           by_part_alone(acting_on(census_of_names({"Array"}),
                                   assignments({AssignOperator::Assign}) | census_of<ast::TsInstantiation>())))
      // The abstract members of the module's classes are read from the whole item list; only
      // classes are rewritten.
      .add_item_filtered("SwiftGetSetRewriter", true, swift::SwiftGetSetRewriter{},
                         walking([](swift::SwiftGetSetRewriter& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         // Backing properties, accessors (a setter takes a value that it assigns)
                         // and the properties they merge into.
                         acting_on(census_of<ast::Class>(),
                                   census_of<ast::ClassProp, ast::ClassMethod, ast::Param>() |
                                       census_of_assign({AssignOperator::Assign}) |
                                       census_of_traits({CensusTrait::Accessor})),
                         // A walk that only marked overrides made none of them.
                         [](const swift::SwiftGetSetRewriter& p, NodeCensus& made) {
                           if (!p.made_members()) made = NodeCensus{};
                         })
      // Bare generic types and instanceof operands of these names get their type arguments
      // (the getAndroidView step is off on Swift).
      .add("AndroidViewRewriter", true,
           transforms::AndroidViewRewriter(s.generic_arity_table, ast::TargetLanguage::Swift),
           by_part_alone(acting_on(census_of_names({"Function", "Array", "Set", "Map"}),
                                   census_of<ast::TsInstantiation>() | census_of_traits({CensusTrait::AnyType}))))
      // A name the module declares as a class may stand anywhere as a value (the census counts
      // no such names): every item is walked, where the module may hold what it rewrites.
      .add_masked_module_pass("SwiftInstanceofRewriter", true, rewrite_class_values,
                              PassReach{std::nullopt, std::nullopt, ItemChanges::None})
      .add_declared("DeclarationStmtRewriter", true, transforms::DeclarationStmtRewriter{},
                    by_part_alone(as_declared(NodeCensus{})))
      // A default's binding gets a keyword type, and an expression body a block that returns it:
      // nothing the census counts.
      .add_declared("EtsImportRewriter", true, transforms::EtsImportRewriter{},
                    by_part_alone(as_declared(NodeCensus{})))
      // The automatic imports come from a table of the options; this road hands the row none,
      // so there is no name it could import.
      .add_idle("AutoImportInjector")
      // Whatever the switches, only a function type in a type annotation is wrapped.
      .add("OperatorsLowering", true,
           transforms::OperatorsLowering(
               transforms::OperatorsLoweringSwitches{.a = s.is_pure_swift, .b = s.is_plugin, .c = true}),
           by_part_alone(acting_on(census_of<ast::TsFnOrConstructorType>(), NodeCensus{})))
      // A method entry becomes a function expression (whatever its key, on Swift).
      .add_declared("SwiftObjectPropExpander", true, swift::SwiftObjectPropExpander{},
                    by_part_alone(as_declared(census_of<ast::FnExpr>())))
      .add_declared("EtsImportScanner", true, transforms::EtsImportScanner{},
                    by_part_alone(as_declared(NodeCensus{})))
      // Without the promise switch a function returning an object literal only gets the type
      // it returns (which may be any name a cast says): its item is counted afresh.
      .add("JsPromiseTransform", true, transforms::JsPromiseTransform(s.json_object_class_name, false),
           by_part(acting_on(census_of_traits({CensusTrait::ObjectReturn}))))
      .add_unbuilt("js_interop_step", s.js_interop, Optional)
      .add("TypeAliasClassGenerator", true, transforms::TypeAliasClassGenerator(ast::TargetLanguage::Swift),
           acting_on(census_of<ast::TsTypeAliasDecl>()))
      // Object literals typed by an object-type alias become instances of the class generated
      // for it; those of an alias that stays an alias stay JSON objects.
      .add_made_for_module<transforms::ObjectLitLowering>(
          "ObjectLitLowering", true, object_lit_lowering({}),
          // A typed declarator or class property of an array literal gets its type as a cast
          // too, and ZEKJSONObject.assign(...) cast to a type gets it as its type argument.
          acting_on(census_of<ast::ObjectLit, ast::ArrayLit, ast::TsAsExpr>()))
      .add("AvailabilityAttrRewriter", true, transforms::AvailabilityAttrRewriter("ZEKiOS"),
           by_part_alone(acting_on(census_of<ast::Decorator>())))
      .add_module_pass("import_declaration_step", true,
                       [imports = s.imports](Module& m) {
                         transforms::ensure_configured_imports(m.body, imports);
                       })
      .reach(inserting_items_acting_on(std::nullopt, NodeCensus{}))
      // The interface table is read from the whole item list; on Swift only the classes that
      // implement an interface of the module are rewritten (the interfaces are left as they are),
      // an `any` parameter typed by a name: nothing the census counts.
      .add_item_filtered_in_place<transforms::ErrorCodeDeclRewriter>(
          "error_code_decl_step", true,
          walking([](transforms::ErrorCodeDeclRewriter& p, Module& m) { p.run(m.body); }),
          acting_on(census_of<ast::Class>(), NodeCensus{}), ast::TargetLanguage::Swift)
      .add("AutoImportRefScanner", true, transforms::AutoImportRefScanner{},
           by_part_alone(acting_on(census_of<ast::ClassExpr>())))
      // Only the module's own import declarations are read, kept or dropped; a namespace or
      // default import whose name the module reads is refused first (Swift binds no such name).
      .add_checked_module_pass("SwiftImportAliasRewriter", true, import_aliases(nullptr))
      .reach(changing_items_acting_on(census_of<ast::ImportDecl>()))
      .add("OverrideParamSuppressor", true, transforms::OverrideParamSuppressor(ast::TargetLanguage::Swift),
           by_part_alone(acting_on(census_of<ast::RestPat>())))
      // Calls of functions with optional parameters pass them all: the optional parameters
      // get their null default.
      .add("OverloadCallRewriter", s.overload_defaults, transforms::OptionalParamDefaulter{},
           acting_on(census_of_traits({CensusTrait::OptionalParam}), census_of<ast::AssignPat>()))
      // Only a construction whose callee is the name Date is rewritten, into a member callee.
      .add("SwiftDateRewriter", true, swift::SwiftDateRewriter{},
           by_part_alone(acting_on(census_of_names({"Date"}), NodeCensus{})))
      // A literal becomes a construction of the runtime's class, Boolean is Bool and Number
      // NSNumber: names read as values.
      .add("RegExpLiteralLowering", true, transforms::RegExpLiteralLowering{},
           by_part_alone(acting_on(census_of<ast::Regex>(), census_of_traits({CensusTrait::CapitalNameRead}))))
      .add("SwiftBooleanRenamer", true, swift::SwiftBooleanRenamer{},
           by_part_alone(acting_on(census_of_names({"Boolean"}), census_of_traits({CensusTrait::CapitalNameRead}))))
      .add("SwiftNumberRenamer", true, swift::SwiftNumberRenamer{},
           by_part_alone(acting_on(census_of_names({"Number"}), census_of_traits({CensusTrait::CapitalNameRead}))))
      // Only type arguments given to the name Set go, and a Set<T> value becomes the name.
      .add("SwiftSetTypeArgEraser", s.set_type_arg_eraser, swift::SwiftSetTypeArgEraser{},
           by_part_alone(acting_on(census_of_names({"Set"}), NodeCensus{})))
      .add_unbuilt("WatchCallRewriter", s.watch_calls, Optional)
      // A body's copies of its reassigned parameters go into the function around the part.
      .add("ParamReassignRewriter", true, transforms::ParamReassignRewriter{},
           by_part(acting_on(census_of_traits({CensusTrait::ParamAssigned}), NodeCensus{})))
      .add("DollarIdentRenamer", true, transforms::DollarIdentRenamer("__$"),
           by_part_alone(acting_on(census_of_traits({CensusTrait::DollarName}), NodeCensus{})))
      .add_module_pass("SwiftCustomElementRegistrar", s.custom_elements,
                       [state = swift::SwiftCustomElementRegistrar::State{s.plugin_id, s.is_dom2}](Module& m) {
                         swift::register_swift_custom_element(m, state);
                       })
      // A wrapper that cannot be forwarded fails the compile, naming it and its place.
      .add_checked_module_pass("SwiftObjcMembers", s.objc_members, objc_members(s.package, {}, nullptr))
      // Classes are rewritten where they stand (a struct gets its initialiser, a class on
      // NSObject its override marks), never walked into; without a struct it makes nothing.
      .add_item_filtered("SwiftStructInitRewriter", true, swift::SwiftStructInitRewriter(s.is_pure_swift, s.is_plugin),
                         walking([](swift::SwiftStructInitRewriter& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         acting_on(census_of<ast::Class>(),
                                   census_of<ast::ClassMethod, ast::Param, ast::Decorator, ast::TsAsExpr>() |
                                       assignments({AssignOperator::Assign}) | census_of_names({"ZEKJSONObject"}) |
                                       census_of_traits({CensusTrait::CapitalNameRead})),
                         [](const swift::SwiftStructInitRewriter& p, NodeCensus& made) {
                           if (!p.made_members()) made = NodeCensus{};
                         })
      // Typed calls name their object by one of the JSON objects' names, a type-self cast names
      // a decoded type, and a data class carries its `struct` decorator: an item holding none
      // of these is neither read nor changed.
      .add_masked_module_pass(
          "SwiftCodableDataClass", true, codable_data_classes(nullptr),
          acting_on(census_of<ast::Decorator, ast::TsAsExpr>() | census_of_names({"JSON", "ZEKJSONObject", "ZEKiOS"}),
                    census_of<ast::TsAsExpr, ast::ClassMethod, ast::ClassProp, ast::Decorator, ast::Param>() |
                        assignments({AssignOperator::Assign}) | census_of_names({"ZEKiOS"}) |
                        census_of_traits({CensusTrait::CapitalNameRead})))
      .add("SwiftFnArgToArrowRewriter", true, swift::SwiftFnArgToArrowRewriter{},
           by_part_alone(acting_on(census_of<ast::FnExpr>(), census_of<ast::ArrowExpr>())))
      // Async functions, awaits and the promise classes' calls and constructions. Whether an
      // await may throw is read from the function and try statements around it: a part is
      // walked from its item, never alone. What it makes: the promise of a body (a closure,
      // the type-self marker cast to a type the item holds, `any` where none is known), which
      // the body's statements move into, the runtime's try around an await, a function
      // expression of an arrow (its parameters Params now), a class given `any`.
      .add_made_for_module<swift::SwiftPromiseLowering>(
          "SwiftPromiseLowering", true, [](Module&) { return swift::SwiftPromiseLowering{}; },
          by_part_from_enclosing(acting_on(
              census_of_traits({CensusTrait::AsyncFunction}) | census_of<ast::AwaitExpr>() |
                  census_of_names({"Promise", "ZEKPromise"}),
              census_of<ast::ArrowExpr, ast::TsAsExpr, ast::FnExpr, ast::TsInstantiation, ast::Param>() |
                  census_of_names({"ZEKPromise", "ZEKiOS"}) |
                  census_of_traits({CensusTrait::AnyType, CensusTrait::CapitalNameRead, CensusTrait::ObjectReturn,
                                    CensusTrait::OptionalParam}))),
          [](const swift::SwiftPromiseLowering& p, NodeCensus& made) {
            made = NodeCensus{};
            if (p.made_promises())
              made |= census_of<ast::ArrowExpr, ast::TsAsExpr>() | census_of_names({"ZEKPromise"}) |
                      census_of_traits({CensusTrait::AnyType, CensusTrait::CapitalNameRead});
            if (p.made_tries()) made |= census_of_names({"ZEKiOS"});
            if (p.made_functions())
              made |= census_of<ast::FnExpr, ast::Param>() |
                      census_of_traits({CensusTrait::ObjectReturn, CensusTrait::OptionalParam});
            if (p.made_type_args()) made |= census_of<ast::TsInstantiation>() | census_of_traits({CensusTrait::AnyType});
          })
      // A loop's lowering reads only the loop, and a list of parts whose `var` heads would move
      // is walked the pass's own way, never alone: the lowering keeps to its parts. A loop whose
      // step is skipped on its first turn tests a flag of its own.
      .add_item_filtered("LoopsLowering", true, transforms::LoopsLowering(ast::TargetLanguage::Swift),
                         walking([](transforms::LoopsLowering& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         by_part_alone(inserting_items_acting_on(
                             census_of<ast::ForStmt>(), census_of<ast::IfStmt, ast::WhileStmt>() |
                                                            assignments({AssignOperator::Assign}) |
                                                            census_of_unary({ast::UnaryOperator::Bang}) |
                                                            census_of_traits({CensusTrait::TestedName}))),
                         // A plain lowering only moves what the loop held, into a while loop.
                         [](const transforms::LoopsLowering& p, NodeCensus& made) {
                           if (!p.made_new_syntax()) made = census_of<ast::WhileStmt>();
                         })
      // Getters and setters become properties carrying their accessors, which the printer
      // writes as a Swift accessor block; a property made from a static accessor stays static.
      // The accessors move into the property whole: their parameters and bodies come along.
      .add("AccessorPropMerger", true, transforms::AccessorPropMerger(true),
           acting_on(census_of_traits({CensusTrait::Accessor}),
                     census_of<ast::ClassProp, ast::ClassMethod, ast::Param, ast::FnExpr>() |
                         assignments({AssignOperator::Assign})))
      // No automatic-import table on this road: no used name matches one.
      .add_idle("AutoImportNameMatcher")
      // Only these compound forms are expanded (Swift has no &&= and ||= either); the
      // temporaries some need are made by a second walk of their whole items.
      .add_item_filtered("OperatorAssignRewriter", true, transforms::OperatorAssignRewriter{},
                         walking([](transforms::OperatorAssignRewriter& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         by_part_alone(inserting_items_acting_on(
                             census_of_assign({AssignOperator::LShiftAssign, AssignOperator::RShiftAssign,
                                               AssignOperator::ZeroFillRShiftAssign, AssignOperator::BitOrAssign,
                                               AssignOperator::BitXorAssign, AssignOperator::BitAndAssign,
                                               AssignOperator::NullishAssign, AssignOperator::ExpAssign,
                                               AssignOperator::AndAssign, AssignOperator::OrAssign}),
                             assignments({AssignOperator::Assign}) |
                                 census_of_traits({CensusTrait::LogicalAnd, CensusTrait::LogicalOr}))))
      .add_module_pass("export_unwrapping_step", s.unwrap_exports, items(transforms::strip_module_exports))
      .add_module_pass("SwiftDefaultMemberAccess", s.default_member_access, swift::default_member_access)
      // Without number objects only untyped names given numbers get annotations, and divisions
      // their cast.
      .add("NumberLowering", true, transforms::NumberLowering(false),
           by_part_alone(acting_on(census_of_traits({CensusTrait::UntypedNumberValue, CensusTrait::Division}),
                                   census_of<ast::TsAsExpr>())))
      .add_module_pass("kvue_app_step", s.kvue_app,
                       [prefix = s.kvue_class_name_prefix](Module& m) { pages::generate_app_class(prefix, m, ast::TargetLanguage::Swift); })
      // A labelled argument is a plain assignment; it becomes a ZEKiOS marker call.
      .add("SwiftArgumentLabelRewriter", true, swift::SwiftArgumentLabelRewriter{},
           by_part_alone(acting_on(census_of_assign({AssignOperator::Assign}), census_of_names({"ZEKiOS"}))))
      // Without narrowing the pass changes nothing; a negated test is a `!`, a test of a class
      // an instanceof of its name.
      .add("TypeofCheckRewriter", true, transforms::TypeofCheckRewriter(s.narrow_type, ast::TargetLanguage::Swift),
           by_part_alone(acting_on(s.narrow_type ? census_of_unary({ast::UnaryOperator::TypeOf}) : NodeCensus{},
                                   census_of_unary({ast::UnaryOperator::Bang}) |
                                       census_of_traits({CensusTrait::InstanceOf, CensusTrait::CapitalNameRead}))))
      .add_module_pass("SwiftIfTypeGuardBuilder", s.narrow_type, swift::build_if_type_guards)
      .reach(acting_on_nothing())
      .add("IdentMapRenamer", true, transforms::IdentMapRenamer(*s.renamer),
           by_part_alone(acting_on(runtime_names.acts_on, runtime_names.creates)))
      // NSError in a parameter's type becomes Error; a catch clause binds its parameter afresh.
      .add("SwiftErrorRewriter", true, swift::SwiftErrorRewriter{},
           by_part_alone(acting_on(census_of<ast::TryStmt>() | census_of_names({"NSError"}),
                                   census_of_names({"Error"}) | census_of_traits({CensusTrait::CapitalNameRead}))))
      // A loop's lowering reads only the loop; the declarations of outliving `var` heads go into
      // the list the loop stands in, which is then walked the pass's own way, never alone.
      .add_item_filtered("ForInOfLowering", true, transforms::ForInOfLowering{},
                         walking([](transforms::ForInOfLowering& p, Module& m) { p.visit_mut_module_items(m.body); }),
                         by_part_alone(inserting_items_acting_on(
                             census_of<ast::ForInStmt, ast::ForOfStmt>(),
                             census_of<ast::ForInStmt>() | assignments({AssignOperator::Assign}) |
                                 census_of_traits({CensusTrait::AnyType}))))
      // The cloud calls it rewrites are those of the names in its table, which this road
      // leaves empty.
      .add_idle("CloudFunctionCallRewriter")
      .add("TypeAnnRewriter", true, transforms::TypeAnnRewriter(json_object_type),
           by_part_alone(acting_on(census_of<ast::TsLitType, ast::TsUnionOrIntersectionType, ast::TsTypeLit>(),
                                   census_of_ident(Atom(json_object_type)) | census_of_traits({CensusTrait::AnyType}))))
      // A parameter is marked by its own type: a function type, or (when the module has any)
      // the name of a function-type alias, which the census does not count.
      .add("SwiftEscapingClosures", true, swift::SwiftEscapingClosures({}),
           by_part_alone(PassReach{escaping_acts_on, NodeCensus{}, ItemChanges::None}))
      // Only the type arguments given to these names (the runtime's since the renamer) change.
      .add("SwiftAnyHashableRewriter", s.any_hashable, swift::SwiftAnyHashableRewriter{},
           by_part_alone(acting_on(census_of_names({"Map", "Set", "ZEKMap", "ZEKSet"}), NodeCensus{})))
      // Only the first constructor of a class is marked, from the class.
      .add("SwiftWorkerTaskInit", true, swift::SwiftWorkerTaskInit{}, acting_on(census_of<ast::Constructor>(), NodeCensus{}))
      // Only a module with imports has any to sort: one without keeps its census.
      .add_module_pass("sort_module_items", true, items(transforms::sort_module_items))
      .reach(PassReach{census_of<ast::ImportDecl>(), NodeCensus{}, ItemChanges::Any})
      // Swift's `===` takes class instances only and compares identity: a strict equality of
      // strings, booleans or numbers (or of an optional string or boolean with nil) compares
      // values. Only the items holding one are walked; the declared types are read from every item.
      .add_masked_module_pass("StrictEqualities", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                transforms::compare_strictly_in_items(m, walk, transforms::EqualityRoad::Swift);
                                return {};
                              },
                              acting_on(census_of_traits({CensusTrait::StrictEquality}), NodeCensus{}))
      // What the printer could only print as invalid Swift: a finally that leaves its `defer`
      // body and the forms Swift has no text for are refused, and a default-exported value
      // gets a name. Finalizers are read only in the items holding one.
      .add_masked_module_pass("SwiftFinallyExits", true, finally_exits(nullptr),
                              acting_on(census_of_traits({CensusTrait::Finalizer}), NodeCensus{}))
      // Declarations of one enum name are one Swift enum (Swift takes no second declaration of
      // a name); a member of a numeric enum read as a number is the case's raw value.
      .add_module_pass("EnumDeclMerger", true, items(transforms::merge_repeated_enum_declarations))
      .reach(changing_items_acting_on(census_of<ast::TsEnumDecl>()))
      .add_module_pass("EnumValueReads", true,
                       [](Module& m) { transforms::read_enum_values(m, ast::Atom("rawValue")); })
      .reach(changing_items_acting_on(census_of<ast::TsEnumDecl>()))
      // Swift has no anonymous classes and no closure that names itself: objects typed by an
      // interface become classes declared at the top level, and such closures functions
      // declared before their statement.
      .add_masked_module_pass("SwiftInterfaceObjects", true, interface_objects(nullptr),
                              inserting_items_acting_on(census_of<ast::ClassExpr>()))
      // The functions are declared where the walk of the whole item list puts statements.
      .add_masked_module_pass("SwiftNamedFunctions", true, named_functions(nullptr),
                              inserting_items_acting_on(census_of<ast::FnExpr>()))
      // Forms Swift reads otherwise: spreads in array literals (a range there) become joined
      // arrays, and a function that returns a value without a declared type gets one.
      .add_masked_module_pass("SwiftArraySpreads", true, array_spreads(nullptr, !s.new_array),
                              acting_on(census_of<ast::ArrayLit>(), census_of<ast::ArrayLit>() | census_of_names({"Array"})))
      // Methods read the classes and interfaces of the whole item list; the types made are
      // nothing the census counts.
      .add_masked_module_pass(
          "SwiftResultTypes", true,
          [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
            swift::give_result_types(m, walk);
            return {};
          },
          acting_on(census_of<ast::FnDecl, ast::Class, ast::FnExpr>(), census_of_traits({CensusTrait::AnyType})))
      // A declaration without a type or a value takes the value the statement after it
      // assigns first: only the items holding one are walked.
      .add_masked_module_pass("SwiftBareTemporaries", true,
                              [](Module& m, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
                                swift::declare_bare_temporaries_in(m, walk);
                                return {};
                              },
                              changing_items_acting_on(census_of_traits({CensusTrait::BareDeclarator})));
  return k;
}

// The plans of recent calls' switches (and whether their modules declare function-type
// aliases). Never destroyed: a call still running on a worker thread as the process ends may
// look a plan up after static objects are gone.
using SwiftChainPlans = ChainPlans<swift::SwiftChainSwitches, CensusChain>;
SwiftChainPlans& swift_chain_plans() {
  static SwiftChainPlans& plans = *new SwiftChainPlans(kSwiftChainPlansKept);
  return plans;
}

}  // namespace

size_t swift_chain_plans_kept() { return swift_chain_plans().size(); }

CensusChain build_swift_pass_chain(swift::SwiftPassChain s, DescribeDiagnostic describe, utils::NotedNames* names) {
  const bool fn_type_aliases = !s.fn_type_aliases.empty();
  CensusChain k(swift_chain_plans().plan_for(s, fn_type_aliases, plan_swift_pass_chain));
  if (!describe) describe = [](const Diagnostic& d) { return std::string(d.first_message()); };
  const auto described = std::make_shared<const DescribeDiagnostic>(std::move(describe));
  // What the plan's rows were made without: a plan's pass made for no object types, no
  // function-type aliases or a closed gate is this call's too.
  if (!s.object_lit_types.empty())
    k.give_made_for_module("ObjectLitLowering", object_lit_lowering(std::move(s.object_lit_types)));
  k.give_checked_module_pass("SwiftImportAliasRewriter", import_aliases(described));
  if (s.objc_members)
    k.give_checked_module_pass("SwiftObjcMembers", objc_members(std::move(s.package), std::move(s.exported_names), described));
  k.give_masked_module_pass("SwiftCodableDataClass", codable_data_classes(std::move(s.codable)));
  if (fn_type_aliases) k.give("SwiftEscapingClosures", swift::SwiftEscapingClosures(std::move(s.fn_type_aliases)));
  k.give_masked_module_pass("SwiftFinallyExits", finally_exits(described))
      .give_masked_module_pass("SwiftInterfaceObjects", interface_objects(described))
      .give_masked_module_pass("SwiftNamedFunctions", named_functions(described))
      .give_masked_module_pass("SwiftArraySpreads", array_spreads(described, !s.new_array));
  k
      // When a source map is made, the walk notes the names it is given on its way.
      .add_checked_module_pass("SwiftUnwritableForms", true,
                               [described, names](Module& m) {
                                 if (!names) return road::refuse_with(swift::refuse_forms_without_swift_text(m), *described);
                                 auto refused = swift::refuse_forms_without_swift_text(m, *names->table);
                                 names->noted = refused.empty();
                                 return road::refuse_with(std::move(refused), *described);
                               })
      .add_module_pass("bind_default_export_values", true, [names](Module& m) {
        // A name given is one the walk above has not noted.
        if (transforms::bind_default_export_values(m.body) && names) names->noted = false;
      });
  return k;
}

PassChain build_swift_prepare_chain(swift::DeclIndex& index, ModuleCensus* census) {
  PassChain k;
  // Swift has no parameter properties: each becomes a stored property that the initialiser
  // assigns first (before any super.init, as Swift asks), ahead of the index and every pass.
  // One walk does that, the nullable unions and the index, and takes the census the chain
  // starts from.
  k.add_module_pass("ParamPropLowering", true,
                    [&index, census](Module& m) {
                      ModuleNames names = prepare_module_names(m, {}, true, census, true);
                      // The chain reads the index's exported aliases, object types and
                      // function-type aliases, and none of its classes or interfaces.
                      index.exported_aliases = std::move(names.exported_aliases);
                      index.object_types = std::move(names.object_types);
                      index.fn_type_aliases = std::move(names.fn_type_aliases);
                    })
      .fused_with({"UnionMemberTypeRewriter", "SwiftDeclIndexCollector"});
  return k;
}

std::expected<void, ErrorChain> run_swift_passes(Module& module, swift::SwiftTransformOptions options,
                                                 const DescribeDiagnostic& describe, utils::NotedNames* names) {
  swift::DeclIndex index;
  ModuleCensus census;
  if (auto r = build_swift_prepare_chain(index, &census).run(module); !r) return r;
  CensusChain chain =
      build_swift_pass_chain(swift::SwiftPassChain(std::move(options), std::move(index)), describe, names);
  chain.use_first_census(std::move(census));
  return chain.run(module);
}

std::expected<void, ErrorChain> run_swift_passes(loader::PlatformEnv& env, Module& module,
                                                 swift::SwiftTransformOptions options,
                                                 const DescribeDiagnostic& describe, utils::NotedNames* names) {
  HygieneGlobals local_hygiene;
  HygieneGlobals::Scope scope(env.hygiene ? *env.hygiene : local_hygiene);
  return run_swift_passes(module, std::move(options), describe, names);
}

}  // namespace zek::driver
