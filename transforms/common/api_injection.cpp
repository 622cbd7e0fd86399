/*
 * Rewrites uses of a configured API object in a module's items and appends the imports that the
 * rewritten code needs. api_inject walks the items with an ApiInjector, whose rewrite_expr sends
 * calls to rewrite_api_call and member reads to rewrite_member. These gather api_imports and
 * type_imports in the pass and used_apis in the caller's config, and the import declarations are
 * built from them once the walk is over. An import and its references share one span, whose
 * hygiene context ties them together. may_reach_apis is a read-only test for items holding a
 * member the pass could start from.
 */
#include "transforms/common/api_injection.h"

#include <algorithm>
#include <initializer_list>

#include <fmt/format.h>

#include "ast/span.h"
#include "utils/case_and_path.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

constexpr std::string_view kIosFoundation = "TarvexZEKFoundation";
constexpr std::string_view kCloudSdkPackage = "io.tarvex.kivcloud.*";

// Each call makes a new mark, so two identifiers of the same text from two calls are different
// names to hygiene. A reference that must match an import therefore reuses the span stored in its
// ApiImportEntry.
SourceSpan fresh_span(SourcePos lo = SourcePos(), SourcePos hi = SourcePos()) {
  return SourceSpan(lo, hi, HygieneContext::empty().apply_mark(HygieneMark::fresh()));
}

Box<TsType> keyword(TsKeywordKind kind) { return Box<TsType>(TsType(TsKeywordType{SourceSpan(), kind})); }
Box<TsType> optional_any() {
  return Box<TsType>(TsType(TsOptionalType{SourceSpan(), keyword(TsKeywordKind::TsAnyKeyword)}));
}
Box<TsType> type_ref(Atom name, SourceSpan span) {
  return Box<TsType>(TsType(TsTypeRef{span, TsEntityName(Ident{span, std::move(name), false}), std::nullopt}));
}
Box<TsTypeAnn> ann(Box<TsType> t) { return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(t)}); }
Expr as_expr(Box<Expr> e, Box<TsType> t) { return Expr(TsAsExpr{SourceSpan(), false, std::move(e), std::move(t)}); }

const Ident* ident_prop(const MemberExpr& m) { return m.prop.get_if<Ident>(); }

// Calls to these members get no option casts. rewrite_api_call changes their callback only for
// `$on` and `$once`, and returns for the others.
bool is_event_api(std::string_view n) {
  return n == "$on" || n == "$off" || n == "$once" || n == "$emit" || n == "on" || n == "off" || n == "once" ||
         n == "emit" || n == "setStorageSync";
}

// Every optional wrapper removed; a function type parenthesized so that a cast reads right.
Box<TsType> strip_optional_paren_fn(const TsType& t) {
  const TsType* cur = &t;
  while (const auto* o = cur->get_if<TsOptionalType>()) cur = o->type_ann.get();
  // The type is copied because it still belongs to the call's type arguments, which stay in place.
  // Only a function type gets parentheses; a constructor type does not.
  Box<TsType> out(*cur);
  if (out->is<TsFnOrConstructorType>() && out->as<TsFnOrConstructorType>().is<TsFnType>()) {
    out = Box<TsType>(TsType(TsParenthesizedType{SourceSpan(), std::move(out)}));
  }
  return out;
}

// The declaration starts without specifiers. The caller adds one for a named import, or none when
// the package itself is the import.
ImportDecl import_decl(Atom source) {
  ImportDecl decl;
  decl.src = Box<Str>(Str{SourceSpan(), std::move(source), std::nullopt});
  return decl;
}

}  // namespace

// ---- names

bool is_kiv_options_type_name(std::string_view name) { return name.starts_with("Kiv") && name.ends_with("Options"); }

bool is_kiv_callback_type_name(std::string_view name) {
  return name.starts_with("Kiv") && (name.ends_with("Success") || name.ends_with("Fail") || name.ends_with("Complete"));
}

bool is_ios_kiv_request(TargetLanguage target, std::string_view object, std::string_view member) {
  return target == TargetLanguage::Swift && object == "kiv" && member == "request";
}

// The object "kiv" and the member "$on" give "kiv__on": one underscore joins the parts and the
// other replaces the dollar sign. rewrite_member and api_inject both build the name here, so that
// reference and import agree.
Atom api_local_name(std::string_view object, std::string_view member) {
  std::string name = fmt::format("{}_{}", object, member);
  for (char& c : name)
    if (c == '$') c = '_';
  return Atom(name);
}

bool is_api_callback_key(std::string_view key) { return key == "success" || key == "fail" || key == "complete"; }

