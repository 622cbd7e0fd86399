/*
 * Sets up a parser over a piece of source and turns the trees it returns into short prefix text
 * that tests can compare with a literal string. ParserFixture maps the test options to the lexer's
 * syntax switches and the parser's starting context. expr_shape and type_shape each run one parse
 * on such a fixture and hand the result to the shape overloads. Those overloads, for patterns,
 * expressions and types, call one another through the small helpers, so a nested node is rendered
 * by recursion. The text leaves out positions and much detail, and its exact spacing is part of
 * what the tests compare.
 */
#include "parser_expr_support.h"

#include "ast/ops.h"

namespace zek::parser::testing {

using namespace zek::ast;

// The lexer is given the member `text`, not `src`, which has been moved from by then. Members are
// initialised in the order of their declaration, so `text` has to be declared before `p`.
ParserFixture::ParserFixture(std::string src, ParseOptions o)
    : text(std::move(src)),
      p(Lexer([&] {
              // A lambda called on the spot lets the syntax be built in steps inside the
              // initialiser list. Each with_switch result is assigned back, since the changed
              // syntax is what it returns.
              SourceSyntax s = o.ts ? SourceSyntax::typescript() : SourceSyntax::plain();
              s = s.with_switch(0, o.jsx);
              // The options handled in this block take effect only for TypeScript; with o.ts off
              // they are ignored, while the jsx option above applies to both languages.
              if (o.ts) {
                s = s.with_switch(1, true)
                        .with_switch(3, o.no_early_errors)
                        .with_switch(6, o.no_getter_or_setter_prop)
                        .with_switch(7, o.allow_complex_union_type)
                        .with_switch(8, o.allow_ts_lit_type);
              }
              return s;
            }(),
            9, text, SourcePos(1))) {
  // Expression positions of statements allow the `in` operator.
  p.set_ctx(p.ctx().with(flag::in_operator_allowed, true));
  // Module code is also strict, so the flags are set together. The new context is built from
  // p.ctx(), which keeps the `in` operator flag set just before.
  if (o.module) {
    p.set_ctx(p.ctx().with(flag::module, true).with(flag::may_be_module, true).with(flag::strict, true));
  }
}

// The lexer keeps two lists, and the second is appended to the first. The result is therefore
// grouped by list and not sorted by position, and the module errors are included whatever the
// module option says.
std::vector<Error> ParserFixture::errors() {
  std::vector<Error> out = p.lexer.errors();
  for (const Error& e : p.lexer.module_errors()) out.push_back(e);
  return out;
}

// Gives names only, without positions. Repeated errors are repeated in the text, and no errors
// give an empty string.
std::string ParserFixture::error_names() {
  std::string out;
  for (const Error& e : errors()) {
    if (!out.empty()) out += ", ";
    out += e.kind().name();
  }
  return out;
}

namespace {

// Each element brings its own leading space, so callers can append the result straight after a tag
// and an empty list adds nothing: two expressions after `(,` give `(, a b)`.
std::string list_shape(const List<Box<Expr>>& xs) {
  std::string out;
  for (const auto& x : xs) {
    out += ' ';
    out += shape(*x);
  }
  return out;
}

// A spread argument keeps its dots, so `f(a, ...b)` adds ` a ...b`.
std::string args_shape(const List<ExprOrSpread>& xs) {
  std::string out;
  for (const auto& x : xs) {
    out += ' ';
    if (x.spread) out += "...";
    out += shape(*x.expr);
  }
  return out;
}

// An absent list gives an empty string, while a list that is present but has no entries would give
// `<>`, so the two stay distinguishable.
std::string type_args_shape(const std::optional<Box<TsTypeParamInstantiation>>& ta) {
  if (!ta) return "";
  std::string out = "<";
  bool first = true;
  for (const auto& t : (*ta)->params) {
    if (!first) out += ", ";
    first = false;
    out += shape(*t);
  }
  return out + ">";
}

// A qualified name nests to the left: `A.B.C` holds `A.B` on the left and `C` on the right, so the
// recursion writes the names in source order.
std::string entity(const TsEntityName& n) {
  if (n.is<Ident>()) return std::string(n.as<Ident>().sym.str());
  const auto& q = *n.as<Box<TsQualifiedName>>();
  return entity(q.left) + "." + std::string(q.right.sym.str());
}

// String keys are quoted so that `'b'` and `b` print differently. Numbers use their source text
// when it was kept, which is why `0x10` stays `0x10` instead of becoming 16. A bigint key prints
// only the word, so its value cannot be compared through this text.
std::string prop_key(const PropKey& k) {
  switch (k.kind()) {
    case PropKeyKind::Ident: return std::string(k.as<Ident>().sym.str());
    case PropKeyKind::Str: return "'" + std::string(k.as<Str>().value.str()) + "'";
    case PropKeyKind::Num: return std::string(k.as<Number>().raw ? k.as<Number>().raw->str() : "num");
    case PropKeyKind::Computed: return "[" + shape(*k.as<ComputedPropName>().expr) + "]";
    case PropKeyKind::BigInt: return "bigint";
  }
  return "?";
}

// The parameter kinds of function types are also pattern kinds, so each is wrapped in a Pat and
// printed by the pattern overload. Parameters of function types and of arrows thus share one
// notation.
std::string fn_param(const TsFnTypeParam& p) {
  switch (p.kind()) {
    case TsFnTypeParamKind::Ident: return shape(Pat(p.as<BindingIdent>()));
    case TsFnTypeParamKind::Array: return shape(Pat(p.as<ArrayPat>()));
    case TsFnTypeParamKind::Rest: return shape(Pat(p.as<RestPat>()));
    case TsFnTypeParamKind::Object: return shape(Pat(p.as<ObjectPat>()));
  }
  return "?";
}

std::string fn_params(const List<TsFnTypeParam>& ps) {
  std::string out = "(";
  bool first = true;
  for (const auto& p : ps) {
    if (!first) out += ", ";
    first = false;
    out += fn_param(p);
  }
  return out + ")";
}

// Includes the colon and space, so callers can append it without testing whether there is an
// annotation.
std::string ann(const std::optional<Box<TsTypeAnn>>& a) { return a ? ": " + shape(*(*a)->type_ann) : ""; }

// Keys of members are expressions here, unlike the PropKey of object literals, so they go through
// the expression overload and the text does not record whether a key was computed.
std::string member_shape(const TsInterfaceMember& m) {
  switch (m.kind()) {
    case TsInterfaceMemberKind::TsPropertySignature: {
      const auto& s = m.as<TsPropertySignature>();
      return std::string(s.readonly ? "readonly " : "") + shape(*s.key) + (s.optional ? "?" : "") + ann(s.type_ann);
    }
    case TsInterfaceMemberKind::TsMethodSignature: {
      const auto& s = m.as<TsMethodSignature>();
      return shape(*s.key) + (s.optional ? "?" : "") + fn_params(s.params) + ann(s.type_ann);
    }
    case TsInterfaceMemberKind::TsCallSignatureDecl: {
      const auto& s = m.as<TsCallSignatureDecl>();
      return fn_params(s.params) + ann(s.type_ann);
    }
    case TsInterfaceMemberKind::TsConstructSignatureDecl: {
      const auto& s = m.as<TsConstructSignatureDecl>();
      return "new " + fn_params(s.params) + ann(s.type_ann);
    }
    case TsInterfaceMemberKind::TsGetterSignature: {
      const auto& s = m.as<TsGetterSignature>();
      return std::string(s.readonly ? "readonly " : "") + "get " + shape(*s.key) + (s.optional ? "?" : "") +
             ann(s.type_ann);
    }
    case TsInterfaceMemberKind::TsSetterSignature: {
      const auto& s = m.as<TsSetterSignature>();
      return "set " + shape(*s.key) + "(" + fn_param(s.param) + ")";
    }
    case TsInterfaceMemberKind::TsIndexSignature: {
      const auto& s = m.as<TsIndexSignature>();
      // Only the first parameter is printed, and an empty list gives `[]` instead of reading past
      // the end.
      return "[" + (s.params.empty() ? std::string() : fn_param(s.params[0])) + "]" + ann(s.type_ann);
    }
  }
  return "?";
}

}  // namespace

std::string shape(const Pat& p) {
  switch (p.kind()) {
    case PatKind::Ident: {
      const auto& b = p.as<BindingIdent>();
      return std::string(b.id.sym.str()) + (b.id.optional ? "?" : "") + ann(b.type_ann);
    }
    case PatKind::Array: {
      std::string out = "[";
      bool first = true;
      for (const auto& e : p.as<ArrayPat>().elems) {
        if (!first) out += ", ";
        first = false;
        // A hole adds nothing between its separators, so `[a, , b]` keeps its three positions.
        if (e) out += shape(*e);
      }
      return out + "]" + ann(p.as<ArrayPat>().type_ann);
    }
    case PatKind::Rest: return "..." + shape(*p.as<RestPat>().arg) + ann(p.as<RestPat>().type_ann);
    case PatKind::Object: {
      std::string out = "{";
      bool first = true;
      for (const auto& it : p.as<ObjectPat>().props) {
        if (!first) out += ", ";
        first = false;
        switch (it.kind()) {
          case ObjectPatItemKind::KeyValue:
            out += prop_key(it.as<KeyValuePatProp>().key) + ": " + shape(*it.as<KeyValuePatProp>().value);
            break;
          case ObjectPatItemKind::Assign:
            out += std::string(it.as<AssignPatProp>().key.sym.str());
            // The default is optional: `{b}` prints `b` and `{b = 1}` prints `b = 1`. The value is
            // a box inside an optional, hence the two dereferences.
            if (it.as<AssignPatProp>().value) out += " = " + shape(**it.as<AssignPatProp>().value);
            break;
          case ObjectPatItemKind::Rest: out += shape(Pat(it.as<RestPat>())); break;
        }
      }
      return out + "}";
    }
    case PatKind::Assign: return shape(*p.as<AssignPat>().left) + " = " + shape(*p.as<AssignPat>().right);
    case PatKind::Invalid: return "<invalid>";
    // An assignment target that is not a binding form stays an expression inside the pattern. The
    // `(expr ...)` wrapper shows this: `a.b = 1` gives `(= (expr (. a b)) 1)`, while `a = 1` gives
    // `(= a 1)`.
    case PatKind::Expr: return "(expr " + shape(*p.as<Box<Expr>>()) + ")";
  }
  return "?";
}

std::string shape(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Ident: return std::string(e.as<Ident>().sym.str());
    case ExprKind::This: return "this";
    // Strings print their value in single quotes whichever quotes the source used, with no
    // escaping. Numbers print their source text, so the operand of `1..x` appears as `1.`.
    case ExprKind::Lit: {
      const Lit& l = e.as<Lit>();
      switch (l.kind()) {
        case LitKind::Str: return "'" + std::string(l.as<Str>().value.str()) + "'";
        case LitKind::Num: return std::string(l.as<Number>().raw ? l.as<Number>().raw->str() : "num");
        case LitKind::Bool: return l.as<Bool>().value ? "true" : "false";
        case LitKind::Null: return "null";
        case LitKind::BigInt: return std::string(l.as<BigInt>().raw ? l.as<BigInt>().raw->str() : "bigint");
        case LitKind::Regex: return "/" + std::string(l.as<Regex>().exp.str()) + "/" + std::string(l.as<Regex>().flags.str());
        case LitKind::JSXText: return "text'" + std::string(l.as<JSXText>().value.str()) + "'";
      }
      return "lit";
    }
    // Operators come first and each operation has its own parentheses, which makes precedence and
    // grouping visible: `1 + 2 * x` gives `(+ 1 (* 2 x))`.
    case ExprKind::Bin: {
      const auto& b = e.as<BinExpr>();
      return "(" + std::string(operator_text(b.op)) + " " + shape(*b.left) + " " + shape(*b.right) + ")";
    }
    case ExprKind::Unary: {
      const auto& u = e.as<UnaryExpr>();
      return "(" + std::string(operator_text(u.op)) + " " + shape(*u.arg) + ")";
    }
    case ExprKind::Update: {
      const auto& u = e.as<UpdateExpr>();
      return std::string(u.prefix ? "(pre" : "(post") + std::string(operator_text(u.op)) + " " + shape(*u.arg) + ")";
    }
    // The left side is either a pattern or a plain expression, and the text shows which: `this =
    // 1` gives `(= (expr this) 1)`, but `this += 1` gives `(+= this 1)`.
    case ExprKind::Assign: {
      const auto& a = e.as<AssignExpr>();
      std::string left = a.left.is<Box<Pat>>() ? shape(*a.left.as<Box<Pat>>()) : shape(*a.left.as<Box<Expr>>());
      return "(" + std::string(operator_text(a.op)) + " " + left + " " + shape(*a.right) + ")";
    }
    case ExprKind::Cond: {
      const auto& c = e.as<CondExpr>();
      return "(? " + shape(*c.test) + " " + shape(*c.cons) + " " + shape(*c.alt) + ")";
    }
    case ExprKind::Seq: return "(," + list_shape(e.as<SeqExpr>().exprs) + ")";
    // Parentheses are kept as a node of their own, so `(x)` and `x` have different shapes.
    case ExprKind::Paren: return "(paren " + shape(*e.as<ParenExpr>().expr) + ")";
    case ExprKind::Member: {
      const auto& m = e.as<MemberExpr>();
      switch (m.prop.kind()) {
        case MemberKeyKind::Ident: return "(. " + shape(*m.obj) + " " + std::string(m.prop.as<Ident>().sym.str()) + ")";
        case MemberKeyKind::PrivateName:
          return "(. " + shape(*m.obj) + " #" + std::string(m.prop.as<PrivateName>().id.sym.str()) + ")";
        case MemberKeyKind::Computed: return "([] " + shape(*m.obj) + " " + shape(*m.prop.as<ComputedPropName>().expr) + ")";
      }
      return "?";
    }
    case ExprKind::SuperProp: {
      const auto& m = e.as<SuperPropExpr>();
      if (m.prop.is<Ident>()) return "(. super " + std::string(m.prop.as<Ident>().sym.str()) + ")";
      return "([] super " + shape(*m.prop.as<ComputedPropName>().expr) + ")";
    }
    case ExprKind::Call: {
      const auto& c = e.as<CallExpr>();
      // `super` and `import` as callees are not expressions and have to be named by hand. Type
      // arguments follow the callee without a space, as in `(call x<T> y)`.
      std::string callee = c.callee.is<Super>() ? "super" : c.callee.is<Import>() ? "import" : shape(*c.callee.as<Box<Expr>>());
      return "(call " + callee + type_args_shape(c.type_args) + args_shape(c.args) + ")";
    }
    // `new a.b` has no argument list and prints `noargs`, while `new a.b()` has an empty one and
    // prints nothing after the callee.
    case ExprKind::New: {
      const auto& n = e.as<NewExpr>();
      return "(new " + shape(*n.callee) + type_args_shape(n.type_args) + (n.args ? args_shape(*n.args) : " noargs") + ")";
    }
    // The base is either a member access or a call. A member is wrapped in an Expr to reuse the
    // member case, so `x?.y` gives `(?(. x y))`; `x?.(1)` gives `(?call x 1)`.
    case ExprKind::OptChain: {
      const auto& o = e.as<OptChainExpr>();
      if (o.base->is<MemberExpr>()) return "(?" + shape(Expr(o.base->as<MemberExpr>())) + ")";
      const auto& c = o.base->as<OptCall>();
      return "(?call " + shape(*c.callee) + args_shape(c.args) + ")";
    }
    case ExprKind::Arrow: {
      const auto& a = e.as<ArrowExpr>();
      std::string out = std::string(a.is_async ? "(async=> " : "(=> ");
      if (a.type_params) {
        out += "<";
        // The names are joined without a separator, so two parameters `T` and `U` would print as
        // `<TU>`.
        for (const auto& tp : (*a.type_params)->params) out += std::string(tp.name.sym.str());
        out += "> ";
      }
      out += "[";
      bool first = true;
      for (const auto& p : a.params) {
        if (!first) out += ", ";
        first = false;
        out += shape(p);
      }
      out += "]";
      if (a.return_type) out += ": " + shape(*(*a.return_type)->type_ann);
      out += " ";
      // A block body always prints as `{}`, whatever statements it holds; only an expression body
      // is rendered.
      out += a.body->is<BlockStmt>() ? std::string("{}") : shape(*a.body->as<Box<Expr>>());
      return out + ")";
    }
    case ExprKind::Array: {
      std::string out = "[";
      bool first = true;
      for (const auto& el : e.as<ArrayLit>().elems) {
        if (!first) out += ",";
        first = false;
        // A hole has no element to print, so `[a,,b]` keeps both commas and the position of the
        // gap.
        if (el) out += (el->spread ? "..." : "") + shape(*el->expr);
      }
      return out + "]";
    }
    case ExprKind::Object: {
      std::string out = "{";
      bool first = true;
      for (const auto& it : e.as<ObjectLit>().props) {
        if (!first) out += ", ";
        first = false;
        if (it.is<SpreadElement>()) {
          out += "..." + shape(*it.as<SpreadElement>().expr);
          continue;
        }
        const Prop& p = *it.as<Box<Prop>>();
        // Getters, setters and methods print their key only, so parameters and bodies cannot be
        // checked through this text. The Assign kind is the `b = 1` form, which can remain in a
        // literal that never became a pattern.
        switch (p.kind()) {
          case PropKind::Shorthand: out += std::string(p.as<Ident>().sym.str()); break;
          case PropKind::KeyValue: out += prop_key(p.as<KeyValueProp>().key) + ": " + shape(*p.as<KeyValueProp>().value); break;
          case PropKind::Assign: out += std::string(p.as<AssignProp>().key.sym.str()) + " = " + shape(*p.as<AssignProp>().value); break;
          case PropKind::Getter: out += "get " + prop_key(p.as<GetterProp>().key); break;
          case PropKind::Setter: out += "set " + prop_key(p.as<SetterProp>().key); break;
          case PropKind::Method: out += prop_key(p.as<MethodProp>().key) + "()"; break;
          default: out += "?"; break;
        }
      }
      return out + "}";
    }
    // Only the substituted expressions appear. The literal text between them is dropped, so a
    // template without substitutions prints `(tpl)`.
    case ExprKind::Tpl: return "(tpl" + list_shape(e.as<Tpl>().exprs) + ")";
    case ExprKind::TaggedTpl: {
      const auto& t = e.as<TaggedTpl>();
      return "(tag " + shape(*t.tag) + type_args_shape(t.type_params) + list_shape(t.tpl->exprs) + ")";
    }
    case ExprKind::Yield: {
      const auto& y = e.as<YieldExpr>();
      // The argument is optional, so a lone `yield` gives `(yield)`, and the star is attached to
      // the word, as in `(yield* (call h))`.
      return std::string(y.delegate ? "(yield*" : "(yield") + (y.arg ? " " + shape(**y.arg) : "") + ")";
    }
    case ExprKind::Await: return "(await " + shape(*e.as<AwaitExpr>().arg) + ")";
    case ExprKind::MetaProp: return std::string(operator_text(e.as<MetaPropExpr>().kind));
    case ExprKind::TsAs: return "(as " + shape(*e.as<TsAsExpr>().expr) + " " + shape(*e.as<TsAsExpr>().type_ann) + ")";
    case ExprKind::TsSatisfies:
      return "(satisfies " + shape(*e.as<TsSatisfiesExpr>().expr) + " " + shape(*e.as<TsSatisfiesExpr>().type_ann) + ")";
    case ExprKind::TsConstAssertion: return "(as-const " + shape(*e.as<TsConstAssertion>().expr) + ")";
    case ExprKind::TsTypeAssertion:
      return "(<" + shape(*e.as<TsTypeAssertion>().type_ann) + "> " + shape(*e.as<TsTypeAssertion>().expr) + ")";
    case ExprKind::TsNonNull: return "(! " + shape(*e.as<TsNonNullExpr>().expr) + ")";
    case ExprKind::TsInstantiation:
      return "(inst " + shape(*e.as<TsInstantiation>().expr) + type_args_shape(e.as<TsInstantiation>().type_args) + ")";
    case ExprKind::PrivateName: return "#" + std::string(e.as<PrivateName>().id.sym.str());
    case ExprKind::Invalid: return "<invalid>";
    case ExprKind::JSXElement: {
      const auto& el = *e.as<Box<JSXElement>>();
      std::string out = "(jsx " + std::string(SyntaxParser::jsx_qualified_name(el.opening.name).str());
      // Attributes and children are only counted: `<a>x</a>` gives `(jsx a attrs=0 children=1)`.
      out += " attrs=" + std::to_string(el.opening.attrs.size());
      out += " children=" + std::to_string(el.children.size());
      if (el.opening.type_args) out += " " + type_args_shape(el.opening.type_args);
      return out + ")";
    }
    case ExprKind::JSXFragment: return "(fragment children=" + std::to_string(e.as<JSXFragment>().children.size()) + ")";
    // Kinds without a case print their variant name. Function and class expressions end here,
    // which is where the `Fn` and `Class` in expected shapes come from.
    default: return std::string(e.variant_name());
  }
}

