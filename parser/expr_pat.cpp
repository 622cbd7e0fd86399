// Expressions reinterpreted as patterns: assignment targets, for-in/of heads written as
// expressions, and arrow parameters parsed as a parenthesized list.
#include "ast/span.h"
#include "parser/entries.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

using ReparseKind = SyntaxParser::ReparseKind;

// Gives the kind for whatever is nested in a pattern of kind k. Item kinds map to themselves, so
// any depth works. expr_to_pat sends them straight to the conversion, which leaves the bookkeeping
// to the outermost call.
ReparseKind item_kind(ReparseKind k) {
  return (k == ReparseKind::Binding || k == ReparseKind::BindingItem) ? ReparseKind::BindingItem
                                                                       : ReparseKind::AssignmentItem;
}

bool is_binding_kind(ReparseKind k) { return k == ReparseKind::Binding || k == ReparseKind::BindingItem; }

Pat ident_pat(Ident id) { return Pat(std::in_place_type<BindingIdent>, std::move(id), std::nullopt); }

}  // namespace

// The bookkeeping around expr_to_pat_here: it notes where the expression starts and how many
// default spans exist, converts, then lets settle_assign_props deal with what was added. Settling
// also runs when the conversion fails, so no entries of this expression are left behind.
PResult<Pat> SyntaxParser::expr_to_pat(ReparseKind kind, Box<Expr> expr) {
  // The shorthand properties with a default read in the expression become defaults of the
  // pattern, except those inside a default value, which stays an expression. (The items are
  // converted within the expression's own call.)
  if (kind != ReparseKind::Assignment && kind != ReparseKind::Binding) return expr_to_pat_here(kind, std::move(expr));
  // Taken before expr is moved into the conversion.
  const SourcePos from = span_of(*expr).lo;
  // Spans below this mark belong to a conversion still in progress further out and must survive
  // this one.
  const size_t mark = default_value_spans.size();
  PResult<Pat> out = expr_to_pat_here(kind, std::move(expr));
  settle_assign_props(from, mark);
  return out;
}

// Both lists are used as stacks. The tail of pending_assign_props whose spans start at or after
// `from`, and the spans from `mark` on, belong to the expression just converted. Entries inside a
// default value are reported, the others are forgiven because they became pattern defaults, and
// both tails are then cut off.
void SyntaxParser::settle_assign_props(SourcePos from, size_t mark) {
  const auto first = default_value_spans.begin() + static_cast<std::ptrdiff_t>(mark);
  const auto last = default_value_spans.end();
  // The entries of the expression are the last ones, not in source order (an object literal's
  // own entry follows those of the literals inside it); the defaults are disjoint and ascending.
  size_t keep = pending_assign_props.size();
  while (keep > 0 && pending_assign_props[keep - 1].span.lo >= from) --keep;
  // Without a default value every shorthand of the expression became part of the pattern, so there
  // is nothing to report.
  if (first != last) {
    for (size_t i = keep; i < pending_assign_props.size(); ++i) {
      const SourcePos lo = pending_assign_props[i].span.lo;
      // Finds the last default that starts at or before the entry. In `{a = {b = 1}}` from 0, the
      // default of `a` spans 5 to 12. The entry for `b` starts at 6, inside it, and is reported.
      // The entry for `a` starts at 1, so upper_bound returns first and the entry is dropped
      // silently.
      auto d = std::upper_bound(first, last, lo, [](SourcePos p, const SourceSpan& s) { return p < s.lo; });
      if (d != first && lo < std::prev(d)->hi) report_cover_error(pending_assign_props[i]);
    }
  }
  pending_assign_props.resize(keep);
  default_value_spans.resize(mark);
}