// These methods are recognised by member name alone, whatever object they are called on. The
// returned name has no dollar sign, so the option type derived from it has none either.
std::optional<Atom> special_api_method_name(std::string_view member) {
  if (member == "$viewToTempFilePath") return Atom("viewToTempFilePath");
  if (member == "takeSnapshot" || member == "setPushChannel" || member == "mixinDatacomGet" ||
      member == "mixinDatacomEasyGet")
    return Atom(member);
  return std::nullopt;
}

Pat make_variadic_rest_param() {
  RestPat rest;
  rest.arg = Box<Pat>(Pat(BindingIdent{Ident{fresh_span(), Atom("_variadic"), false}, std::nullopt}));
  rest.type_ann = ann(optional_any());
  return Pat(std::move(rest));
}

// Parameters `(a: T, b)` become `let a = _variadic[0] as T` and `let b = _variadic[1] as any?`. It
// is all or nothing: one destructured, defaulted or rest parameter gives an empty list, which the
// callers take as a sign to leave the callback alone.
List<Stmt> variadic_param_bindings(const List<Pat>& params) {
  List<Stmt> out;
  for (const auto& p : params)
    if (!p.is<BindingIdent>()) return out;
  for (size_t i = 0; i < params.size(); ++i) {
    const auto& b = params[i].as<BindingIdent>();
    Expr elem(MemberExpr{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("_variadic"), false})),
                         MemberKey(ComputedPropName{SourceSpan(), Box<Expr>(Expr(Lit(Number{SourceSpan(), double(i), std::nullopt})))})});
    Box<TsType> type = b.type_ann ? (*b.type_ann)->type_ann : optional_any();
    VarDecl decl{SourceSpan(), VarDeclKind::Let, false, {}};
    decl.decls.push_back(VarDeclarator{SourceSpan(), Pat(BindingIdent{b.id, std::nullopt}),
                                       Box<Expr>(as_expr(Box<Expr>(std::move(elem)), std::move(type))), false, false});
    out.push_back(Stmt(Decl(Box<VarDecl>(std::move(decl)))));
  }
  return out;
}

// ---- configuration

std::expected<ApiInjectorConfig, std::string> ApiInjectorConfig::make(TargetLanguage target, std::string api_object,
                                                                      bool collect_only, std::string default_source,
                                                                      ApiTable api_table,
                                                                      ApiArgCountTable arg_count_table) {
  // resolve_api_source reads elements 0 and 1 of an entry without checking its size, so short
  // entries are refused here.
  for (const auto& [name, entry] : api_table) {
    if (entry.size() < 2) {
      return std::unexpected(
          fmt::format("API table entry \"{}\" must list an import source and an exported name", name.str()));
    }
  }
  ApiInjectorConfig c;
  c.api_object = std::move(api_object);
  c.default_source = std::move(default_source);
  c.api_table = std::move(api_table);
  c.arg_count_table = std::move(arg_count_table);
  c.collect_only = collect_only;
  c.target = target;
  return c;
}

// ---- the pass

ApiInjector::ApiInjector(ApiInjectorConfig& config) : config_(config) {}

// The order matters: on Swift, `env` and `createWorker` come from kIosFoundation even if the table
// lists them. Then the table decides both source and exported name, and an API it lacks gets the
// default source and the fallback name.
std::pair<Atom, Atom> ApiInjector::resolve_api_source(std::string_view api, const Atom& fallback) const {
  if (config_.target == TargetLanguage::Swift && (api == "env" || api == "createWorker")) {
    return {Atom(kIosFoundation), fallback};
  }
  if (auto it = config_.api_table.find(Atom(api)); it != config_.api_table.end()) {
    return {it->second[0], it->second[1]};
  }
  return {Atom(config_.default_source), fallback};
}

// With a count of 3 and one argument given, two nulls are added and the result is true. An API
// without a count, or a call with enough arguments, is left as it is and gives false.
bool ApiInjector::pad_api_call_args(std::string_view api, List<ExprOrSpread>& args) {
  auto it = config_.arg_count_table.find(Atom(api));
  if (it == config_.arg_count_table.end() || args.size() >= it->second) return false;
  while (args.size() < it->second) {
    args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Lit(Null{SourceSpan()})))});
  }
  return true;
}

// The span a reference to option or callback type `type_name` takes: the one of the type's
// import when there is one, else a fresh context, recording an import when the API's source
// is known.
SourceSpan ApiInjector::type_import_span(std::string_view api, const Atom& type_name, SourceSpan imported_span) {
  if (auto it = type_imports.find(type_name); it != type_imports.end()) return it->second.local_span;
  SourceSpan span = fresh_span();
  if (config_.api_table.contains(Atom(api))) {
    // Only the source of the resolved pair is used. The table's exported name is that of the API,
    // while this import brings in the type.
    type_imports.emplace(type_name, ApiImportEntry{resolve_api_source(api, type_name).first, span,
                                                   Ident{imported_span, type_name, false}});
  }
  return span;
}

