// Classes: heads of class expressions, bodies (heritage, members, companion object, the
// generated members of struct classes), constructors, methods and properties.
#include <fmt/format.h>

#include <list>
#include <utility>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

// Callers with an optional modifier test it before they dereference it, so the empty text is left
// for a value outside the three enumerators.
std::string_view access_text(AccessModifier a) {
  switch (a) {
    case AccessModifier::Public: return "public";
    case AccessModifier::Protected: return "protected";
    case AccessModifier::Private: return "private";
  }
  return "";
}

// Matches a bare identifier alone. A call such as JSONObject() is a different expression kind and
// gives false.
bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym == name;
}

// ZEKPromise<...> or Deferred<...> as a plain name with type arguments; the name.
std::string_view promise_ref_name(const Opt<Box<TsTypeAnn>>& rt) {
  // Any generic reference gives its name, so List<T> gives "List", and callers compare the result
  // with the names they care about. A missing type, a reference without type arguments and a
  // qualified name all give an empty view, which equals none of those names.
  if (!rt) return {};
  const auto* ref = (*rt)->type_ann->get_if<TsTypeRef>();
  if (!ref || !ref->type_params) return {};
  const auto* id = ref->type_name.get_if<Ident>();
  return id ? id->sym.str() : std::string_view();
}

// Whether the source text of `sp` starts with a `{` (an object literal's).
bool opens_with_brace(const SourceFileMap* files, SourceSpan sp) {
  // A low position of 0 counts as no position, and a reserved high one is no real text offset, so
  // neither may reach the source map. An empty span is refused as well, since the one-character
  // snippet below would then read past it.
  if (!files || sp.lo.value == 0 || sp.hi.value <= sp.lo.value || sp.hi.is_reserved()) return false;
  const auto text = files->span_to_snippet(SourceSpan(sp.lo, SourcePos(sp.lo.value + 1)));
  return text && text->text == "{";
}

// Where a member's text ends: a member made of an object literal's entry spans the entry's key
// alone, and its value (or its function) runs on past that.
SourceSpan member_extent(const ClassMember& m) {
  SourceSpan sp = span_of(m);
  SourcePos end = sp.hi;
  // For an entry `a: 1` whose key spans 10 to 11 and whose value spans 13 to 14, the extent is 10
  // to 14. A method takes the end of its function in the same way.
  if (const auto* p = m.get_if<ClassProp>(); p && p->value) end = span_of(**p->value).hi;
  else if (const auto* f = m.get_if<ClassMethod>()) end = f->function->span.hi;
  // The end only moves forward: a value or function with no position (0) or a reserved one leaves
  // the member's own end as it was.
  if (end.value > sp.hi.value && !end.is_reserved()) sp.hi = end;
  return sp;
}

// Only identifier keys can match; string, numeric and computed keys give false whatever their
// text.
bool ends_with_by_js(const PropKey& key) {
  const auto* id = key.get_if<Ident>();
  return id && id->sym.str().ends_with("ByJs");
}

// In the top-level statements of `body`, each expression statement calling
// this.constructor(...) calls this.constructor_origin(...) instead.
void rename_this_constructor_calls(BlockStmt& body) {
  // Statements nested in an if, a loop or a lambda are left alone, as are calls used inside a
  // larger expression. Only the property name of the callee changes, so the arguments stay as
  // written: `this.constructor(a, 0)` becomes `this.constructor_origin(a, 0)`.
  for (auto& s : body.stmts) {
    auto* es = s.get_if<ExprStmt>();
    if (!es) continue;
    auto* call = es->expr->get_if<CallExpr>();
    if (!call) continue;
    auto* callee = call->callee.get_if<Box<Expr>>();
    if (!callee) continue;
    auto* m = (*callee)->get_if<MemberExpr>();
    if (!m || !m->obj->is<ThisExpr>()) continue;
    auto* id = m->prop.get_if<Ident>();
    if (id && id->sym.str() == "constructor") id->sym = Atom("constructor_origin");
  }
}

}  // namespace

// Sets up what `this` means inside the class, prints it, then puts the outer state back, so that a
// class nested in a member does not disturb the members after it. A class without a name pushes an
// empty Atom, and that empty entry is how emit_class_body and emit_class_member recognise an
// object expression.
void KotlinEmitter::emit_class_expr(const ClassExpr& ce) {
  this_classes.push_back(ce.ident ? ce.ident->sym : Atom());
  const bool saved_this = this_of_enclosing_class;
  this_of_enclosing_class = false;
  // These two pointers refer into the tree behind `ce`, so they must not be used once the old
  // values are restored below.
  const auto* saved_name = std::exchange(this_type_name, ce.ident ? &*ce.ident : nullptr);
  const auto* saved_params =
      std::exchange(this_type_params, ce.class_->type_params ? &**ce.class_->type_params : nullptr);
  emit_class_expr_in(ce);
  this_type_name = saved_name;
  this_type_params = saved_params;
  this_of_enclosing_class = saved_this;
  this_classes.pop_back();
}