// Kind decides what may remain an expression. Assignment and AssignmentItem can keep targets such
// as `a.b` wrapped in a pattern, while the binding kinds go directly to the second switch, where
// just names, array and object literals and plain `=` convert. Most misfits are emitted and
// replaced by an Invalid pattern, so that the caller can go on.
PResult<Pat> SyntaxParser::expr_to_pat_here(ReparseKind kind, Box<Expr> expr) {
  SourceSpan span = span_of(*expr);
  // Passed through without a further error.
  if (expr->is<Invalid>()) return Pat(std::in_place_type<Invalid>, span);

  if (kind == ReparseKind::Assignment) {
    if (!expr->is<ArrayLit>() && !expr->is<ObjectLit>()) {
      // A whole target that is no array or object literal is checked and then kept as it is. For
      // this kind, therefore, only the two literals reach the switch below.
      check_assign_target(*expr, true);
      if (expr->is<Ident>()) return ident_pat(std::move(expr->as<Ident>()));
      return Pat(std::move(expr));
    }
  } else if (kind == ReparseKind::AssignmentItem) {
    switch (expr->kind()) {
      case ExprKind::Fn:
      case ExprKind::Member:
      case ExprKind::SuperProp:
      case ExprKind::Call:
      case ExprKind::New:
      case ExprKind::Ident:
      case ExprKind::Lit:
      case ExprKind::Tpl:
      case ExprKind::Class:
      case ExprKind::Paren:
      case ExprKind::TsAs:
        // A target that is not simple is reported but still kept in the pattern, so its node is
        // not lost.
        if (!is_simple_assign_target(*expr, has(flag::strict))) {
          emit_error(span, SyntaxErrorKind::NotSimpleAssign);
        }
        if (expr->is<Ident>()) return ident_pat(std::move(expr->as<Ident>()));
        return Pat(std::move(expr));
      case ExprKind::Array:
      case ExprKind::Object:
      case ExprKind::Assign: break;
      default: emit_error(span, SyntaxErrorKind::InvalidPat); break;
    }
  }

  switch (expr->kind()) {
    case ExprKind::Ident: return ident_pat(std::move(expr->as<Ident>()));
    case ExprKind::Array: return array_lit_to_pat(kind, std::move(expr->as<ArrayLit>()));
    case ExprKind::Object: return object_lit_to_pat(kind, std::move(expr->as<ObjectLit>()));
    case ExprKind::Assign: {
      AssignExpr& a = expr->as<AssignExpr>();
      // Only plain `=` reads as a default. `a += 1` falls out of the switch and is an invalid
      // pattern.
      if (a.op == AssignOperator::Assign) {
        Box<Pat> left;
        if (a.left.is<Box<Pat>>()) {
          left = std::move(a.left.as<Box<Pat>>());
        } else {
          // This must not be expr_to_pat. With kind Binding that would settle at once and drop the
          // pending entries from the left side onwards. In `({a} = {b = 1}) => 0` the entry for
          // `b` would vanish before the default around it is recorded.
          auto p = expr_to_pat_here(kind, std::move(a.left.as<Box<Expr>>()));
          if (!p) return p;
          left = Box<Pat>::of_in(*nodes, std::move(*p));
        }
        // Recorded after the left side is converted, which keeps the spans ascending as the binary
        // search in settle_assign_props requires, and before the value is moved away.
        default_value_spans.push_back(span_of(*a.right));
        return Pat(std::in_place_type<AssignPat>, a.span, std::move(left), std::move(a.right), std::nullopt);
      }
      break;
    }
    default: break;
  }
  emit_error(span, SyntaxErrorKind::InvalidPat);
  return Pat(std::in_place_type<Invalid>, span);
}

// The last element is handled apart, since it alone may be a rest element. A spread found earlier
// is reported and left out of the pattern, and holes between elements stay as empty entries.
PResult<Pat> SyntaxParser::array_lit_to_pat(ReparseKind kind, ArrayLit arr) {
  SourceSpan span = arr.span;
  size_t n = arr.elems.size();
  // Returning here keeps `n - 1` below from wrapping around.
  if (n == 0) return Pat(ArrayPat{span, {}, false, std::nullopt});
  ReparseKind ik = item_kind(kind);
  size_t trailing_holes = 0;
  for (size_t i = n; i > 0 && !arr.elems[i - 1]; --i) ++trailing_holes;
  // m is the number of elements the loop handles. `[a, , b]` has n = 3 and no trailing hole, so m
  // = 2 and `b` is treated below. `[a, ,]` has n = 2 with one trailing hole, so m = 1 and the hole
  // is left out. In `[...a, ,]` the spread falls into the loop and is reported as not being last.
  size_t m = trailing_holes == 0 ? n - 1 : n - trailing_holes;
  List<std::optional<Pat>> elems;
  elems.reserve(n);
  for (size_t i = 0; i < m; ++i) {
    auto& el = arr.elems[i];
    if (!el) {
      elems.emplace_back(std::nullopt);
      continue;
    }
    if (el->spread) {
      emit_error(SourceSpan(el->spread->lo, span_of(*el->expr).hi), SyntaxErrorKind::NonLastRestParam);
      continue;
    }
    auto p = expr_to_pat(ik, std::move(el->expr));
    if (!p) return p;
    elems.emplace_back(std::move(*p));
  }
  if (trailing_holes == 0) {
    auto& el = *arr.elems[n - 1];
    if (el.spread) {
      SourceSpan dot3 = *el.spread;
      SourceSpan arg_span = span_of(*el.expr);
      if (el.expr->is<AssignExpr>()) emit_error(SourceSpan(dot3.lo, arg_span.hi), SyntaxErrorKind::TS1048);
      // The literal does not store its trailing comma. parse_array_lit noted it under the offset
      // of the `[`, which is the start of this span, so `[...a,]` can be reported here.
      if (auto it = trailing_comma_spans.find(span.lo.value); it != trailing_comma_spans.end()) {
        emit_error(it->second, SyntaxErrorKind::CommaAfterRestElement);
      }
      auto p = expr_to_pat(ik, std::move(el.expr));
      if (!p) return p;
      elems.emplace_back(
          Pat(std::in_place_type<RestPat>, arg_span, dot3, Box<Pat>::of_in(*nodes, std::move(*p)), std::nullopt));
    } else {
      auto p = expr_to_pat(ik, std::move(el.expr));
      if (!p) return p;
      elems.emplace_back(std::move(*p));
    }
  }
  return Pat(std::in_place_type<ArrayPat>, span, std::move(elems), false, std::nullopt);
}