void ApiInjector::type_ios_callback_param(std::string_view api, std::string_view key, Pat& param) {
  auto* b = param.get_if<BindingIdent>();
  // A parameter that is destructured or already has a type stays as written.
  if (!b || b->type_ann) return;
  if (key == "complete") {
    b->type_ann = ann(keyword(TsKeywordKind::TsAnyKeyword));
    return;
  }
  // For `request`, the `success` callback gets RequestSuccess and `fail` gets RequestFail.
  Atom type(utils::to_pascal_case(api) + (key == "success" ? "Success" : "Fail"));
  SourceSpan span = type_import_span(api, type, b->id.span);
  // The text goes through to_pascal_case because api_inject builds the import's local name the
  // same way, and the two must be equal.
  b->type_ann = ann(type_ref(Atom(utils::to_pascal_case(type.str())), span));
}

void ApiInjector::rewrite_api_call(std::string_view api, CallExpr& call) {
  const bool swift = config_.target == TargetLanguage::Swift;
  if (is_event_api(api)) {
    // Only a Swift `$on` or `$once` with exactly an event and a callback goes further.
    if (!swift || (api != "$on" && api != "$once") || call.args.size() != 2) return;
    Expr& cb = *call.args[1].expr;
    if (auto* arrow = cb.get_if<ArrowExpr>()) {
      if (arrow->params.empty()) {
        arrow->params.push_back(make_variadic_rest_param());
        return;
      }
      List<Stmt> bindings = variadic_param_bindings(arrow->params);
      if (bindings.empty()) return;
      if (auto* body = arrow->body->get_if<Box<Expr>>()) {
        // `x => f(x)` becomes a block that binds x from `_variadic[0]` and then returns f(x). The
        // expression is moved out first, since assigning the new body destroys the old one.
        bindings.push_back(Stmt(ReturnStmt{SourceSpan(), std::move(*body)}));
        *arrow->body = ArrowBody(BlockStmt{SourceSpan(), std::move(bindings)});
      } else {
        auto& stmts = arrow->body->as<BlockStmt>().stmts;
        // The bindings go in front, because the existing statements may use the former parameters.
        stmts.insert(stmts.begin(), std::make_move_iterator(bindings.begin()), std::make_move_iterator(bindings.end()));
      }
      arrow->params.clear();
      arrow->params.push_back(make_variadic_rest_param());
    } else if (auto* fn = cb.get_if<FnExpr>()) {
      Function& f = *fn->function;
      if (f.params.empty()) {
        f.params.push_back(Param{SourceSpan(), {}, make_variadic_rest_param()});
        return;
      }
      List<Pat> pats;
      for (const auto& p : f.params) pats.push_back(p.pat);
      List<Stmt> bindings = variadic_param_bindings(pats);
      if (bindings.empty()) return;
      // The bindings need a block to go into, so a function without a body is given an empty one.
      if (!f.body) f.body = BlockStmt{SourceSpan(), {}};
      f.body->stmts.insert(f.body->stmts.begin(), std::make_move_iterator(bindings.begin()),
                           std::make_move_iterator(bindings.end()));
      f.params.clear();
      f.params.push_back(Param{SourceSpan(), {}, make_variadic_rest_param()});
    }
    return;
  }
  for (auto& a : call.args) {
    auto* obj = a.expr->get_if<ObjectLit>();
    if (!obj) continue;
    std::string option_type;
    if (config_.api_object == "kivCloud") {
      // On kivCloud an API `foo` gives KivCloudFooOptions, on any other object FooOptions.
      option_type = api == "setCustomClientInfo" ? "ZEKJSONObject" : "KivCloud" + utils::to_pascal_case(api) + "Options";
    } else {
      option_type = utils::to_pascal_case(api) + "Options";
    }
    Atom type_name(option_type);
    SourceSpan span = type_import_span(api, type_name, obj->span);
    for (auto& item : obj->props) {
      auto* prop = item.get_if<Box<Prop>>();
      if (!prop) continue;
      Prop& p = **prop;
      // Three spellings of a callback are accepted: `success: r => ...`, `success: function (r)
      // ...` and `success(r) { ... }`. The key has to be a plain identifier; a quoted or computed
      // one is passed over.
      const Ident* key = nullptr;
      Function* fn = nullptr;
      ArrowExpr* arrow = nullptr;
      if (auto* kv = p.get_if<KeyValueProp>()) {
        key = kv->key.get_if<Ident>();
        if (auto* a2 = kv->value->get_if<ArrowExpr>()) arrow = a2;
        else if (auto* f2 = kv->value->get_if<FnExpr>()) fn = f2->function.get();
      } else if (auto* m = p.get_if<MethodProp>()) {
        key = m->key.get_if<Ident>();
        fn = m->function.get();
      }
      if (!key || !is_api_callback_key(key->sym.str())) continue;
      std::string_view k = key->sym.str();
      if (arrow) {
        // A callback without parameters gets a placeholder on every target, which also guarantees
        // the params[0] read below.
        if (arrow->params.empty()) {
          arrow->params.push_back(Pat(BindingIdent{Ident{fresh_span(), Atom("_"), false}, std::nullopt}));
        }
        if (swift) type_ios_callback_param(api, k, arrow->params[0]);
      } else if (fn) {
        if (fn->params.empty()) {
          fn->params.push_back(Param{SourceSpan(), {}, Pat(BindingIdent{Ident{fresh_span(), Atom("_"), false}, std::nullopt})});
        }
        if (swift && fn->params.size() == 1) type_ios_callback_param(api, k, fn->params[0].pat);
      }
    }
    // The cast comes after the property loop, which works on the literal in place. A wrapped
    // argument is no longer an ObjectLit, so another pass over the call would not wrap it again.
    a.expr = Box<Expr>(as_expr(std::move(a.expr), type_ref(Atom(utils::to_pascal_case(option_type)), span)));
  }
}

