#include "transforms/kotlin/library_calls.h"

#include <optional>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "transforms/common/declared_types.h"
#include "transforms/kotlin/member_refs.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "visit/visitors.h"
#include "utils/decl_ids.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The names the rewrites key on, compared as atoms: the walk asks at every call.
struct LibraryNames {
  Atom string{"String"}, number{"Number"}, json{"JSON"}, parse{"parse"}, reduce{"reduce"},
      reduce_right{"reduceRight"}, to_string{"toString"}, runtime_number{"ZEKNumber"}, includes{"includes"},
      replace{"replace"}, slice{"slice"}, pad_start{"padStart"}, pad_end{"padEnd"}, char_code_at{"charCodeAt"},
      contains{"contains"}, replace_first{"replaceFirst"}, to_int{"toInt"}, to_fixed{"toFixed"},
      to_precision{"toPrecision"}, to_exponential{"toExponential"}, message{"message"}, throwable{"Throwable"},
      runtime_error{"ZEKError"}, error{"Error"};
};
const LibraryNames& library_names() {
  static const LibraryNames n;
  return n;
}

bool named(const Expr& e, const Atom& name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym == name;
}

// A number literal, or one negated.
bool is_number_literal(const Expr& e) {
  const Expr* at = &e;
  if (const auto* u = at->get_if<UnaryExpr>(); u && u->op == UnaryOperator::Minus) at = u->arg.get();
  const auto* lit = at->get_if<Lit>();
  return lit && lit->is<ast::Number>();
}

// The callee of a call of `obj.prop`, when the call has no type arguments.
const MemberExpr* member_callee(const CallExpr& call) {
  if (call.type_args) return nullptr;
  const auto* callee = call.callee.get_if<Box<Expr>>();
  return callee ? (*callee)->get_if<MemberExpr>() : nullptr;
}

bool prop_named(const MemberExpr& m, const Atom& name) {
  const auto* prop = m.prop.get_if<Ident>();
  return prop && prop->sym == name;
}

bool is_reduce(const MemberExpr& m) {
  const auto* prop = m.prop.get_if<Ident>();
  if (!prop) return false;
  const LibraryNames& n = library_names();
  return prop->sym == n.reduce || prop->sym == n.reduce_right;
}

// JSON.parse(s), the call a cast may type.
const CallExpr* untyped_json_parse(const Expr& e) {
  auto* call = e.get_if<CallExpr>();
  const MemberExpr* m = call ? member_callee(*call) : nullptr;
  if (!m || !named(*m->obj, library_names().json) || !prop_named(*m, library_names().parse)) return nullptr;
  if (call->args.size() != 1 || call->args[0].spread) return nullptr;
  return call;
}

// A cast that names a type to build: not `any` or `unknown`.
bool names_a_type(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return !k || (k->kind != TsKeywordKind::TsAnyKeyword && k->kind != TsKeywordKind::TsUnknownKeyword);
}

// A conversion String(x) or Number(x) of one argument; none otherwise.
const Ident* conversion_callee(const CallExpr& call) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  if (!callee || call.type_args || call.args.size() != 1 || call.args[0].spread) return nullptr;
  const auto* id = (*callee)->get_if<Ident>();
  if (!id) return nullptr;
  const LibraryNames& n = library_names();
  return id->sym == n.string || id->sym == n.number ? id : nullptr;
}

// new Number(x) of one argument.
bool is_number_object(const NewExpr& n) {
  return named(*n.callee, library_names().number) && !n.type_args && n.args && n.args->size() == 1 &&
         !(*n.args)[0].spread;
}

// The name a noted call needs the module not to bind, while it still has the shape it was
// noted with; none otherwise.
const Ident* called_name(const Expr& e) {
  if (const auto* as = e.get_if<TsAsExpr>()) {
    const CallExpr* call = untyped_json_parse(*as->expr);
    return call ? &member_callee(*call)->obj->as<Ident>() : nullptr;
  }
  if (const auto* n = e.get_if<NewExpr>()) return is_number_object(*n) ? &n->callee->as<Ident>() : nullptr;
  const auto* call = e.get_if<CallExpr>();
  return call ? conversion_callee(*call) : nullptr;
}

bool binds(const transforms::BoundNames& bound, const Atom& name) {
  return bound.functions.contains(name) || bound.classes.contains(name) || bound.enums.contains(name) ||
         bound.others.contains(name) || bound.namespaces.contains(name);
}