void KotlinEmitter::emit_class_expr_in(const ClassExpr& ce) {
  const Class& c = *ce.class_;
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  // Holds only when the bare name JSONObject is the sole decorator. That decorator is then not
  // written in the loop below; emit_class_prop reads the flag to choose lateinit and first values.
  json_object_class = c.decorators.size() == 1 && is_ident_named(*c.decorators[0].expr, "JSONObject");
  bool is_final = false;
  std::vector<Ident> words;
  for (const auto& d : c.decorators) {
    // `final` has no output of its own: it only holds back the `open ` written below. Other
    // keyword calls are gathered in `words`, because they belong after open, inner and abstract,
    // while ordinary decorators are written at once and so come before every modifier.
    if (utils::is_ident_or_call_named(d, "final")) {
      is_final = true;
    } else if (auto kw = utils::as_keyword_call_ident(d)) {
      if (kw->sym.str() == "final") is_final = true;
      else words.push_back(std::move(*kw));
    } else if (!json_object_class) {
      emit_decorator(d);
    }
  }
  if (ce.ident) {
    // Kotlin classes are final unless marked open, so a named class is opened by default. An
    // abstract class can be extended without the mark.
    if (!is_final && !config_.disable_open_by_default && !in_companion && !c.is_abstract) punct("open ");
    // Both flags come from emit_class_prop, when the class is the value of a property that is not
    // static. Without `inner`, a nested Kotlin class has no access to the instance of its outer
    // class.
    if (class_is_prop_value && class_prop_not_static) punct("inner ");
    if (c.is_abstract) punct("abstract ");
  }
  for (const auto& w : words) {
    emit_ident(w);
    space();
  }
  // A class without a name becomes a Kotlin object expression, so it takes neither a name nor type
  // parameters.
  if (!ce.ident) {
    keyword("object");
  } else {
    keyword("class ");
    emit_ident(*ce.ident);
    if (c.type_params) emit_ts_type_param_decl(**c.type_params);
  }
  return emit_class_body(c);
}

// Writes a superclass and two interfaces as ` : Base, A, B`, with the superclass first. With
// neither it writes nothing, not even the colon. emit_class_body calls it before the body of an
// ordinary class but after the closing parenthesis of a struct class, where Kotlin expects the
// supertypes.
void KotlinEmitter::emit_class_heritage(const Class& c) {
  if (!c.super_class && c.implements.empty()) return;
  punct(" :");
  if (c.super_class) {
    space();
    emit_expr(**c.super_class);
    if (c.super_type_params) emit_ts_type_args(**c.super_type_params);
    if (!c.implements.empty()) punct(",");
  }
  if (!c.implements.empty()) {
    space();
    emit_heritage_list(c.span, c.implements);
  }
}