void ApiInjector::rewrite_member(Expr& n, MemberExpr& m, const Atom& member) {
  // The use is noted before the collect_only test, so a collecting run still fills used_apis while
  // the member stays unchanged and no API import is recorded.
  config_.used_apis.insert(fmt::format("{}.{}", config_.api_object, member.str()));
  if (config_.collect_only) return;
  // The first use of a member creates its entry and later ones find it, so they share one import
  // and one local_span.
  auto it = api_imports.find(member);
  if (it == api_imports.end()) {
    auto [source, name] = resolve_api_source(member.str(), member);
    it = api_imports.emplace(member, ApiImportEntry{source, fresh_span(m.span.lo, m.span.hi), Ident{m.span, name, false}})
             .first;
  }
  if (config_.target == TargetLanguage::Kotlin) {
    SourceSpan span = it->second.local_span;
    // The whole member is replaced: `kiv.request` becomes `kiv_request`. `m` lies inside `n` and
    // is gone after this assignment, hence the return.
    n = Expr(Ident{span, api_local_name(config_.api_object, member.str()), false});
    return;
  }
  Atom source = resolve_api_source(member.str(), member).first;
  // On the other targets the member keeps its name and only the object changes, to the import
  // source.
  m.obj = Box<Expr>(Expr(Ident{SourceSpan(), source, false}));
}

void ApiInjector::rewrite_expr(Expr& n) {
  if (auto* call = n.get_if<CallExpr>()) {
    auto* callee = call->callee.get_if<Box<Expr>>();
    if (!callee) return;
    const MemberExpr* m = (*callee)->get_if<MemberExpr>();
    const MemberExpr* special = m;
    // An optional chain is looked through only for the special methods. Any other call through a
    // chain has a null `m` and ends at the check further down.
    if (const auto* chain = (*callee)->get_if<OptChainExpr>()) special = chain->base->get_if<MemberExpr>();
    if (special && ident_prop(*special)) {
      if (auto api = special_api_method_name(ident_prop(*special)->sym.str())) {
        rewrite_api_call(api->str(), *call);
        return;
      }
    }
    // A call has to be handled before its callee is rewritten: rewrite_member replaces the API
    // object, and the comparison below may then no longer match.
    if (!m || !ident_prop(*m)) return;
    const auto* obj = m->obj->get_if<Ident>();
    if (!obj || obj->sym.str() != config_.api_object) return;
    Atom member = ident_prop(*m)->sym;
    // Padding ends the work on a call, so the casts and the extra request argument below apply
    // only to calls that needed none.
    if (pad_api_call_args(member.str(), call->args)) return;
    rewrite_api_call(member.str(), *call);
    if (is_ios_kiv_request(config_.target, config_.api_object, member.str())) {
      // `kiv.request<Foo>(o)` gets a last argument `GENERIC_TYPE_SELF as Foo`. Without type
      // arguments the cast is to any.
      Box<TsType> type = call->type_args && !(*call->type_args)->params.empty()
                             ? strip_optional_paren_fn(*(*call->type_args)->params[0])
                             : keyword(TsKeywordKind::TsAnyKeyword);
      call->args.push_back(ExprOrSpread{
          std::nullopt, Box<Expr>(as_expr(Box<Expr>(Expr(Ident{SourceSpan(), Atom("GENERIC_TYPE_SELF"), false})),
                                          std::move(type)))});
    }
    return;
  }
  if (auto* m = n.get_if<MemberExpr>()) {
    const auto* prop = ident_prop(*m);
    const auto* obj = m->obj->get_if<Ident>();
    if (!prop || !obj || obj->sym.str() != config_.api_object) return;
    // The name is copied because rewrite_member may overwrite `n`, which owns `prop`.
    Atom member = prop->sym;
    rewrite_member(n, *m, member);
  }
}