// x.method(), x in parentheses unless it is read as a whole already.
Expr method_call(Box<Expr> x, const Atom& method, SourceSpan span) {
  if (!(x->is<Ident>() || x->is<MemberExpr>() || x->is<CallExpr>() || x->is<ParenExpr>() || x->is<ThisExpr>()))
    x = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(x)}));
  Box<Expr> callee(Expr(MemberExpr{SourceSpan(), std::move(x), MemberKey(Ident{SourceSpan(), method, false})}));
  return Expr(CallExpr{span, CallTarget(std::move(callee)), {}, std::nullopt});
}

// The string methods whose Kotlin namesakes mean something else, by their receiver's call.
bool is_string_method(const MemberExpr& m) {
  const auto* prop = m.prop.get_if<Ident>();
  if (!prop) return false;
  const LibraryNames& n = library_names();
  const Atom& p = prop->sym;
  return p == n.includes || p == n.replace || p == n.slice || p == n.pad_start || p == n.pad_end ||
         p == n.char_code_at;
}

// The number formats, which have no Kotlin form.
const Ident* number_format(const MemberExpr& m) {
  const auto* prop = m.prop.get_if<Ident>();
  if (!prop) return nullptr;
  const LibraryNames& n = library_names();
  return prop->sym == n.to_fixed || prop->sym == n.to_precision || prop->sym == n.to_exponential ? prop : nullptr;
}

const Str* str_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

// A string literal, or a name the module declares `string` (not optional, not nullable).
bool is_string(const Expr& e, const transforms::DeclaredTypes& types) {
  if (str_lit(e)) return true;
  const auto* id = e.get_if<Ident>();
  if (!id) return false;
  const transforms::DeclaredType* declared = types.of(*id);
  if (!declared || !declared->type || declared->optional) return false;
  bool nullable = false;
  const TsType* t = transforms::present_type(*declared->type, nullable);
  const auto* k = t ? t->get_if<TsKeywordType>() : nullptr;
  return !nullable && k && k->kind == TsKeywordKind::TsStringKeyword;
}

// A whole number literal that an Int holds.
bool is_int_literal(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  const auto* num = lit ? lit->get_if<ast::Number>() : nullptr;
  return num && num->value >= 0 && num->value <= 2147483647.0 &&
         num->value == static_cast<double>(static_cast<long>(num->value));
}

bool plain_args(const CallExpr& call) {
  for (const ExprOrSpread& a : call.args)
    if (a.spread) return false;
  return true;
}

// A string method call with a string receiver, in its Kotlin form; the refusal where it has none.
std::optional<Diagnostic> rewrite_string_call(CallExpr& call, const transforms::DeclaredTypes& types) {
  auto& m = call.callee.as<Box<Expr>>()->as<MemberExpr>();
  if (!is_string(*m.obj, types)) return std::nullopt;
  Ident& prop = m.prop.as<Ident>();
  const LibraryNames& n = library_names();
  auto refused = [&](std::string_view what) { return construct_refused(what, call.span); };
  if (prop.sym == n.includes) {
    if (call.args.size() != 1 || !plain_args(call)) return refused("`includes` of a string from a position");
    prop.sym = n.contains;
  } else if (prop.sym == n.replace) {
    // A pattern that is no text (a regular expression) is another call.
    if (call.args.size() != 2 || !plain_args(call) || !is_string(*call.args[0].expr, types)) return std::nullopt;
    // A `$` in the replacement names a part of the match in the dialect, and nothing in Kotlin.
    const Str* with = str_lit(*call.args[1].expr);
    if (!with || with->value.str().find('$') != std::string_view::npos)
      return refused("`replace` of a text in a string by other than a plain text without `$`");
    prop.sym = n.replace_first;
  } else if (prop.sym == n.pad_start || prop.sym == n.pad_end) {
    const bool padded = call.args.size() == 2;
    const Str* pad = padded && plain_args(call) ? str_lit(*call.args[1].expr) : nullptr;
    if (call.args.empty() || !plain_args(call) ||
        (padded && (!pad || pad->value.str().size() != 1 || static_cast<unsigned char>(pad->value.str()[0]) >= 0x80)))
      return refused(fmt::format("`{}` of a string with a padding of other than one character", prop.sym.str()));
    Box<Expr>& length = call.args[0].expr;
    if (!is_int_literal(*length)) length = Box<Expr>(method_call(std::move(length), n.to_int, SourceSpan()));
    if (padded) {
      // The padding's one character, as Kotlin's padding takes it: "0"[0].
      Box<Expr>& c = call.args[1].expr;
      MemberKey first(ComputedPropName{SourceSpan(), toolkit::num_expr({.span = SourceSpan(), .value = 0})});
      c = Box<Expr>(Expr(MemberExpr{SourceSpan(), std::move(c), std::move(first)}));
    }
  } else if (prop.sym == n.slice) {
    return refused("`slice` of a string (a range in Kotlin, where `substring` takes the indexes)");
  } else {
    return refused("`charCodeAt` of a string");
  }
  return std::nullopt;
}