std::string shape(const TsType& t) {
  switch (t.kind()) {
    case TsTypeKind::TsKeywordType: return std::string(keyword_text(t.as<TsKeywordType>().kind));
    case TsTypeKind::TsThisType: return "this";
    case TsTypeKind::TsTypeRef: {
      const auto& r = t.as<TsTypeRef>();
      return entity(r.type_name) + type_args_shape(r.type_params);
    }
    // Unions and intersections share one outer kind, so the inner one is tested to pick both the
    // list and the sign: `A | B` gives `(| A B)`.
    case TsTypeKind::TsUnionOrIntersectionType: {
      const auto& u = t.as<TsUnionOrIntersectionType>();
      bool is_union = u.is<TsUnionType>();
      const auto& types = is_union ? u.as<TsUnionType>().types : u.as<TsIntersectionType>().types;
      std::string out = is_union ? "(|" : "(&";
      for (const auto& x : types) out += " " + shape(*x);
      return out + ")";
    }
    case TsTypeKind::TsArrayType: return shape(*t.as<TsArrayType>().elem_type) + "[]";
    case TsTypeKind::TsIndexedAccessType:
      return shape(*t.as<TsIndexedAccessType>().obj_type) + "[" + shape(*t.as<TsIndexedAccessType>().index_type) + "]";
    case TsTypeKind::TsLitType: {
      const TsLitKind& l = t.as<TsLitType>().lit;
      switch (l.kind()) {
        case TsLitKindKind::Str: return "'" + std::string(l.as<Str>().value.str()) + "'";
        // The `#` marks number, boolean and bigint literals in type position, so the literal type
        // `1` prints as `#1`.
        case TsLitKindKind::Number: return "#" + std::string(l.as<Number>().raw ? l.as<Number>().raw->str() : "?");
        case TsLitKindKind::Bool: return l.as<Bool>().value ? "#true" : "#false";
        case TsLitKindKind::BigInt: return "#" + std::string(l.as<BigInt>().raw ? l.as<BigInt>().raw->str() : "?");
        case TsLitKindKind::Tpl: {
          std::string out = "`";
          // As with template expressions, only the embedded types are printed and the text around
          // them is left out.
          for (const auto& x : l.as<TsTplLitType>().types) out += "${" + shape(*x) + "}";
          return out + "`";
        }
      }
      return "lit";
    }
    case TsTypeKind::TsFnOrConstructorType: {
      const auto& f = t.as<TsFnOrConstructorType>();
      if (f.is<TsFnType>()) {
        const auto& fn = f.as<TsFnType>();
        return "(fn " + fn_params(fn.params) + " => " + shape(*fn.type_ann->type_ann) + ")";
      }
      const auto& c = f.as<TsConstructorType>();
      return std::string(c.is_abstract ? "(abstract new " : "(new ") + fn_params(c.params) + " => " +
             shape(*c.type_ann->type_ann) + ")";
    }
    // The order is the checked type, the type it is tested against, then the true and false
    // branches: `A extends B ? C : D` gives `(cond A B C D)`.
    case TsTypeKind::TsConditionalType: {
      const auto& c = t.as<TsConditionalType>();
      return "(cond " + shape(*c.check_type) + " " + shape(*c.extends_type) + " " + shape(*c.true_type) + " " +
             shape(*c.false_type) + ")";
    }
    case TsTypeKind::TsTypeOperator: {
      const auto& o = t.as<TsTypeOperator>();
      return "(" + std::string(operator_text(o.op)) + " " + shape(*o.type_ann) + ")";
    }
    case TsTypeKind::TsInferType: {
      const auto& i = t.as<TsInferType>();
      std::string out = "(infer " + std::string(i.type_param.name.sym.str());
      if (i.type_param.constraint) out += " extends " + shape(**i.type_param.constraint);
      return out + ")";
    }
    case TsTypeKind::TsParenthesizedType: return "(paren " + shape(*t.as<TsParenthesizedType>().type_ann) + ")";
    case TsTypeKind::TsTupleType: {
      std::string out = "[";
      bool first = true;
      for (const auto& el : t.as<TsTupleType>().elem_types) {
        if (!first) out += ", ";
        first = false;
        // The label is printed before its type, so `[a: T, U]` keeps the named element apart from
        // the unnamed one.
        if (el.label) out += shape(*el.label) + ": ";
        out += shape(*el.ty);
      }
      return out + "]";
    }
    case TsTypeKind::TsOptionalType: return shape(*t.as<TsOptionalType>().type_ann) + "?";
    case TsTypeKind::TsRestType: return "..." + shape(*t.as<TsRestType>().type_ann);
    case TsTypeKind::TsTypeLit: {
      std::string out = "{";
      bool first = true;
      for (const auto& m : t.as<TsTypeLit>().members) {
        if (!first) out += "; ";
        first = false;
        out += member_shape(m);
      }
      return out + "}";
    }
    case TsTypeKind::TsMappedType: {
      const auto& m = t.as<TsMappedType>();
      // In `{[K in T]: U}` the type `T` is stored as the constraint of `K`. It is dereferenced
      // without a test, so it must be set; only the value type may be absent. The example gives
      // `(mapped K in T: U)`.
      return "(mapped " + std::string(m.type_param.name.sym.str()) + " in " + shape(**m.type_param.constraint) +
             (m.type_ann ? ": " + shape(**m.type_ann) : "") + ")";
    }
    case TsTypeKind::TsTypeQuery: {
      const auto& q = t.as<TsTypeQuery>();
      if (q.expr_name.is<TsEntityName>()) return "(typeof " + entity(q.expr_name.as<TsEntityName>()) + ")";
      return "(typeof import)";
    }
    case TsTypeKind::TsImportType: {
      const auto& i = t.as<TsImportType>();
      return "import('" + std::string(i.arg.value.str()) + "')" + (i.qualifier ? "." + entity(*i.qualifier) : "") +
             type_args_shape(i.type_args);
    }
    // `x is T` gives `(is x T)` and `asserts x is T` gives `(asserts x T)`. An assertion may lack
    // the type, and then only the subject follows the tag. A subject that is not an identifier is
    // `this`.
    case TsTypeKind::TsTypePredicate: {
      const auto& p = t.as<TsTypePredicate>();
      std::string subject =
          p.param_name.is<Ident>() ? std::string(p.param_name.as<Ident>().sym.str()) : std::string("this");
      return std::string(p.asserts ? "(asserts " : "(is ") + subject +
             (p.type_ann ? " " + shape(*(*p.type_ann)->type_ann) : "") + ")";
    }
  }
  return "?";
}

// Only a failed parse shows in the result. Errors that the parser recovered from stay in the local
// fixture, and nothing checks that the whole source was consumed; tests that need either have to
// use ParserFixture themselves.
std::string expr_shape(const std::string& src, ParseOptions o) {
  ParserFixture f(src, o);
  auto r = f.p.parse_expr();
  if (!r) return "error: " + r.error().message();
  return shape(**r);
}

std::string type_shape(const std::string& src, ParseOptions o) {
  ParserFixture f(src, o);
  // parse_ts_type is called directly here, so the flag for type context is set by hand first, on
  // top of the context the fixture prepared.
  f.p.set_ctx(f.p.ctx().with(flag::in_type, true));
  auto r = f.p.parse_ts_type();
  if (!r) return "error: " + r.error().message();
  return shape(**r);
}

}  // namespace zek::parser::testing