// An ordinary class gets a body in braces. A struct class prints its members in parentheses, as
// the parameters of a primary constructor, followed by the heritage and, if needed, a small body
// of generated overrides.
void KotlinEmitter::emit_class_body(const Class& c, const PrintedMembers::Member* printed) {
  const bool structured = in_struct_class;
  if (!structured) emit_class_heritage(c);
  opt_space();
  punct(structured ? "(" : "{");

  // Class-level overloads: each function of an Overload(...) decorator is one more
  // constructor; with Rename the class's own constructor becomes a method that the
  // overloads call. The tree is not changed: the new members live here.
  // A list: its members keep their places, and an empty one (nearly every class) costs nothing.
  std::list<ClassMember> made;
  // The printing order, held as pointers so that generated members and those of the tree can be
  // mixed: first the constructors made from overloads, then the renamed constructor, then the
  // class's own members. `made` has to outlive every use of it.
  std::vector<const ClassMember*> order;
  bool rename = false;
  std::vector<Constructor*> generated;
  for (const auto& d : c.decorators) {
    if (const auto* args = decorator_call_args(d, "Overload")) {
      // `Overload(f1, f2)` yields two constructors in that order, and several Overload decorators
      // add up. Arguments that are not function expressions are passed over.
      for (const auto& a : *args) {
        const auto* fe = a.expr->get_if<FnExpr>();
        if (!fe) continue;
        const Function& f = *fe->function;
        Constructor ctor;
        ctor.span = f.span;
        ctor.key = PropKey(Ident{SourceSpan(), Atom("constructor"), false});
        for (const auto& p : f.params) ctor.params.push_back(CtorParam(p));
        ctor.body = f.body;
        made.emplace_back(std::move(ctor));
        generated.push_back(&made.back().as<Constructor>());
      }
    } else if (utils::is_ident_or_call_named(d, "Rename")) {
      rename = true;
    }
  }
  const ClassMember* own_ctor = nullptr;
  const ClassMember* origin = nullptr;
  if (rename) {
    for (const auto& m : c.body) {
      // The first constructor with a body is the real one; those without a body are only overload
      // signatures.
      if (const auto* ct = m.get_if<Constructor>(); ct && ct->body) {
        own_ctor = &m;
        break;
      }
    }
    if (own_ctor) {
      // Must go together with the making of constructor_origin below: the overloads call
      // `this.constructor(...)`, which no longer names anything once the class's own constructor
      // is printed under the new name.
      for (auto* g : generated)
        if (g->body) rename_this_constructor_calls(*g->body);
      const auto& ct = own_ctor->as<Constructor>();
      ClassMethod method;
      method.span = ct.span;
      method.key = PropKey(Ident{SourceSpan(), Atom("constructor_origin"), false});
      Function fn;
      fn.span = ct.span;
      for (const auto& p : ct.params)
        if (const auto* plain = p.get_if<Param>()) fn.params.push_back(*plain);
      fn.body = ct.body;
      method.function = Box<Function>(std::move(fn));
      method.kind = MethodKind::Method;
      method.is_optional = ct.is_optional;
      method.is_override = ct.is_override;
      made.emplace_back(std::move(method));
      origin = &made.back();
    }
  }
  // `made` may also hold the renamed constructor, which is a method, so the kind is tested before
  // `as` is used.
  for (auto* g : generated) {
    for (const auto& m : made)
      if (m.is<Constructor>() && &m.as<Constructor>() == g) order.push_back(&m);
  }
  order.reserve(order.size() + (origin ? 1 : 0) + c.body.size() + (printed ? 1 : 0));
  if (origin) order.push_back(origin);
  for_each_member(c.body, printed, [&](const ClassMember& m) {
    // The class's own constructor is already in the list as constructor_origin. Without a rename
    // own_ctor is null and nothing is dropped.
    if (&m != own_ctor) order.push_back(&m);
  });

  // An object made of an object literal holds the literal's comments: those on the line of its
  // `{` and those after an entry (beside its comma, or before the `}`), where no member starts.
  const bool literal_object = comments_ && !this_classes.empty() && this_classes.back().empty() &&
                              opens_with_brace(source_map_, c.span);
  // Finds where the text of the members from index i on begins. Members without a real position
  // are passed over, and when none is left the end of the class bounds the search for comments.
  const auto next_start = [&](size_t i) {
    for (size_t k = i; k < order.size(); ++k)
      if (const SourceSpan sp = span_of(*order[k]); sp.lo.value != 0 && !sp.lo.is_reserved()) return sp.lo;
    return c.span.hi;
  };
  // The added 1 steps over the `{` itself, so the range runs from just after the brace to the
  // first member.
  if (literal_object) comments_held_between(SourcePos(c.span.lo.value + 1), next_start(0));
  bool saved = in_companion;
  // A class nested in a companion object has instance members of its own, which must not be
  // treated as static. The saved value returns once they are printed.
  in_companion = false;
  if (literal_object) {
    emit_list(c.span, order.data(), order.size(), true, lf::MultiLineIndented, [&](const ClassMember* const& m) {
      emit_class_member(*m);
      // The index is worked out from the element's address, so the callback has to take the
      // pointer by reference and the list has to be printed straight from order.data(). A pointer
      // taken by value would give a meaningless index.
      const size_t i = static_cast<size_t>(&m - order.data());
      if (const SourceSpan sp = member_extent(*m); sp.lo.value != 0) comments_held_between(sp.hi, next_start(i + 1));
    }, [](const ClassMember* m) { return span_of(*m); });
  } else {
    emit_class_members(c.span, order.data(), order.size());
  }
  in_companion = saved;
  if (!c.companion.empty()) {
    // emit_class_prop and emit_method_one read this flag: companion members are not written
    // `open`, and a property without a value may become lateinit.
    in_companion = true;
    w_.increase_indent();
    punct("companion object {");
    emit_class_members(c.span, c.companion);
    punct("}");
    w_.decrease_indent();
    line();
    in_companion = saved;
  }
  // The mark goes on the last character of the class, its closing bracket in the source. The test
  // keeps the subtraction from stepping below 0 when the span is empty.
  if (c.span.hi.value != 0) mark(SourcePos(c.span.hi.value - 1));
  if (!structured) return punct("}");
  punct(")");
  // The supertypes are written only now because in Kotlin they follow the primary constructor's
  // parameter list.
  emit_class_heritage(c);
  const Expr* position = utils::find_source_map_position_decorator(c.decorators);
  auto reactive = utils::reactive_decorator_arg(c.decorators);
  // Without a position or a reactive argument the struct class ends at its heritage and has no
  // braces at all.
  if (!position && !reactive) return;
  punct(" {");
  line();
  w_.increase_indent();
  if (position) {
    punct("override fun `__$getOriginalPosition`(): ZEKSourceMapPosition? {");
    line();
    w_.increase_indent();
    punct("return ");
    emit_expr(*position);
    w_.decrease_indent();
    line();
    punct("}");
  }
  if (reactive) {
    // The line break separates the two overrides, so it is needed only if the first was written.
    if (position) line();
    punct("override fun __v_create(__v_isReadonly: Boolean, __v_isShallow: Boolean, __v_skip: Boolean): ZEKReactiveObject {");
    line();
    w_.increase_indent();
    // With a reactive argument of `UserView`, the body reads `return UserView(this,
    // __v_isReadonly, __v_isShallow, __v_skip)`. The text goes out as it is, without passing
    // through the expression printer.
    w_.write_raw(std::string("return ").append(*reactive).append("(this, __v_isReadonly, __v_isShallow, __v_skip)"));
    w_.decrease_indent();
    line();
    punct("}");
  }
  w_.decrease_indent();
  line();
  return punct("}");
}