// The object of the read `x.message` of a noted expression while it has that shape; none
// otherwise.
const Expr* message_object(const Expr& e) {
  const auto* m = e.get_if<MemberExpr>();
  return m && prop_named(*m, library_names().message) ? &*m->obj : nullptr;
}

// The classes declared at the top of the module, by name, that derive from the runtime's error
// class (through classes of the module) and declare no member `message` along the way.
class ErrorClasses {
 public:
  explicit ErrorClasses(const Module& module) {
    for (const ModuleItem& item : module.body) {
      const Decl* d = utils::item_decl(item);
      if (const auto* c = d ? d->get_if<ClassDecl>() : nullptr) {
        auto [it, fresh] = classes_.try_emplace(c->ident.sym, &*c->class_);
        if (!fresh) it->second = nullptr;
      }
    }
  }
  // Whether a value of the type named `name` has the message of the runtime's errors.
  bool has_error_message(const Atom& name, int depth = 0) const {
    const LibraryNames& n = library_names();
    auto it = classes_.find(name);
    if (it == classes_.end()) return name == n.throwable || name == n.runtime_error || name == n.error;
    const Class* c = it->second;
    if (!c || depth > 32 || !c->super_class) return false;
    for (const ClassMember& m : c->body) {
      const PropKey* key = nullptr;
      if (const auto* method = m.get_if<ClassMethod>()) key = &method->key;
      else if (const auto* prop = m.get_if<ClassProp>()) key = &prop->key;
      const auto* id = key ? key->get_if<Ident>() : nullptr;
      if (id && id->sym == n.message) return false;
    }
    const Expr* base = &**c->super_class;
    if (const auto* call = base->get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      base = callee ? &**callee : nullptr;
    }
    const auto* id = base ? base->get_if<Ident>() : nullptr;
    return id && has_error_message(id->sym, depth + 1);
  }

 private:
  absl::flat_hash_map<Atom, const Class*> classes_;
};

// Whether `obj` is a name declared of a type whose message may be null in Kotlin, or a value
// cast to one (`(e as Error)`).
bool reads_error_message(const Expr& obj, const transforms::DeclaredTypes& types, const ErrorClasses& classes) {
  const TsType* type = nullptr;
  if (const auto* id = obj.get_if<Ident>()) {
    const transforms::DeclaredType* declared = types.of(*id);
    if (!declared || !declared->binding || !declared->type || declared->optional) return false;
    type = declared->type;
  } else if (const auto* p = obj.get_if<ParenExpr>()) {
    const auto* as = p->expr->get_if<TsAsExpr>();
    if (!as) return false;
    type = &*as->type_ann;
  } else {
    return false;
  }
  bool nullable = false;
  const TsType* t = transforms::present_type(*type, nullable);
  const auto* r = nullable ? nullptr : t->get_if<TsTypeRef>();
  const auto* name = r && !r->type_params ? r->type_name.get_if<Ident>() : nullptr;
  return name && classes.has_error_message(name->sym);
}

void rewrite(Expr& e) {
  const Atom& runtime_number = library_names().runtime_number;
  if (auto* as = e.get_if<TsAsExpr>()) {
    CallExpr call = std::move(as->expr->as<CallExpr>());
    auto inst = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), {}});
    inst->params.push_back(std::move(as->type_ann));
    call.type_args = std::move(inst);
    call.span = as->span;
    e = Expr(std::move(call));
  } else if (auto* n = e.get_if<NewExpr>()) {
    n->callee->as<Ident>().sym = runtime_number;
  } else {
    auto& call = e.as<CallExpr>();
    Ident& callee = call.callee.as<Box<Expr>>()->as<Ident>();
    if (callee.sym == library_names().number) {
      callee.sym = runtime_number;
      return;
    }
    e = method_call(std::move(call.args[0].expr), library_names().to_string, call.span);
  }
}