namespace {
// The members ApiInjector::rewrite_expr starts from, in every expression the pass walks: one
// read as an expression or as the base of an optional chain. The hook leaves the walk to the
// generic one, which goes down long chains in one activation.
class ApiMemberFinder : public visit::Visit {
 public:
  // The list only refers to its elements, so the caller's array must outlive the finder. In
  // may_reach_apis it lasts for the whole call.
  explicit ApiMemberFinder(std::initializer_list<std::string_view> api_objects) : api_objects_(api_objects) {}
  bool found = false;
  void enter_expr(const Expr& n) override {
    if (found) return;
    const MemberExpr* m = n.get_if<MemberExpr>();
    if (const auto* chain = n.get_if<OptChainExpr>()) m = chain->base->get_if<MemberExpr>();
    const Ident* prop = m ? ident_prop(*m) : nullptr;
    if (!prop) return;
    const auto* obj = m->obj->get_if<Ident>();
    // The answer may be true for an item that the pass leaves alone: a special method name counts
    // on any object, even when it is read and not called.
    found = special_api_method_name(prop->sym.str()).has_value() ||
            (obj && std::ranges::find(api_objects_, obj->sym.str()) != api_objects_.end());
  }

 private:
  std::initializer_list<std::string_view> api_objects_;
};
}  // namespace

bool may_reach_apis(const ModuleItem& item, std::initializer_list<std::string_view> api_objects) {
  ApiMemberFinder f(api_objects);
  visit::visit_with(item, f);
  return f.found;
}

void api_inject(ApiInjectorConfig& config, List<ModuleItem>& items) {
  ApiInjector pass(config);
  for (auto& item : items) visit::visit_mut_with(item, pass);
  // used_apis belongs to the config and outlasts this call, so entries from an earlier run with
  // the same config also get past this test.
  if (pass.api_imports.empty() && pass.type_imports.empty() && config.used_apis.empty()) return;
  const bool arkts = config.target == TargetLanguage::ArkTS;
  const bool kotlin = config.target == TargetLanguage::Kotlin;
  for (const auto& [name, entry] : pass.type_imports) {
    ImportDecl decl = import_decl(entry.source);
    ImportNamedSpecifier spec;
    spec.local = Ident{entry.local_span, Atom(utils::to_pascal_case(name.str())), false};
    // On ArkTS the specifier carries the local name alone; the other targets also state the
    // imported name.
    if (!arkts) spec.imported = IdentOrStr(entry.imported);
    decl.specifiers.push_back(ImportSpec(std::move(spec)));
    items.push_back(ModuleItem(ModuleDecl(std::move(decl))));
  }
  for (const auto& [name, entry] : pass.api_imports) {
    ImportDecl decl = import_decl(entry.source);
    ImportNamedSpecifier spec;
    if (kotlin) {
      // For `request` on `kiv` this imports `request` as `kiv_request`, with the same span that
      // rewrite_member gave to the references.
      spec.local = Ident{entry.local_span, api_local_name(config.api_object, name.str()), false};
      spec.imported = IdentOrStr(entry.imported);
    } else {
      // References here go through the source name, so the import needs no alias.
      spec.local = entry.imported;
    }
    decl.specifiers.push_back(ImportSpec(std::move(spec)));
    items.push_back(ModuleItem(ModuleDecl(std::move(decl))));
  }
  if (kotlin) {
    for (const auto& api : config.used_apis) {
      // The prefix "kivCloud." is 9 characters long. The first match adds the package import and
      // the break keeps it to one, however many cloud APIs are used.
      if (api.size() >= 9 && api.starts_with("kivCloud.")) {
        items.push_back(ModuleItem(ModuleDecl(import_decl(Atom(kCloudSdkPackage)))));
        break;
      }
    }
  }
}

}  // namespace zek::transforms