// Writes a member name known as plain text, in backticks where Kotlin needs them. Names that no
// quoting can rescue end in an error placed at the member's position.
void KotlinEmitter::emit_member_name_text(const Atom& name, SourceSpan at) {
  // The JVM takes no member name that is empty or holds one of these, even in backticks;
  // nor can a backtick name hold a backtick or a line break.
  const std::string_view text = name.str();
  if (text.empty() || text.find_first_of(".;[]/<>:\\`\r\n") != std::string_view::npos)
    stop(EmitError{placed(
        fmt::format("the member name \"{}\" cannot be a Kotlin name; give the member a name of its own", text), at.lo)});
  // The text is the name itself: none of the markers that pass-made identifiers carry.
  leading_comments(at.lo, false);
  w_.commit_pending_semi();
  mark(at.lo);
  // So `a-b`, `4` and the keyword `object` are quoted, while `count` is written bare.
  const bool ticks =
      is_kotlin_hard_keyword(text) || text.find('$') != std::string_view::npos || !utils::is_valid_ident_name(name);
  if (ticks) punct("`");
  w_.write_symbol(text, SourceSpan());
  if (ticks) punct("`");
}

void KotlinEmitter::emit_member_name(const PropKey& k) {
  // "a-b", 4 and ["a-b"] name the member as the program reads it back, this["a-b"] or this[4].
  if (auto name = utils::literal_key_name(k)) {
    // For `["a-b"]` the position is that of the string inside the brackets, so marks and errors
    // point at the name itself.
    const auto* computed = k.get_if<ComputedPropName>();
    return emit_member_name_text(*name, computed ? span_of(*computed->expr) : span_of(k));
  }
  return emit_prop_name(k);
}

void KotlinEmitter::emit_class_members(SourceSpan owner, const List<ClassMember>& members) {
  return emit_list(owner, members.data(), members.size(), true, lf::MultiLineIndented,
                   [&](const ClassMember& m) { return emit_class_member(m); },
                   [](const ClassMember& m) { return span_of(m); });
}

// The pointer form serves emit_class_body, whose list mixes members of the tree with generated
// ones; the form above prints a plain list such as the companion's.
void KotlinEmitter::emit_class_members(SourceSpan owner, const ClassMember* const* members, size_t count) {
  return emit_list(owner, members, count, true, lf::MultiLineIndented,
                   [&](const ClassMember* m) { return emit_class_member(*m); },
                   [](const ClassMember* m) { return span_of(*m); });
}

void KotlinEmitter::emit_class_member(const ClassMember& m) {
  // A member with no comments in its extent is printed with the comment store put aside, which
  // saves the lookups inside it. The call comes back here a second time, and the test on comments_
  // is what ends the recursion.
  if (comments_ && no_comments_in(member_extent(m))) [[unlikely]]
    return without_store([&] { return emit_class_member(m); });
  // A member starts afresh even when its class stands inside an expression, so the flag is cleared
  // for the whole member. The second entry finds it false and goes on.
  if (in_expression_) [[unlikely]] {
    FlagScope out(in_expression_, false);
    return emit_class_member(m);
  }
  // A property value of an object expression reads the enclosing class's `this`; its methods
  // read the object's.
  const bool saved_this = this_of_enclosing_class;
  // An empty last entry marks an object expression. The flag is set for each member by its kind
  // and restored afterwards, so a method following a property does not inherit the property's
  // meaning of `this`.
  if (!this_classes.empty() && this_classes.back().empty()) {
    this_of_enclosing_class = m.is<ClassProp>();
    emit_class_member_in(m);
    this_of_enclosing_class = saved_this;
    return;
  }
  return emit_class_member_in(m);
}