PResult<Pat> SyntaxParser::object_lit_to_pat(ReparseKind kind, ObjectLit obj) {
  List<ObjectPatItem> props;
  props.reserve(obj.props.size());
  size_t count = obj.props.size();
  for (size_t i = 0; i < count; ++i) {
    // The index and count let a spread tell whether it is last, and the start of the object's span
    // is the key for its trailing comma.
    auto item = object_prop_to_pat(i, std::move(obj.props[i]), kind, count, obj.span);
    if (!item) return std::unexpected(std::move(item.error()));
    props.push_back(std::move(*item));
  }
  return Pat(std::in_place_type<ObjectPat>, obj.span, std::move(props), false, std::nullopt);
}

PResult<ObjectPatItem> SyntaxParser::object_prop_to_pat(size_t index, ObjectLitItem item, ReparseKind kind,
                                                        size_t count, SourceSpan obj_span) {
  if (item.is<SpreadElement>()) {
    SpreadElement& s = item.as<SpreadElement>();
    SourceSpan member_span(s.dot3_token.lo, span_of(*s.expr).hi);
    if (index + 1 != count) {
      emit_error(member_span, SyntaxErrorKind::NonLastRestParam);
    } else if (auto it = trailing_comma_spans.find(obj_span.lo.value); it != trailing_comma_spans.end()) {
      emit_error(it->second, SyntaxErrorKind::CommaAfterRestElement);
    }
    Pat arg;
    // After `...` in an object, a binding allows just a name. Anything else is reported and
    // replaced by an Invalid pattern. An assignment may also name targets such as `a.b`, but a
    // default is reported.
    if (is_binding_kind(kind)) {
      if (s.expr->is<Ident>()) {
        arg = ident_pat(std::move(s.expr->as<Ident>()));
      } else {
        emit_error(member_span, SyntaxErrorKind::DotsWithoutIdentifier);
        arg = Pat(std::in_place_type<Invalid>, member_span);
      }
    } else {
      auto p = expr_to_pat(ReparseKind::AssignmentItem, std::move(s.expr));
      if (!p) return std::unexpected(std::move(p.error()));
      if (p->is<AssignPat>()) emit_error(member_span, SyntaxErrorKind::TS1048);
      arg = std::move(*p);
    }
    return ObjectPatItem(std::in_place_type<RestPat>, member_span, s.dot3_token,
                         Box<Pat>::of_in(*nodes, std::move(arg)), std::nullopt);
  }
  Prop& prop = *item.as<Box<Prop>>();
  switch (prop.kind()) {
    case PropKind::Shorthand: {
      Ident id = std::move(prop.as<Ident>());
      // Copied first, because id is moved in the same call that takes the span.
      SourceSpan sp = id.span;
      return ObjectPatItem(std::in_place_type<AssignPatProp>, sp, std::move(id), std::nullopt);
    }
    case PropKind::KeyValue: {
      KeyValueProp& kv = prop.as<KeyValueProp>();
      // The value may carry its own default: in `{a: x = 1}` it is an assignment expression that
      // becomes an AssignPat under the key `a`.
      auto p = expr_to_pat(item_kind(kind), std::move(kv.value));
      if (!p) return std::unexpected(std::move(p.error()));
      return ObjectPatItem(std::in_place_type<KeyValuePatProp>, std::move(kv.key),
                           Box<Pat>::of_in(*nodes, std::move(*p)));
    }
    case PropKind::Assign: {
      AssignProp& a = prop.as<AssignProp>();
      SourceSpan sp(a.key.span.lo, span_of(*a.value).hi);
      // Marks the value as remaining an expression. The pending entry of `{a = 1}` itself starts
      // at the key, before this span, and so is forgiven.
      default_value_spans.push_back(span_of(*a.value));
      return ObjectPatItem(std::in_place_type<AssignPatProp>, sp, std::move(a.key), std::move(a.value));
    }
    // Other properties have no pattern form. This error is returned and ends the conversion,
    // unlike the emitted ones.
    default: return std::unexpected(Error(ast::span_of(prop), SyntaxError(SyntaxErrorKind::InvalidPat)));
  }
}

