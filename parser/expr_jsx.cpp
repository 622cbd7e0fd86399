// JSX elements and fragments: names, attributes, expression containers and children.
#include "parser/parser.h"

namespace zek::parser {

namespace {

// Builds the syntax tree for JSX by recursive descent over the lexer's tokens. An element enters
// through parse_jsx_element_at, which checks the nesting depth and records how the tag began; the
// inner step then reads the opening tag, the children and the closing tag in that order, recursing
// for child elements. Opening and closing names are matched as text, after both are flattened to a
// qualified string. The tag functions expect their caller to have consumed the opening angle
// bracket, and for a closing tag the slash as well.
std::string member_base_name(const JSXObject& obj);

// The mutual recursion with member_base_name goes down the left side first, so the text comes out
// in source order. For a.b.c the object is the boxed a.b, which yields "a.b", and then ".c" is
// appended.
std::string member_name(const JSXMemberExpr& m) {
  std::string out = member_base_name(m.obj);
  out += '.';
  out += m.prop.sym.str();
  return out;
}

std::string member_base_name(const JSXObject& obj) {
  if (obj.is<Ident>()) return std::string(obj.as<Ident>().sym.str());
  // Whatever is not an identifier is taken to be a boxed member expression, so a new alternative
  // in JSXObject would need its own branch here.
  return member_name(*obj.as<Box<JSXMemberExpr>>());
}

}  // namespace

// Gives the text by which opening and closing tags are matched. A namespaced name becomes svg:rect
// and a member name becomes a.b.c; as the separators are kept, a:b and a.b do not match each
// other.
Atom SyntaxParser::jsx_qualified_name(const JSXTagName& name) {
  switch (name.kind()) {
    case JSXTagNameKind::Ident: return name.as<Ident>().sym;
    case JSXTagNameKind::JSXNamespacedName: {
      const auto& ns = name.as<JSXNamespacedName>();
      std::string s(ns.ns.sym.str());
      s += ':';
      s += ns.name.sym.str();
      return Atom(s);
    }
    case JSXTagNameKind::JSXMemberExpr: return Atom(member_name(name.as<JSXMemberExpr>()));
  }
  return Atom();
}

JSXText SyntaxParser::parse_jsx_text() {
  SourceSpan span = cur_span();
  // Span and text are taken before advance(), which moves on from the token that holds them.
  SharedText text = cur()->as_text();
  advance();
  return JSXText{span, text, text};
}

PResult<Ident> SyntaxParser::parse_jsx_ident() {
  ZEK_TRY_V(require_cur());
  if (is(TokenKind::JSXName)) {
    Ident id{cur_span(), cur()->as_jsx_name(), false};
    advance();
    return id;
  }
  // With the flag set, the tag was opened by a plain less-than operator token, and its name may
  // come as an ordinary identifier instead of a JSXName. The two arguments are true only outside a
  // generator and outside an async function.
  if (has(flag::jsx_tag_from_operator)) {
    return parse_ident_ref(!has(flag::in_generator), !has(flag::in_async));
  }
  return std::unexpected(unexpected_error("jsx identifier"));
}

// Serves element and attribute names alike. Without a colon the result is the bare identifier;
// with one, a second identifier is required. At most one colon is taken, so in a:b:c the second
// colon is left to the caller.
PResult<JSXAttrKey> SyntaxParser::parse_jsx_namespaced_name() {
  auto ns = parse_jsx_ident();
  if (!ns) return std::unexpected(std::move(ns.error()));
  if (!is(TokenKind::Colon)) return JSXAttrKey(std::move(*ns));
  advance();
  auto name = parse_jsx_ident();
  if (!name) return std::unexpected(std::move(name.error()));
  return JSXAttrKey(JSXNamespacedName{std::move(*ns), std::move(*name)});
}

PResult<JSXTagName> SyntaxParser::parse_jsx_element_name() {
  auto first = parse_jsx_namespaced_name();
  if (!first) return std::unexpected(std::move(first.error()));
  if (first->is<JSXNamespacedName>()) {
    // A member access cannot follow a namespaced name: the name grammar has no node for it.
    if (is(TokenKind::Dot)) return std::unexpected(unexpected_error("> (jsx closing tag)"));
    return JSXTagName(std::move(first->as<JSXNamespacedName>()));
  }
  if (!is(TokenKind::Dot)) return JSXTagName(std::move(first->as<Ident>()));
  // Member names nest to the left, and the newest level stays unboxed in member. For a.b.c the
  // first round makes {a, b}; the second boxes that into obj and makes {boxed a.b, c}. Since obj
  // is moved from in each round, it must be refilled from member before it is used again.
  JSXObject obj(std::move(first->as<Ident>()));
  std::optional<JSXMemberExpr> member;
  while (is(TokenKind::Dot)) {
    advance();
    auto prop = parse_jsx_ident();
    if (!prop) return std::unexpected(std::move(prop.error()));
    if (member) obj = JSXObject(Box<JSXMemberExpr>::of_in(*nodes, std::move(*member)));
    member = JSXMemberExpr{std::move(obj), std::move(*prop)};
  }
  // The current token was known to be a dot before the loop, so at least one round ran and member
  // holds a value.
  return JSXTagName(std::move(*member));
}

PResult<JSXExprContainer> SyntaxParser::parse_jsx_expr_container() {
  SourcePos start = cur_span().lo;
  advance();  // '{'
  JSXExprBody body;
  if (is(TokenKind::CloseBrace)) {
    // An empty container gets a zero-width span at its closing brace, which the shared check below
    // still consumes. Whether an empty body is acceptable is up to the caller: as a child it is
    // kept, as an attribute value it is refused.
    SourcePos p = cur_span().lo;
    body = JSXExprBody(std::in_place_type<JSXEmptyExpr>, SourceSpan(p, p));
  } else {
    if (is(TokenKind::Spread)) advance();
    auto e = parse_expr();
    if (!e) return std::unexpected(std::move(e.error()));
    body = JSXExprBody(std::move(*e));
  }
  if (!is(TokenKind::CloseBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBrace)));
  advance();
  return JSXExprContainer{span_since(start), std::move(body)};
}