void KotlinEmitter::emit_class_member_in(const ClassMember& m) {
  switch (m.kind()) {
    case ClassMemberKind::Constructor: return emit_constructor(m.as<Constructor>());
    case ClassMemberKind::Method: return emit_class_method(m.as<ClassMethod>());
    case ClassMemberKind::ClassProp: return emit_class_prop(m.as<ClassProp>());
    case ClassMemberKind::TsIndexSignature: return emit_ts_index_signature(m.as<TsIndexSignature>());
    // A stray semicolon prints nothing, but comments in front of it would be lost without this
    // call.
    case ClassMemberKind::Empty: return leading_comments(m.as<EmptyStmt>().span.lo, false);
    case ClassMemberKind::StaticBlock: {
      const auto& s = m.as<StaticBlock>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      keyword("init ");
      emit_block_stmt(s.body);
      return mark(s.span.hi);
    }
    case ClassMemberKind::PrivateMethod: {
      const auto& p = m.as<PrivateMethod>();
      leading_comments(p.span.lo, false);
      mark(p.span.lo);
      if (p.kind == MethodKind::Method) {
        if (p.function->is_async) punct("suspend ");
        if (p.function->is_generator) punct("*");
        punct("#");
        emit_ident(p.key.id);
      } else {
        punct(p.kind == MethodKind::Getter ? "get " : "set ");
        emit_private_name(p.key);
      }
      return emit_fn_tail(*p.function);
    }
    case ClassMemberKind::PrivateProp: {
      const auto& p = m.as<PrivateProp>();
      leading_comments(p.span.lo, false);
      mark(p.span.lo);
      emit_decorators(p.span, p.decorators);
      if (p.accessibility) {
        keyword(access_text(*p.accessibility));
        space();
      }
      if (p.readonly) keyword("readonly ");
      mark(p.key.span.lo);
      punct("#");
      emit_ident(p.key.id);
      mark(p.key.span.hi);
      if (p.type_ann) {
        punct(": ");
        emit_ts_type_ann(**p.type_ann);
      }
      if (p.value) {
        punct(by_minify("=", " = "));
        // A comma expression gets parentheses, since its commas would otherwise seem to end the
        // value.
        bool seq = (*p.value)->is<SeqExpr>();
        if (seq) punct("(");
        emit_expr(**p.value);
        if (seq) punct(")");
      }
      return mark(p.span.hi);
    }
    case ClassMemberKind::AutoAccessor: {
      const auto& a = m.as<AutoAccessor>();
      emit_decorators(a.span, a.decorators);
      if (a.is_static) keyword("static ");
      keyword("accessor ");
      if (const auto* pk = a.key.get_if<PropKey>()) {
        emit_prop_name(*pk);
      } else {
        punct("#");
        emit_ident(a.key.as<PrivateName>().id);
      }
      if (a.value) {
        punct(by_minify("=", " = "));
        emit_expr(**a.value);
      }
      return;
    }
  }
}

void KotlinEmitter::emit_constructor(const Constructor& c) {
  // A constructor with neither a body nor a super call is an overload signature, for which Kotlin
  // has no counterpart, so nothing is written. One with only a super call is kept, as in
  // `constructor(x: Int) : super(x)`.
  if (!c.body && !c.super_expr) return;
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  if (c.accessibility) {
    keyword(access_text(*c.accessibility));
    space();
  }
  keyword("constructor");
  punct("(");
  auto print = [&](const CtorParam& p) -> void {
    if (const auto* plain = p.get_if<Param>()) return emit_param(*plain);
    const auto& pp = p.as<TsParamProp>();
    leading_comments(pp.span.lo, false);
    if (pp.accessibility) {
      keyword(access_text(*pp.accessibility));
      space();
    }
    for (const auto& d : pp.decorators) {
      // A by(...) decorator names a delegate and is not an annotation, so it is not written on a
      // parameter.
      if (utils::by_call_argument(d)) continue;
      emit_decorator(d);
    }
    if (pp.is_override) keyword("override ");
    if (const auto* b = pp.param.get_if<BindingIdent>()) return emit_binding_ident(*b);
    // A parameter property is either a plain name, handled above, or a name with a default value;
    // `as` relies on there being no third form.
    return emit_assign_pat(pp.param.as<AssignPat>());
  };
  emit_list(c.span, c.params.data(), c.params.size(), true, lf::Parameters, print,
            [](const CtorParam& p) { return span_of(p); });
  punct(")");
  if (c.super_expr) {
    punct(" : ");
    emit_call_expr(*c.super_expr);
    if (c.body) space();
  }
  // A constructor has no result type, hence the null. The scope has to be open before the body is
  // printed and stay open until it is done.
  const ResultScope result(*this, nullptr);
  if (c.body) emit_block_stmt(*c.body);
}