// Items that became patterns while the list was read are taken over unchanged; the rest are
// converted as bindings. A rest parameter before the last place is reported and dropped, so the
// result can be shorter than the list. trailing_comma matters only when the last parameter is a
// rest.
PResult<List<Pat>> SyntaxParser::exprs_to_params(List<ParenListItem> items,
                                                        std::optional<SourceSpan> trailing_comma) {
  List<Pat> out;
  size_t n = items.size();
  if (n == 0) return out;
  out.reserve(n);
  for (size_t i = 0; i + 1 < n; ++i) {
    ParenListItem& it = items[i];
    if (it.is_pat()) {
      if (it.pat->is<RestPat>()) {
        emit_error(it.pat->as<RestPat>().span, SyntaxErrorKind::TS1014);
        continue;
      }
      out.push_back(std::move(*it.pat));
      continue;
    }
    if (it.expr->spread) {
      emit_error(SourceSpan(it.expr->spread->lo, span_of(*it.expr->expr).hi), SyntaxErrorKind::TS1014);
      continue;
    }
    auto p = expr_to_pat(ReparseKind::Binding, std::move(it.expr->expr));
    if (!p) return std::unexpected(std::move(p.error()));
    out.push_back(std::move(*p));
  }
  ParenListItem& last = items[n - 1];
  if (last.is_pat()) {
    if (last.pat->is<RestPat>() && trailing_comma) emit_error(*trailing_comma, SyntaxErrorKind::CommaAfterRestElement);
    out.push_back(std::move(*last.pat));
  } else if (last.expr->spread) {
    SourceSpan dot3 = *last.expr->spread;
    SourceSpan arg_span = span_of(*last.expr->expr);
    // `...a = 1` is reported, yet still converted, which puts an AssignPat inside the RestPat.
    if (last.expr->expr->is<AssignExpr>()) emit_error(SourceSpan(dot3.lo, arg_span.hi), SyntaxErrorKind::TS1048);
    if (trailing_comma) emit_error(*trailing_comma, SyntaxErrorKind::CommaAfterRestElement);
    auto p = expr_to_pat(ReparseKind::Binding, std::move(last.expr->expr));
    if (!p) return std::unexpected(std::move(p.error()));
    out.push_back(
        Pat(std::in_place_type<RestPat>, arg_span, dot3, Box<Pat>::of_in(*nodes, std::move(*p)), std::nullopt));
  } else {
    auto p = expr_to_pat(ReparseKind::Binding, std::move(last.expr->expr));
    if (!p) return std::unexpected(std::move(p.error()));
    out.push_back(std::move(*p));
  }
  // Runs on the finished patterns, so names nested in destructuring are found as well.
  if (has(flag::strict)) {
    for (const Pat& p : out) check_strict_params(p);
  }
  return out;
}

// Walks down to the names that a pattern binds and reports `eval` and `arguments`. Keys and
// default values bind nothing and are not visited: `{eval: x}` passes, `{x: eval}` is reported.
void SyntaxParser::check_strict_params(const Pat& pat) {
  // Patterns come from parsed expressions, whose nesting the parser already bounds.
  switch (pat.kind()) {
    case PatKind::Ident: {
      const Ident& id = pat.as<BindingIdent>().id;
      if (id.sym == words::eval || id.sym == words::arguments) {
        report_eval_or_arguments(id.span);
      }
      break;
    }
    case PatKind::Array:
      for (const auto& el : pat.as<ArrayPat>().elems) {
        if (el) check_strict_params(*el);
      }
      break;
    case PatKind::Rest: check_strict_params(*pat.as<RestPat>().arg); break;
    case PatKind::Object:
      for (const auto& item : pat.as<ObjectPat>().props) {
        switch (item.kind()) {
          case ObjectPatItemKind::KeyValue: check_strict_params(*item.as<KeyValuePatProp>().value); break;
          case ObjectPatItemKind::Rest: check_strict_params(*item.as<RestPat>().arg); break;
          case ObjectPatItemKind::Assign: {
            // In the shorthand forms `{eval}` and `{eval = 1}` the key is itself the bound name,
            // so it is checked.
            const Ident& id = item.as<AssignPatProp>().key;
            if (id.sym == words::eval || id.sym == words::arguments) {
              report_eval_or_arguments(id.span);
            }
            break;
          }
        }
      }
      break;
    case PatKind::Assign: check_strict_params(*pat.as<AssignPat>().left); break;
    default: break;
  }
}

}  // namespace zek::parser