PResult<std::variant<JSXOpeningElement, JSXOpeningFragment>> SyntaxParser::parse_jsx_opening_element_at(SourcePos start) {
  // A tag end straight after the opening bracket means a fragment, which has neither a name nor
  // attributes.
  if (is(TokenKind::JSXTagEnd)) {
    advance();
    return JSXOpeningFragment{span_since(start)};
  }
  auto name = parse_jsx_element_name();
  if (!name) return std::unexpected(std::move(name.error()));
  std::optional<Box<TsTypeParamInstantiation>> type_args;
  // Type arguments are looked for only in TypeScript and only between the name and the first
  // attribute.
  if (is_ts() && is_binary(BinaryOpToken::Lt)) {
    type_args = try_parse_ts<Box<TsTypeParamInstantiation>>(
        [](SyntaxParser& p) -> PResult<std::optional<Box<TsTypeParamInstantiation>>> {
          auto ta = p.parse_ts_type_args();
          if (!ta) return std::unexpected(std::move(ta.error()));
          return std::optional<Box<TsTypeParamInstantiation>>(std::move(*ta));
        });
  }
  List<JSXAttrItem> attrs;
  for (;;) {
    const Token* t = cur();
    if (!t) break;
    if (t->is(TokenKind::Error)) {
      // The error is copied out first, because advance() moves past the token that t points to.
      Error e = t->as_error();
      advance();
      return std::unexpected(std::move(e));
    }
    if (t->is_binary(BinaryOpToken::Div) || t->is(TokenKind::JSXTagEnd)) break;
    if (t->is(TokenKind::OpenBrace)) {
      // In attribute position a brace can only open a spread such as {...props}. The recorded span
      // covers just the three dots, not the braces or the expression.
      advance();
      if (!is(TokenKind::Spread)) return std::unexpected(expected_error(fixed_token(TokenKind::Spread)));
      SourceSpan dot3 = cur_span();
      advance();
      auto e = parse_assign_expr();
      if (!e) return std::unexpected(std::move(e.error()));
      if (!is(TokenKind::CloseBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBrace)));
      advance();
      attrs.push_back(JSXAttrItem(std::in_place_type<SpreadElement>, dot3, std::move(*e)));
      continue;
    }
    SourcePos attr_start = cur_pos();
    auto attr_name = parse_jsx_namespaced_name();
    if (!attr_name) return std::unexpected(std::move(attr_name.error()));
    // Stays empty for an attribute written without an equals sign, such as disabled, which keeps
    // it distinct from one given an empty string.
    std::optional<JSXAttrVal> value;
    if (is_assign(AssignOperator::Assign)) {
      advance();
      ZEK_TRY_V(require_cur());
      const Token* v = cur();
      if (v->is(TokenKind::OpenBrace)) {
        SourcePos brace = cur_pos();
        auto c = parse_jsx_expr_container();
        if (!c) return std::unexpected(std::move(c.error()));
        // The container has been read to its end by now, so the error span runs from the opening
        // brace through the closing one.
        if (c->expr.is<JSXEmptyExpr>()) {
          return std::unexpected(Error(span_since(brace), SyntaxError(SyntaxErrorKind::EmptyJSXAttr)));
        }
        value = JSXAttrVal(std::move(*c));
      } else if (v->is(TokenKind::Str)) {
        auto lit = parse_lit();
        if (!lit) return std::unexpected(std::move(lit.error()));
        value = JSXAttrVal(std::move(*lit));
      } else if (v->is(TokenKind::JSXTagStart)) {
        auto el = parse_jsx_element_at(cur_pos());
        if (!el) return std::unexpected(std::move(el.error()));
        // The element parser yields either a boxed JSXElement or a JSXFragment, so the else branch
        // needs no test of its own.
        if ((*el)->is<Box<JSXElement>>()) value = JSXAttrVal(std::move((*el)->as<Box<JSXElement>>()));
        else value = JSXAttrVal(std::move((*el)->as<JSXFragment>()));
      } else {
        return std::unexpected(error_at_cur(SyntaxErrorKind::InvalidJSXValue));
      }
    }
    attrs.push_back(
        JSXAttrItem(std::in_place_type<JSXAttr>, span_since(attr_start), std::move(*attr_name), std::move(value)));
  }
  bool self_closing = false;
  if (is_binary(BinaryOpToken::Div)) {
    advance();
    self_closing = true;
  }
  if (is(TokenKind::JSXTagEnd) || (has(flag::jsx_tag_from_operator) && is_binary(BinaryOpToken::Gt))) {
    advance();
  } else {
    return std::unexpected(unexpected_error("> (jsx closing tag)"));
  }
  return JSXOpeningElement{std::move(*name), span_since(start), std::move(attrs), self_closing, std::move(type_args)};
}