// Splits a method with Overload decorators into one method per function, then the method itself,
// and prints each through emit_method_one. All the work is done on copies, so the tree keeps its
// names and decorators.
void KotlinEmitter::emit_class_method(const ClassMethod& m) {
  const Function& f = *m.function;
  // A method without a body that is not abstract is an overload signature and is not written.
  if (!f.body && !m.is_abstract) return;
  bool has_overload = false, rename = false;
  for (const auto& d : f.decorators) {
    if (decorator_call_args(d, "Overload")) has_overload = true;
    else if (utils::is_ident_or_call_named(d, "Rename")) rename = true;
  }
  if (!has_overload) {
    // Without overloads a rename changes nothing: the method is written as it stands
    // (emit_decorator writes no Rename decorator).
    return emit_method_one(m);
  }
  std::vector<ClassMethod> overloads;
  // Decorators gathered since the last overload go to the next one made, and those left at the end
  // go to the main method. With `@A @Overload(f, g) @B`, f gets A, g gets none and the method
  // itself gets B.
  List<Decorator> pending;
  for (const auto& d : f.decorators) {
    if (const auto* args = decorator_call_args(d, "Overload")) {
      for (const auto& a : *args) {
        const auto* fe = a.expr->get_if<FnExpr>();
        if (!fe) continue;
        ClassMethod o;
        o.span = m.span;
        o.key = m.key;
        Function fn = *fe->function;
        fn.decorators = std::move(pending);
        pending.clear();
        o.function = Box<Function>(std::move(fn));
        o.kind = m.kind;
        o.is_static = m.is_static;
        o.is_abstract = m.is_abstract;
        o.is_optional = m.is_optional;
        o.is_override = m.is_override;
        overloads.push_back(std::move(o));
      }
    } else if (!utils::is_ident_or_call_named(d, "Rename")) {
      pending.push_back(d);
    }
  }
  ClassMethod main = m;
  main.function->decorators = std::move(pending);
  if (rename && !overloads.empty()) {
    const auto* id = m.key.get_if<Ident>();
    // With Rename, a method `load` is printed as `load_origin`, and an overload's top-level
    // `return this.load(id, 0)` becomes `return this.load_origin(id, 0)`. The declaration and the
    // calls have to take the same name, or the overloads would call a method that is not there.
    Atom new_name(id ? std::string(id->sym.str()) + "_origin" : std::string());
    for (auto& o : overloads) {
      if (!o.function->body) continue;
      for (auto& s : o.function->body->stmts) {
        auto* ret = s.get_if<ReturnStmt>();
        if (!ret || !ret->arg) continue;
        auto* call = (*ret->arg)->get_if<CallExpr>();
        if (!call) continue;
        auto* callee = call->callee.get_if<Box<Expr>>();
        if (!callee) continue;
        auto* mem = (*callee)->get_if<MemberExpr>();
        if (!mem) continue;
        if (auto* pid = mem->prop.get_if<Ident>()) pid->sym = new_name;
      }
    }
    if (auto* mid = main.key.get_if<Ident>()) mid->sym = new_name;
  }
  for (const auto& o : overloads) emit_method_one(o);
  return emit_method_one(main);
}

void KotlinEmitter::emit_method_one(const ClassMethod& m) {
  const Function& f = *m.function;
  leading_comments(m.span.lo, false);
  mark(m.span.lo);
  // Set by a `reified` word below, read while the type parameters are printed and cleared right
  // after them, so that it does not reach generic declarations inside the body.
  reified_type_params = false;
  const auto* key_id = m.key.get_if<Ident>();
  // A method named `$constructor` is written as a Kotlin secondary constructor: no `fun`, no open
  // or override, and a single decorator is taken as the delegation call, as in `constructor(x:
  // Int) : super(x) {`.
  const bool ctor_mode = key_id && key_id->sym.str() == "$constructor";
  // inline_mark starts from the enclosing function's state, so a method of an object inside an
  // inline function is not opened either.
  bool is_final = false, is_external = false, inline_mark = in_inline_fn;
  std::vector<Ident> words;
  if (!ctor_mode) {
    for (const auto& d : f.decorators) {
      if (auto kw = utils::as_keyword_call_ident(d)) {
        std::string_view w = kw->sym.str();
        if (w == "reified") {
          reified_type_params = true;
          continue;
        }
        if (w == "final") {
          is_final = true;
          continue;
        }
        // The word itself is still written as a modifier; the flag makes the method end after its
        // signature, since Kotlin's external functions have no body.
        if (w == "external") is_external = true;
        if (w == "inline") inline_mark = true;
        words.push_back(std::move(*kw));
      } else {
        emit_decorator(d);
      }
    }
  }
  if (m.accessibility) {
    keyword(access_text(*m.accessibility));
    space();
  }
  if (!ctor_mode) {
    if (m.is_override) punct("override ");
    // An override or abstract method is open in Kotlin already, and a private one cannot be
    // overridden, so none of them needs the word.
    if (!is_final && !config_.disable_open_by_default && !inline_mark && !in_companion && !m.is_override &&
        !m.is_abstract && m.accessibility != AccessModifier::Private)
      punct("open ");
    for (const auto& w : words) {
      emit_ident(w);
      space();
    }
    if (m.is_abstract) punct("abstract ");
  }
  // A ...ByJs method returning ZEKPromise<T> is a suspend function returning Deferred<T>.
  std::string_view rt_name = promise_ref_name(f.return_type);
  // For instance `loadByJs(): ZEKPromise<String>` becomes `suspend fun loadByJs():
  // Deferred<String>`. A method already typed Deferred<T> also becomes suspend, but its type is
  // printed unchanged.
  const bool as_deferred = rt_name == "ZEKPromise" && (f.is_async || ends_with_by_js(m.key));
  if (f.is_async) {
    punct("suspend ");
  } else if (as_deferred || rt_name == "Deferred") {
    punct("suspend ");
  }
  if (!ctor_mode) punct("fun ");
  if (f.type_params) {
    emit_ts_type_param_decl(**f.type_params);
    space();
  }
  reified_type_params = false;
  if (m.kind == MethodKind::Method) {
    if (f.is_generator) punct("*");
    if (ctor_mode) keyword("constructor");
    else emit_member_name(m.key);
  } else {
    keyword(m.kind == MethodKind::Getter ? "get" : "set");
    bool loose_key = m.key.is<Str>() || m.key.is<ComputedPropName>();
    if (!loose_key || !config_.minify) space();
    emit_prop_name(m.key);
  }
  punct("(");
  emit_params(f.span, f.params);
  punct(")");
  if (ctor_mode && f.decorators.size() == 1) {
    punct(" : ");
    emit_expr(*f.decorators[0].expr);
    punct(" ");
  }
  if (f.return_type) {
    punct(by_minify(":", ": "));
    const TsTypeAnn& rt = **f.return_type;
    if (as_deferred) {
      // These unchecked casts hold because as_deferred is true only when promise_ref_name found a
      // type reference with a plain name and type arguments.
      const auto& ref = rt.type_ann->as<TsTypeRef>();
      leading_comments(rt.span.lo, false);
      emit_ident(Ident{ref.type_name.as<Ident>().span, Atom("Deferred"), false});
      punct("<");
      emit_ts_type_list((*ref.type_params)->span, (*ref.type_params)->params, lf::TypeArguments);
      punct(">");
    } else {
      emit_ts_type_ann(rt);
    }
  }
  if (is_external || !f.body) return;
  if (f.is_async) {
    // The block printed next becomes the lambda handed to `async`, so the function returns the
    // Deferred at once instead of running the body itself.
    punct(" = CoroutineScope(Dispatchers.Default).async");
    in_async_body = true;
  }
  opt_space();
  bool saved_inline = in_inline_fn;
  // Members of objects inside the body read this through inline_mark. It is set only for the body
  // and then restored, because the methods that follow must not see it.
  in_inline_fn = inline_mark;
  const ResultScope result(*this, &f.return_type);
  emit_block_stmt(*f.body);
  in_inline_fn = saved_inline;
  in_async_body = false;
}