// The members named `message` that assignments write, looked for only in a module that reads
// an error's message: Kotlin's errors hold it read-only.
class MessageWrites : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<const Expr*> targets;
  void visit_assign_expr(const AssignExpr& n) override {
    // A plain `=` holds its target as a pattern, an update as an expression.
    const auto* left = n.left.get_if<Box<Expr>>();
    if (const auto* pat = n.left.get_if<Box<Pat>>()) left = (*pat)->get_if<Box<Expr>>();
    const auto* m = left ? (*left)->get_if<MemberExpr>() : nullptr;
    if (m && prop_named(*m, library_names().message)) targets.insert(left->get());
    visit::visit_children_with(n, *this);
  }
};

}  // namespace

void LibraryCalls::enter(Expr& e, bool generic) {
  // The argument counts first: most calls are neither shape, and a count is the cheapest test.
  if (auto* call = e.get_if<CallExpr>()) {
    const MemberExpr* m = call->args.size() <= 2 ? member_callee(*call) : nullptr;
    if (m && (m->obj->is<Ident>() || m->obj->is<Lit>()) && is_string_method(*m)) string_calls_.push_back(call);
    if (m && number_format(*m)) number_formats_.push_back(call);
    if (call->args.size() == 2) {
      if (m && is_reduce(*m) && !call->args[0].spread &&
          !call->args[1].spread && is_number_literal(*call->args[1].expr)) {
        // The cast is the pass's own (no place): it gives Kotlin the type, the literal keeps its place.
        Box<Expr>& seed = call->args[1].expr;
        Box<TsType> number(toolkit::make_keyword_type(TsKeywordKind::TsNumberKeyword));
        seed = Box<Expr>(Expr(TsAsExpr{SourceSpan(), false, std::move(seed), std::move(number)}));
        rewrote_ = true;
      }
    } else if (call->args.size() == 1 && conversion_callee(*call)) {
      noted_.push_back(&e);
    }
  } else if (auto* n = e.get_if<NewExpr>()) {
    if (is_number_object(*n)) noted_.push_back(&e);
  } else if (auto* as = e.get_if<TsAsExpr>()) {
    if (!generic && untyped_json_parse(*as->expr) && names_a_type(*as->type_ann)) noted_.push_back(&e);
  }
}

void LibraryCalls::enter_member(Expr& e) {
  // A name, or a value in parentheses (a cast).
  if (prop_named(e.as<MemberExpr>(), library_names().message)) message_reads_.push_back(&e);
}

void LibraryCalls::rewrite_noted(const transforms::BoundNames& bound, const Module* module,
                                 const ModuleMemberNames& members, std::vector<Diagnostic>& errors) {
  for (Expr* e : noted_)
    if (const Ident* name = called_name(*e); name && !binds(bound, name->sym)) {
      rewrite(*e);
      rewrote_ = true;
    }
  noted_.clear();
  // The declared types are read only for a module that calls one of the string methods or
  // reads a message.
  if (module && (!string_calls_.empty() || !message_reads_.empty())) {
    const transforms::DeclaredTypes types = transforms::read_declared_types(*module);
    for (CallExpr* call : string_calls_) {
      const MemberExpr* m = member_callee(*call);
      if (m && is_string_method(*m)) {
        if (auto refused = rewrite_string_call(*call, types)) errors.push_back(std::move(*refused));
        else rewrote_ = true;
      }
    }
    std::optional<ErrorClasses> classes;
    std::optional<MessageWrites> written;
    for (Expr* e : message_reads_) {
      const Expr* obj = message_object(*e);
      if (!obj) continue;
      if (!classes) classes.emplace(*module);
      if (!reads_error_message(*obj, types, *classes)) continue;
      const SourceSpan span = span_of(*e);
      if (!written) visit::visit_with(*module, written.emplace());
      if (written->targets.contains(e)) {
        errors.push_back(construct_refused("a write of an error's `message` (read-only in Kotlin)", span));
        continue;
      }
      Box<Expr> either = toolkit::bin({.span = span,
                                       .op = BinaryOperator::NullishCoalescing,
                                       .left = Box<Expr>(std::move(*e)),
                                       .right = toolkit::str_expr({.span = SourceSpan(), .value = Atom("")})});
      *e = Expr(ParenExpr{span, std::move(either)});
      rewrote_ = true;
    }
  }
  string_calls_.clear();
  message_reads_.clear();
  for (const CallExpr* call : number_formats_) {
    const MemberExpr* m = member_callee(*call);
    const Ident* format = m ? number_format(*m) : nullptr;
    if (format && !members.methods.contains(format->sym) && !members.properties.contains(format->sym))
      errors.push_back(construct_refused(fmt::format("`{}` of a number", format->sym.str()), call->span));
  }
  number_formats_.clear();
}

}  // namespace zek::kotlin