PResult<std::variant<JSXClosingElement, JSXClosingFragment>> SyntaxParser::parse_jsx_closing_element_at(SourcePos start) {
  if (is(TokenKind::JSXTagEnd)) {
    advance();
    return JSXClosingFragment{span_since(start)};
  }
  auto name = parse_jsx_element_name();
  if (!name) return std::unexpected(std::move(name.error()));
  // Unlike the opening tag, a closing tag ends only with a JSXTagEnd token, whatever
  // jsx_tag_from_operator says.
  if (!is(TokenKind::JSXTagEnd)) return std::unexpected(expected_error(fixed_token(TokenKind::JSXTagEnd)));
  advance();
  return JSXClosingElement{span_since(start), std::move(*name)};
}

PResult<Box<Expr>> SyntaxParser::parse_jsx_element_at(SourcePos start, const JSXOpeningElement* parent) {
  // The depth is checked before the new level is entered, so a refused level returns an error
  // before the recursion goes on.
  if (!may_nest()) [[unlikely]] return std::unexpected(nesting_refused());
  NestingLevel depth_scope(*this);
  ZEK_TRY_V(require_cur());
  // The flag is written in both cases, so a nested element replaces the value set by the element
  // around it instead of inheriting it.
  bool from_operator = is_binary(BinaryOpToken::Lt);
  return with_ctx([&](LexerContext& c) { c.set(flag::jsx_tag_from_operator, from_operator); },
                  [&] { return parse_jsx_element_inner(start, parent); });
}