void KotlinEmitter::emit_class_prop(const ClassProp& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  // The delegate of a by(...) decorator; the last one counts.
  std::optional<Expr> delegate;
  bool not_null = false, lazy = false;
  for (const auto& d : p.decorators) {
    // Each by(...) first clears what an earlier one set. `by("lazy")` selects a lazy block,
    // `by("notNull")` the standard notNull delegate, another text such as `by("store")` the
    // identifier `store`, and a non-string argument is used as the delegate expression itself.
    if (auto arg = utils::by_call_argument(d)) {
      not_null = false;
      lazy = false;
      delegate.reset();
      const auto* lit = arg->get_if<Lit>();
      if (lit && lit->is<Str>()) {
        std::string_view text = lit->as<Str>().value.str();
        if (text == "lazy") {
          delegate = Expr(Ident{SourceSpan(), Atom("lazy"), false});
          lazy = true;
        } else if (text == "notNull") {
          not_null = true;
        } else if (text.empty()) {
          delegate = std::move(*arg);
        } else {
          delegate = Expr(Ident{SourceSpan(), Atom(text), false});
        }
      } else {
        delegate = std::move(*arg);
      }
    } else {
      emit_decorator(d);
    }
  }
  const bool has_delegate = delegate.has_value() || not_null;
  auto write_delegate = [&]() -> void {
    // Named in full: the file imports nothing for it.
    if (not_null) return punct("kotlin.properties.Delegates.notNull()");
    return emit_expr(*delegate);
  };
  if (p.accessibility == AccessModifier::Protected) punct("protected ");
  if (p.accessibility == AccessModifier::Private) punct("private ");
  // A property whose value is a class is printed as a nested class declaration, not as a val or
  // var. The visibility is already out and so applies to the class. The two flags tell
  // emit_class_expr_in whether to write `inner`.
  if (p.value && (*p.value)->is<ClassExpr>() && p.key.is<Ident>()) {
    bool saved_value = class_is_prop_value, saved_static = class_prop_not_static;
    class_is_prop_value = true;
    class_prop_not_static = !p.is_static;
    emit_expr(**p.value);
    class_is_prop_value = saved_value;
    class_prop_not_static = saved_static;
    return;
  }
  // A setter less visible than its property is written with its own visibility; Kotlin
  // allows no private setter on an open property, so such a property is not open.
  auto rank = [](std::optional<AccessModifier> m) { return m ? static_cast<int>(*m) : 0; };
  // The comparison relies on the enumerators running from most to least visible. A missing
  // modifier ranks 0, so a narrower setter surely has one, which lets the accessor printer below
  // dereference it unchecked.
  const bool narrower_setter = p.setter && rank(p.setter->accessibility) > rank(p.accessibility);
  const bool private_setter = narrower_setter && p.setter->accessibility == AccessModifier::Private;
  if (!config_.disable_open_by_default && !in_companion && !p.is_override &&
      p.accessibility != AccessModifier::Private && !p.is_abstract && !private_setter)
    punct("open ");
  bool nullable = p.is_optional;
  std::optional<std::string_view> default_text;
  if (p.type_ann) {
    const TsType* t = (*p.type_ann)->type_ann.get();
    // An optional type is unwrapped so that the lookup below sees the type inside it, while
    // `nullable` remembers the wrapper.
    if (const auto* o = t->get_if<TsOptionalType>()) {
      nullable = true;
      t = o->type_ann.get();
    }
    // default_text does double duty: it is the first value of a primitive property and the sign
    // that the type is primitive, where Kotlin forbids lateinit.
    if (const auto* kw = t->get_if<TsKeywordType>(); kw && kw->kind == TsKeywordKind::TsBooleanKeyword) {
      default_text = "false";
    } else if (const auto* ref = t->get_if<TsTypeRef>()) {
      if (const auto* id = ref->type_name.get_if<Ident>()) {
        static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
            {"Double", "0.0"}, {"Float", "0.0f"}, {"Int", "0"},         {"Long", "0"},
            {"Short", "0"},    {"Byte", "0"},     {"Char", "'\\u0000'"}, {"Boolean", "false"}};
        for (const auto& [name, value] : kDefaults)
          if (id->sym == name) default_text = value;
      }
    }
  }
  if (p.is_abstract) punct("abstract ");
  if (p.is_override) punct("override ");
  // The accessors written (those with a body): Kotlin allows no lateinit on a property with
  // its own accessors, and no first value where a custom getter leaves no backing field.
  const bool own_getter = p.getter && p.getter->function->body;
  const bool own_accessor = own_getter || (p.setter && p.setter->function->body);
  // A static property without a value (`static n: number;`) is assigned before it is read, as
  // one marked definite is: lateinit, which Kotlin allows on no primitive type and no `val` (a
  // readonly one is assigned by a static block, if at all: the dialect has checked that no other
  // code does).
  const bool unset_static = in_companion && !p.value && !p.definite && !nullable && !json_object_class &&
                            !own_accessor && !has_delegate && !p.declare;
  // `static n: Int` without a value ends here, while `static name: String` goes on and becomes
  // `lateinit var name: String`.
  if (unset_static && default_text) {
    stop(EmitError{placed("a static property of a primitive type without a value cannot be written as Kotlin, whose "
                          "properties of primitive types start with a value; give it one",
                          p.span.lo)});
  }
  // An interface or a written accessor rules lateinit out in every case. Otherwise a property
  // marked definite, a non-null and non-primitive one of a JSONObject class, or an unset static
  // one gets it, and a delegate rules it out for each of them.
  if (!in_interface && !own_accessor &&
      ((p.definite && !has_delegate) ||
       (!p.definite && !nullable && json_object_class && !default_text && !has_delegate) || unset_static))
    punct("lateinit ");
  // A getter without a setter is read-only, hence `val`. A readonly static property without a
  // value still becomes `var`, because lateinit does not go with `val`.
  keyword((p.readonly && !unset_static) || (p.getter && !p.setter) ? "val" : "var");
  space();
  emit_member_name(p.key);
  if (p.type_ann) {
    punct(": ");
    emit_ts_type_ann(**p.type_ann);
    // A type that is itself an optional type gets no second question mark here.
    if (p.is_optional && !(*p.type_ann)->type_ann->is<TsOptionalType>()) punct("?");
  }
  if (p.value) {
    // The value becomes the body of the lazy block, as in `val rows: Rows by lazy {` with the
    // expression on its own line, so it is evaluated on first read.
    if (lazy) {
      punct(" by ");
      write_delegate();
      punct(" {");
      line();
      w_.increase_indent();
      emit_expr(**p.value);
      line();
      w_.decrease_indent();
      punct("}");
    } else {
      punct(" = ");
      bool seq = (*p.value)->is<SeqExpr>();
      if (seq) punct("(");
      emit_expr(**p.value);
      if (seq) punct(")");
    }
  } else if ((nullable || default_text) && (json_object_class || in_struct_class) && !own_getter) {
    punct(by_minify("=", " = "));
    // Null wins over the primitive default: an optional `n?: Int` starts as null, a plain `n: Int`
    // as 0.
    punct(nullable ? std::string_view("null") : *default_text);
  } else if (nullable && !in_interface && !p.is_abstract && !p.declare && !has_delegate && !own_getter) {
    // Kotlin has no property with a backing field and no first value: an optional one of a
    // plain class starts as null, as the source's starts undefined.
    punct(" = null");
  }
  // Kotlin has no accessor with a parameter list and no body: an abstract property declares
  // its type only, so a bodiless accessor is not written.
  auto accessor = [&](const ClassMethod& acc, std::string_view word) -> void {
    if (!acc.function->body) return;
    line();
    w_.increase_indent();
    for (const auto& d : acc.function->decorators) emit_decorator(d);
    // Only a setter narrower than its property names its visibility; in the other cases it follows
    // the property's.
    if (word == "set" && narrower_setter) {
      keyword(access_text(*acc.accessibility));
      space();
    }
    keyword(word);
    emit_fn_tail(*acc.function);
    return w_.decrease_indent();
  };
  if (p.getter) accessor(*p.getter, "get");
  if (p.setter) accessor(*p.setter, "set");
  if (!p.getter && !p.setter) {
    // The members of a struct class are constructor parameters, so the comma after each is written
    // here; Kotlin accepts one after the last as well.
    if (in_struct_class) {
      // A lazy delegate was already written together with its value, so the branch after this one
      // covers only the others, as in ` by store`.
      punct(",");
    } else if (has_delegate && !lazy) {
      punct(" by ");
      write_delegate();
    }
  }
  return mark(p.span.hi);
}

}  // namespace zek::codegen::kotlin