PResult<Box<Expr>> SyntaxParser::parse_jsx_element_inner(SourcePos start, const JSXOpeningElement* parent) {
  SourcePos element_start = cur_span().lo;
  advance();
  auto opening = parse_jsx_opening_element_at(start);
  if (!opening) return std::unexpected(std::move(opening.error()));
  // A self-closing tag ends the element here, with no children and no closing tag. Reading on
  // would take the parent's content for its own.
  if (auto* oe = std::get_if<JSXOpeningElement>(&*opening); oe && oe->self_closing) {
    return Box<Expr>::of_in(
        *nodes,
        Box<JSXElement>::of_in(*nodes, JSXElement{span_since(element_start), std::move(*oe), {}, std::nullopt}));
  }
  List<JSXChild> children;
  std::optional<std::variant<JSXClosingElement, JSXClosingFragment>> closing;
  // The break comes only after closing has been filled, and the other ways out return from the
  // function. The code below relies on this when it dereferences closing without a test.
  for (;;) {
    ZEK_TRY_V(require_cur());
    const Token* t = cur();
    if (t->is(TokenKind::OpenBrace)) {
      // The spread is detected by looking one token ahead, while the brace is still unread,
      // because parse_jsx_expr_container expects to consume that brace itself.
      if (next_is(TokenKind::Spread)) {
        SourcePos brace = cur_pos();
        advance();
        advance();
        auto e = parse_expr();
        if (!e) return std::unexpected(std::move(e.error()));
        if (!is(TokenKind::CloseBrace)) return std::unexpected(expected_error(fixed_token(TokenKind::CloseBrace)));
        advance();
        children.push_back(JSXChild(JSXSpreadChild{span_since(brace), std::move(*e)}));
      } else {
        auto c = parse_jsx_expr_container();
        if (!c) return std::unexpected(std::move(c.error()));
        children.push_back(JSXChild(std::move(*c)));
      }
      continue;
    }
    if (t->is(TokenKind::JSXText)) {
      children.push_back(JSXChild(parse_jsx_text()));
      continue;
    }
    if (t->is(TokenKind::JSXTagStart)) {
      SourcePos tag_start = cur_span().lo;
      if (next_is_bin(BinaryOpToken::Div)) {
        advance();
        ZEK_TRY_V(require_cur());
        advance();
        auto c = parse_jsx_closing_element_at(tag_start);
        if (!c) return std::unexpected(std::move(c.error()));
        closing = std::move(*c);
        break;
      }
      // The child receives a pointer into the local opening, so opening must not be moved from
      // until the children are done. Inside a fragment get_if gives null and the child has no
      // parent name to compare with.
      auto el = parse_jsx_element_at(tag_start, std::get_if<JSXOpeningElement>(&*opening));
      if (!el) return el;
      if ((*el)->is<Box<JSXElement>>()) children.push_back(JSXChild(std::move((*el)->as<Box<JSXElement>>())));
      else children.push_back(JSXChild(std::move((*el)->as<JSXFragment>())));
      continue;
    }
    return std::unexpected(unexpected_error("< (jsx tag start), jsx text or {"));
  }
  SourceSpan span = span_since(element_start);
  if (auto* of = std::get_if<JSXOpeningFragment>(&*opening)) {
    if (auto* cf = std::get_if<JSXClosingFragment>(&*closing)) {
      return Box<Expr>::make_in<JSXFragment>(*nodes, span, *of, std::move(children), *cf);
    }
    return std::unexpected(Error(std::get<JSXClosingElement>(*closing).span,
                                 SyntaxError(SyntaxErrorKind::JSXExpectedClosingTagForLtGt)));
  }
  JSXOpeningElement& oe = std::get<JSXOpeningElement>(*opening);
  // Both names are turned into text before oe and ce are moved into the finished node.
  Atom open_name = jsx_qualified_name(oe.name);
  if (auto* cf = std::get_if<JSXClosingFragment>(&*closing)) {
    return std::unexpected(Error(cf->span, SyntaxError::with_atom(SyntaxErrorKind::JSXExpectedClosingTag, open_name)));
  }
  JSXClosingElement& ce = std::get<JSXClosingElement>(*closing);
  if (Atom close_name = jsx_qualified_name(ce.name); close_name != open_name) {
    // A closing tag that closes the enclosing element: this element is the one left open.
    const bool closes_parent = parent && jsx_qualified_name(parent->name) == close_name;
    return std::unexpected(Error(closes_parent ? oe.span : ce.span,
                                 SyntaxError::with_atom(SyntaxErrorKind::JSXExpectedClosingTag, open_name)));
  }
  return Box<Expr>::of_in(
      *nodes, Box<JSXElement>::make_in<JSXElement>(*nodes, span, std::move(oe), std::move(children), std::move(ce)));
}

}  // namespace zek::parser
