/*
 * Works out from the tree alone whether evaluating a JavaScript expression may have an effect, and
 * which truth value, number, text or type it yields. The value functions pair what they find with
 * a purity, mostly taken from may_have_side_effects, and call one another where the language
 * converts, as from an array to its text to a number. The caller's assumptions travel through
 * these calls in a PurityContext, which is only read; the type functions take none. An empty
 * result means that nothing was proven. Long operator chains are walked in loops, while other
 * nesting recurses.
 */
#include "utils/static_eval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "common/diagnostics.h"
#include "common/numbers.h"
#include "common/utf8.h"

namespace zek::utils {

using namespace zek::ast;

namespace {

// Methods that may be called on a string literal without counting as an effect. One that can take
// a callback, as replace can, must stay out, or a call could be dropped together with what its
// callback does.
constexpr std::string_view kPureStringMethods[] = {
    "charAt",      "charCodeAt",        "concat",            "endsWith",    "includes",     "indexOf",
    "lastIndexOf", "localeCompare",     "slice",             "split",       "startsWith",   "substr",
    "substring",   "toLocaleLowerCase", "toLocaleUpperCase", "toLowerCase", "toString",     "toUpperCase",
    "trim",        "trimEnd",           "trimStart"};

// Globals that can be read without effect although the module does not bind them. Any other
// unbound name may be undeclared, and reading it would throw a ReferenceError. Date is absent, but
// is_side_effect_free_callee accepts it before this list is consulted.
constexpr std::string_view kKnownGlobals[] = {"NaN",     "Math",    "Array",   "Error",    "Object",
                                              "Number",  "String",  "BigInt",  "RegExp",   "Promise",
                                              "Boolean", "Infinity", "Function", "document", "undefined"};

template <size_t N>
bool one_of(std::string_view s, const std::string_view (&list)[N]) {
  for (std::string_view x : list)
    if (x == s) return true;
  return false;
}

// Compares the symbol alone, not the hygiene context, so pure_names must hold only names that are
// pure wherever they occur.
bool is_pure_name(const Atom& a, const PurityContext& ctx) {
  for (const Atom& n : ctx.pure_names)
    if (n == a) return true;
  return false;
}

// A global value property (undefined, NaN, Infinity) when the identifier is not bound in the
// module: a local binding of the same name may hold anything.
bool is_global_value(const Expr& e, const PurityContext& ctx, std::string_view name) {
  const Ident* i = e.get_if<Ident>();
  return i && i->span.ctxt == ctx.unresolved_context && i->sym.str() == name;
}

// Wrappers are not looked through: a string literal in parentheses gives null.
const Str* str_lit(const Expr& e) {
  if (const Lit* l = e.get_if<Lit>()) return l->get_if<Str>();
  return nullptr;
}

// A computed key never matches, not even ["x"], so the callers test for ComputedPropName first.
bool prop_key_named(const PropKey& k, std::string_view name) {
  if (const Ident* i = k.get_if<Ident>()) return i->sym.str() == name;
  if (const Str* s = k.get_if<Str>()) return s->value.str() == name;
  return false;
}

bool computed_key_has_effects(const PropKey& k, const PurityContext& ctx) {
  const ComputedPropName* c = k.get_if<ComputedPropName>();
  return c && may_have_side_effects(*c->expr, ctx);
}

// Building the literal evaluates its computed keys and values, while the bodies of getters,
// setters and methods run only when used. Those cases therefore look at the key alone.
bool object_lit_has_effects(const ObjectLit& o, const PurityContext& ctx) {
  for (const ObjectLitItem& item : o.props) {
    // A spread reads the properties of its operand, which can call getters, so it counts whatever
    // the operand is.
    if (item.is<SpreadElement>()) return true;
    const Prop& p = *item.as<Box<Prop>>();
    switch (p.kind()) {
      case Prop::Kind::Shorthand: break;
      case Prop::Kind::KeyValue: {
        const KeyValueProp& kv = p.as<KeyValueProp>();
        if (computed_key_has_effects(kv.key, ctx) || may_have_side_effects(*kv.value, ctx)) return true;
        break;
      }
      case Prop::Kind::Assign: return true;
      case Prop::Kind::Getter:
        if (computed_key_has_effects(p.as<GetterProp>().key, ctx)) return true;
        break;
      case Prop::Kind::Setter:
        if (computed_key_has_effects(p.as<SetterProp>().key, ctx)) return true;
        break;
      case Prop::Kind::GetterAndSetter:
        if (computed_key_has_effects(p.as<GetterAndSetterProp>().key, ctx)) return true;
        break;
      case Prop::Kind::Method:
        if (computed_key_has_effects(p.as<MethodProp>().key, ctx)) return true;
        break;
    }
  }
  return false;
}

// Reading a plain property of the object literal may run code: a getter, an inherited
// accessor reached through a changed prototype, or a key only known at run time.
bool object_lit_read_may_run_code(const ObjectLit& o) {
  for (const ObjectLitItem& item : o.props) {
    if (item.is<SpreadElement>()) return true;
    const Prop& p = *item.as<Box<Prop>>();
    switch (p.kind()) {
      case Prop::Kind::Shorthand:
        if (p.as<Ident>().sym.str() == "__proto__") return true;
        break;
      case Prop::Kind::KeyValue: {
        const PropKey& k = p.as<KeyValueProp>().key;
        // An entry __proto__: v sets the prototype instead of adding a property, so a later read
        // may land on an accessor of v.
        if (k.is<ComputedPropName>() || prop_key_named(k, "__proto__")) return true;
        break;
      }
      // These count whichever property is read, since the name being read is not passed in.
      case Prop::Kind::Getter:
      case Prop::Kind::Setter:
      case Prop::Kind::GetterAndSetter:
      case Prop::Kind::Method: return true;
      default: break;
    }
  }
  return false;
}

// Reading C.x on a class expression calls a static getter x; instance accessors are not reached by
// such a read.
bool class_has_static_accessor(const Class& c) {
  for (const ClassMember& m : c.body) {
    const ClassMethod* cm = m.get_if<ClassMethod>();
    if (cm && cm->is_static && (cm->kind == MethodKind::Getter || cm->kind == MethodKind::Setter)) return true;
  }
  return false;
}

// The arguments of a call whose callee is known pure. Spreading anything but an array
// literal runs its iterator (and throws for a value that has none).
bool args_have_effects(const List<ExprOrSpread>& args, const PurityContext& ctx) {
  for (const ExprOrSpread& a : args) {
    // In f(...[1, 2]) the array passes this test and its elements are examined by the next one.
    // f(...xs) counts as an effect even if reading xs does not.
    if (a.spread && !a.expr->is<ArrayLit>()) return true;
    if (may_have_side_effects(*a.expr, ctx)) return true;
  }
  return false;
}

StaticBool by_side_effects(const Expr& e, const PurityContext& ctx, std::optional<bool> value) {
  return {may_have_side_effects(e, ctx) ? Purity::PossiblyImpure : Purity::Pure, value};
}

// 0, -0 and NaN are the falsy numbers; d != 0 alone would take NaN for true.
bool truthy(double d) { return d != 0 && !std::isnan(d); }

// Two unknown types do not agree: both must be known and equal.
std::optional<StaticType> combine(std::optional<StaticType> a, std::optional<StaticType> b) {
  if (a && b && *a == *b) return a;
  return std::nullopt;
}

// Object literals convert to "[object Object]" unless a property could change the conversion
// (a toString, valueOf or prototype of its own, or a key or spread only known at run time).
bool object_lit_has_plain_string(const ObjectLit& o) {
  for (const ObjectLitItem& item : o.props) {
    if (item.is<SpreadElement>()) return false;
    const Prop& p = *item.as<Box<Prop>>();
    // Shorthand entries continue the loop and Assign returns, so key is set whenever the test
    // after the switch reads it.
    const PropKey* key = nullptr;
    switch (p.kind()) {
      case Prop::Kind::Shorthand: {
        std::string_view n = p.as<Ident>().sym.str();
        if (n == "toString" || n == "valueOf" || n == "__proto__") return false;
        continue;
      }
      case Prop::Kind::KeyValue: key = &p.as<KeyValueProp>().key; break;
      case Prop::Kind::Assign: return false;
      case Prop::Kind::Getter: key = &p.as<GetterProp>().key; break;
      case Prop::Kind::Setter: key = &p.as<SetterProp>().key; break;
      case Prop::Kind::GetterAndSetter: key = &p.as<GetterAndSetterProp>().key; break;
      case Prop::Kind::Method: key = &p.as<MethodProp>().key; break;
    }
    if (key->is<ComputedPropName>() || prop_key_named(*key, "toString") || prop_key_named(*key, "valueOf") ||
        prop_key_named(*key, "__proto__"))
      return false;
  }
  return true;
}

// Appends the texts of an array literal's elements, as Array.prototype.join gives them, to
// `parts`. Spreading an array literal contributes its own elements.
bool array_element_texts(const ArrayLit& a, const PurityContext& ctx, std::vector<std::string>& parts) {
  // On a false result parts may already hold some elements and must be thrown away.
  for (const Opt<ExprOrSpread>& el : a.elems) {
    // Holes, null and undefined join as empty text: [1, , 2] gives the parts "1", "" and "2".
    if (!el) {
      parts.emplace_back();
      continue;
    }
    const Expr& x = *el->expr;
    if (el->spread) {
      const ArrayLit* inner = x.get_if<ArrayLit>();
      if (!inner || !array_element_texts(*inner, ctx, parts)) return false;
      continue;
    }
    if (const Lit* l = x.get_if<Lit>(); l && l->is<Null>()) {
      parts.emplace_back();
      continue;
    }
    if (is_global_value(x, ctx, "undefined")) {
      parts.emplace_back();
      continue;
    }
    // A nested array becomes one part: [1, [2, 3]] gives "1" and "2,3", where a spread would add 2
    // and 3 separately.
    std::optional<std::string> t = as_pure_string(x, ctx);
    if (!t) return false;
    parts.push_back(std::move(*t));
  }
  return true;
}

// ---- string_to_number

// White space and line terminators that JavaScript strips around a numeric string.
bool is_js_blank(char32_t c) {
  // U+0085 is not among them, as JavaScript does not count it as white space.
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_js_blanks(std::string_view t) {
  size_t start = 0;
  while (start < t.size()) {
    // i moves past one whole character, and start follows only once that character proved blank,
    // so the cut never splits a UTF-8 sequence.
    size_t i = start;
    if (!is_js_blank(utf8::decode(t, i))) break;
    start = i;
  }
  t.remove_prefix(start);
  // Trailing: step back over whole UTF-8 sequences.
  while (!t.empty()) {
    // The last character may take up to four bytes, so its continuation bytes are stepped over to
    // reach the lead byte. A trailing U+00A0, bytes C2 A0, is found by going from A0 back to C2,
    // and both bytes are removed.
    size_t lead = t.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(t[lead]) & 0xC0) == 0x80 && t.size() - lead < 4) --lead;
    size_t i = lead;
    char32_t c = utf8::decode(t, i);
    // Decoding from the lead byte must stop exactly at the end; otherwise these bytes are not one
    // last character and trimming ends.
    if (i != t.size() || !is_js_blank(c)) break;
    t.remove_suffix(t.size() - lead);
  }
  return t;
}

// 99 is above every radix used here, so one comparison rejects letters out of range and all other
// characters alike.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// An integer in radix 2, 8 or 16, rounded to the nearest double as JavaScript does for any
// length: the digits become hexadecimal digits and the hexadecimal float reader rounds.
double radix_integer(std::string_view digits, int radix) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // "0x" with nothing behind it is NaN, not 0.
  if (digits.empty()) return kNaN;
  for (char c : digits)
    if (digit_value(c) >= radix) return kNaN;
  std::string hex;
  if (radix == 16) {
    hex.assign(digits);
  } else {
    // A binary digit gives one bit and an octal digit three. "17" in radix 8 becomes 001111, is
    // padded to 00001111 and read in fours as "0f", which is 15.
    const int bits = radix == 2 ? 1 : 3;
    std::string bitstr;
    bitstr.reserve(digits.size() * bits);
    for (char c : digits) {
      int v = digit_value(c);
      for (int b = bits - 1; b >= 0; --b) bitstr += ((v >> b) & 1) ? '1' : '0';
    }
    while (bitstr.size() % 4) bitstr.insert(bitstr.begin(), '0');
    hex.reserve(bitstr.size() / 4);
    // The padding made the length a multiple of four, so i + 3 stays in range.
    for (size_t i = 0; i < bitstr.size(); i += 4) {
      int v = (bitstr[i] - '0') * 8 + (bitstr[i + 1] - '0') * 4 + (bitstr[i + 2] - '0') * 2 + (bitstr[i + 3] - '0');
      hex += "0123456789abcdef"[v];
    }
  }
  double out = 0;
  // from_chars expects hexadecimal digits without a 0x prefix. The digit test has already kept out
  // '.' and 'p', so the text is a plain integer.
  auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), out, std::chars_format::hex);
  // A whole number cannot be too small, so out of range means too large.
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (ec != std::errc() || p != hex.data() + hex.size()) return kNaN;
  return out;
}

// A decimal numeric string without its sign: digits with an optional fraction, or a fraction
// alone, then an optional exponent. Anything else is NaN.
double unsigned_decimal(std::string_view t) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Only this exact spelling is infinity. The digit scan below rejects other words, including inf
  // and nan, which from_chars would accept.
  if (t == "Infinity") return std::numeric_limits<double>::infinity();
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++int_digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++frac_digits;
  }
  // "." alone has no digits and is NaN, while "5." and ".5" pass.
  if (int_digits + frac_digits == 0) return kNaN;
  const size_t mantissa_end = i;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp_digits;
    // An exponent sign or letter without digits, as in "1e" or "1e+", is NaN.
    if (exp_digits == 0) return kNaN;
  }
  if (i != t.size()) return kNaN;
  double out = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the magnitude decides between infinity and zero.
    long long magnitude = 0;
    // magnitude is the power of ten that goes with the mantissa written as 0.d..., d being its
    // first nonzero digit. For "1e400", k = 0 and int_digits = 1 give 1; with the exponent that is
    // 401, so infinity. For "0.001e-400", k = 4 gives -(4 - 1 - 1) = -2; with the exponent that is
    // -402, so zero.
    bool seen_nonzero = false;
    for (size_t k = 0; k < mantissa_end; ++k) {
      char c = t[k];
      if (c == '.') continue;
      bool is_int_part = k < int_digits;
      if (!seen_nonzero) {
        if (c != '0') {
          seen_nonzero = true;
          magnitude = is_int_part ? static_cast<long long>(int_digits - k) : -static_cast<long long>(k - int_digits - 1);
        }
      }
    }
    if (!seen_nonzero) return 0;
    long long exp = 0;
    if (mantissa_end < t.size()) {
      std::string_view e = t.substr(mantissa_end + 1);
      bool neg = false;
      if (!e.empty() && (e[0] == '+' || e[0] == '-')) neg = e[0] == '-', e.remove_prefix(1);
      // The cap keeps an exponent of many digits from overflowing.
      for (char c : e) exp = std::min<long long>(exp * 10 + (c - '0'), 1'000'000'000LL);
      if (neg) exp = -exp;
    }
    return magnitude + exp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (ec != std::errc() || p != t.data() + t.size()) return kNaN;
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Side effects

bool is_side_effect_free_callee(const Expr& e, const PurityContext& ctx) {
  // True means that calling e has no effect of its own; the arguments are not looked at here.
  switch (e.kind()) {
    case Expr::Kind::Ident: {
      const Ident& i = e.as<Ident>();
      if (i.sym.str() == "Date" && i.span.ctxt == ctx.unresolved_context) return true;
      return is_pure_name(i.sym, ctx);
    }
    case Expr::Kind::Member: {
      const MemberExpr& m = e.as<MemberExpr>();
      const Ident* prop = m.prop.get_if<Ident>();
      // A computed member is not accepted, so "a"["trim"]() counts as a call with effects.
      if (!prop) return false;
      if (str_lit(*m.obj)) return one_of(prop->sym.str(), kPureStringMethods);
      // Unlike the string methods, the members of Math are not checked against a list.
      if (const Ident* o = m.obj->get_if<Ident>())
        return o->sym.str() == "Math" && (o->span.ctxt == ctx.unresolved_context || o->span.ctxt.is_empty());
      return false;
    }
    case Expr::Kind::Fn: {
      const Function& f = *e.as<FnExpr>().function;
      // Calling an empty function does nothing as long as binding its arguments does nothing
      // either. A destructuring or default parameter can read properties or evaluate code, so only
      // plain identifiers pass.
      if (!f.body || !f.body->stmts.empty()) return false;
      for (const Param& p : f.params)
        if (!p.pat.is<BindingIdent>()) return false;
      return true;
    }
    default: return false;
  }
}

bool may_have_side_effects(const Expr& start, const PurityContext& ctx) {
  // With this flag even calls and assignments count as free of effects.
  if (ctx.assume_no_side_effects) return false;
  // Tail positions continue the loop instead of recursing, and an operator's left operand waits
  // in `pending` while its right one is looked at, so long chains of wrappers and operators, on
  // either side, do not deepen the stack. An expression is free of effects when every part of
  // it is, so the order the parts are looked at in does not matter.
  absl::InlinedVector<const Expr*, 4> pending;
  const Expr* e = &start;
  // Whether nothing is left to look at once `e` is found free of effects; else `e` is the next.
  auto nothing_left = [&] {
    if (pending.empty()) return true;
    e = pending.back();
    pending.pop_back();
    return false;
  };
  for (;;) {
    // The callee test is first asked of the expression itself. Math.PI is free because of it,
    // while the Member case below would report that read as an effect.
    if (is_side_effect_free_callee(*e, ctx)) {
      if (nothing_left()) return false;
      continue;
    }
    switch (e->kind()) {
      case Expr::Kind::This:
      case Expr::Kind::Fn:
      case Expr::Kind::Arrow:
      case Expr::Kind::Lit:
      case Expr::Kind::PrivateName:
      case Expr::Kind::TsConstAssertion: break;
      case Expr::Kind::Array:
        // Any spread counts here, even that of an array literal, which args_have_effects lets
        // through.
        for (const Opt<ExprOrSpread>& el : e->as<ArrayLit>().elems)
          if (el && (el->spread || may_have_side_effects(*el->expr, ctx))) return true;
        break;
      case Expr::Kind::Object:
        if (object_lit_has_effects(e->as<ObjectLit>(), ctx)) return true;
        break;
      case Expr::Kind::Unary: {
        const UnaryExpr& u = e->as<UnaryExpr>();
        if (u.op == UnaryOperator::Delete) return true;
        e = u.arg.get();
        continue;
      }
      case Expr::Kind::Bin: {
        const BinExpr& b = e->as<BinExpr>();
        // Both throw a TypeError for a right side of the wrong kind (a primitive, a
        // non-callable), and neither can be shown safe from the tree.
        if (b.op == BinaryOperator::In || b.op == BinaryOperator::InstanceOf) return true;
        // In a + b + c + d the left part waits while d is examined, then is taken out and split in
        // turn, so one entry is enough however long the chain grows.
        pending.push_back(b.left.get());
        e = b.right.get();
        continue;
      }
      case Expr::Kind::Cond: {
        const CondExpr& c = e->as<CondExpr>();
        // Which branch will run is not decided here, so the test and both branches must be free of
        // effects.
        pending.push_back(c.test.get());
        pending.push_back(c.cons.get());
        e = c.alt.get();
        continue;
      }
      case Expr::Kind::Seq: {
        const SeqExpr& s = e->as<SeqExpr>();
        // An empty list has no back(), so it is settled before the last element is taken.
        if (s.exprs.empty()) break;
        for (size_t i = 0; i + 1 < s.exprs.size(); ++i) pending.push_back(s.exprs[i].get());
        e = s.exprs.back().get();
        continue;
      }
      case Expr::Kind::Paren: e = e->as<ParenExpr>().expr.get(); continue;
      case Expr::Kind::TsTypeAssertion: e = e->as<TsTypeAssertion>().expr.get(); continue;
      case Expr::Kind::TsNonNull: e = e->as<TsNonNullExpr>().expr.get(); continue;
      case Expr::Kind::TsAs: e = e->as<TsAsExpr>().expr.get(); continue;
      case Expr::Kind::TsInstantiation: e = e->as<TsInstantiation>().expr.get(); continue;
      case Expr::Kind::TsSatisfies: e = e->as<TsSatisfiesExpr>().expr.get(); continue;
      case Expr::Kind::Member: {
        const MemberExpr& m = e->as<MemberExpr>();
        const Expr& o = *m.obj;
        // Only an object written out on the spot can be judged. A read from anything else may call
        // a getter, or throw for null or undefined.
        switch (o.kind()) {
          case Expr::Kind::Object:
          case Expr::Kind::Fn:
          case Expr::Kind::Arrow:
          case Expr::Kind::Class: break;
          default: return true;
        }
        if (may_have_side_effects(o, ctx)) return true;
        if (const ObjectLit* ol = o.get_if<ObjectLit>(); ol && object_lit_read_may_run_code(*ol)) return true;
        if (const ClassExpr* ce = o.get_if<ClassExpr>(); ce && class_has_static_accessor(*ce->class_)) return true;
        if (const ComputedPropName* c = m.prop.get_if<ComputedPropName>()) {
          // The object is settled by now, so the computed key alone decides.
          e = c->expr.get();
          continue;
        }
        break;
      }
      case Expr::Kind::Call: {
        const CallExpr& c = e->as<CallExpr>();
        // A callee that is no expression gives null here and counts as an effect.
        const Box<Expr>* callee = c.callee.get_if<Box<Expr>>();
        if (!callee || !is_side_effect_free_callee(**callee, ctx) || args_have_effects(c.args, ctx)) return true;
        break;
      }
      case Expr::Kind::OptChain: {
        const OptChainTarget& base = *e->as<OptChainExpr>().base;
        // Only an optional call such as f?.(x) can be free of effects; an optional member read
        // gives no OptCall and counts.
        const OptCall* call = base.get_if<OptCall>();
        if (!call || !is_side_effect_free_callee(*call->callee, ctx) || args_have_effects(call->args, ctx)) return true;
        break;
      }
      case Expr::Kind::Ident: {
        if (ctx.unresolved_refs_are_pure) break;
        const Ident& i = e->as<Ident>();
        // A name bound in the module is read without effect. What remains is an unbound one, and
        // only those in kKnownGlobals are taken to exist.
        if (is_pure_name(i.sym, ctx) || i.span.ctxt != ctx.unresolved_context) break;
        if (!one_of(i.sym.str(), kKnownGlobals)) return true;
        break;
      }
      case Expr::Kind::Class:
        if (class_may_have_side_effects(*e->as<ClassExpr>().class_, ctx)) return true;
        break;
      case Expr::Kind::Tpl:
        // A substitution is converted to a string, which can run a toString of its value. Only a
        // template without substitutions can be free, and that only under exact_definitions.
        if (!ctx.exact_definitions || !e->as<Tpl>().exprs.empty()) return true;
        break;
      case Expr::Kind::New: {
        const NewExpr& n = e->as<NewExpr>();
        const Ident* c = n.callee->get_if<Ident>();
        // The constructor must be a plain identifier listed in pure_constructors; new a.B() never
        // qualifies.
        if (!ctx.exact_definitions || !c) return true;
        if (std::find(ctx.pure_constructors.begin(), ctx.pure_constructors.end(), c->sym) == ctx.pure_constructors.end())
          return true;
        if (n.args && args_have_effects(*n.args, ctx)) return true;
        break;
      }
      // Assignments, updates, await and yield end here. A kind without a case counts as an effect,
      // so its expression is kept rather than lost.
      default: return true;
    }
    if (nothing_left()) return false;
  }
}

// A static value is computed while the class is being defined, an instance value only when an
// object is constructed. Without exact_definitions both count.
bool member_value_counts_at_definition(bool is_static, const PurityContext& ctx) {
  return is_static || !ctx.exact_definitions;
}

// Judges the definition alone. Method bodies do not run at that time and are not examined, so a
// class whose methods have effects can still give false.
bool class_may_have_side_effects(const Class& c, const PurityContext& ctx) {
  if (ctx.assume_no_side_effects) return false;
  if (c.super_class && may_have_side_effects(**c.super_class, ctx)) return true;
  // Decorators are calls made while the class is defined.
  if (!c.decorators.empty()) return true;
  for (const ClassMember& m : c.body) {
    switch (m.kind()) {
      case ClassMember::Kind::Method: {
        const ClassMethod& cm = m.as<ClassMethod>();
        if (computed_key_has_effects(cm.key, ctx) || !cm.function->decorators.empty()) return true;
        // Decorators on parameters are called at the definition too.
        for (const Param& p : cm.function->params)
          if (!p.decorators.empty()) return true;
        break;
      }
      // A private name cannot be computed, so there is no key to examine.
      case ClassMember::Kind::PrivateMethod:
        if (!m.as<PrivateMethod>().function->decorators.empty()) return true;
        break;
      case ClassMember::Kind::ClassProp: {
        const ClassProp& p = m.as<ClassProp>();
        if (computed_key_has_effects(p.key, ctx) || (p.value && member_value_counts_at_definition(p.is_static, ctx) &&
                                                      may_have_side_effects(**p.value, ctx)) ||
            !p.decorators.empty())
          return true;
        break;
      }
      case ClassMember::Kind::PrivateProp: {
        const PrivateProp& p = m.as<PrivateProp>();
        if ((p.value && member_value_counts_at_definition(p.is_static, ctx) && may_have_side_effects(**p.value, ctx)) ||
            !p.decorators.empty())
          return true;
        break;
      }
      case ClassMember::Kind::AutoAccessor: {
        const AutoAccessor& a = m.as<AutoAccessor>();
        // Null when the key is no PropKey; then only the value and the decorators are examined.
        const PropKey* k = a.key.get_if<PropKey>();
        if ((k && computed_key_has_effects(*k, ctx)) ||
            (a.value && member_value_counts_at_definition(a.is_static, ctx) && may_have_side_effects(**a.value, ctx)) ||
            !a.decorators.empty())
          return true;
        break;
      }
      case ClassMember::Kind::StaticBlock:
        // A static block runs when the class is defined; only an empty one is known harmless.
        for (const Stmt& s : m.as<StaticBlock>().body.stmts)
          if (!s.is<EmptyStmt>()) return true;
        break;
      default: break;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Values

namespace {

// With `unknown_purity` clear, a value that is not known comes back as possibly impure
// without looking at the expression's effects.
StaticBool pure_bool(const Expr& e, const PurityContext& ctx, bool unknown_purity) {
  auto by_effects = [&](std::optional<bool> value) -> StaticBool {
    // A known value gets its real purity even in this mode, and the case for || and && relies on
    // that when it combines its operands.
    if (!value && !unknown_purity) return {Purity::PossiblyImpure, std::nullopt};
    return by_side_effects(e, ctx, value);
  };
  if (e.is<Ident>() && (is_global_value(e, ctx, "undefined") || is_global_value(e, ctx, "NaN")))
    return {Purity::Pure, false};
  switch (e.kind()) {
    // Objects are truthy whatever they contain, even [] and {}; only the purity depends on the
    // contents.
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Fn:
    case Expr::Kind::New:
    case Expr::Kind::Class: return by_effects(true);
    case Expr::Kind::Lit: {
      const Lit& l = e.as<Lit>();
      switch (l.kind()) {
        case Lit::Kind::Str: return {Purity::Pure, !l.as<Str>().value.str().empty()};
        case Lit::Kind::Bool: return {Purity::Pure, l.as<Bool>().value};
        case Lit::Kind::Null: return {Purity::Pure, false};
        case Lit::Kind::Num: return {Purity::Pure, truthy(l.as<Number>().value)};
        case Lit::Kind::BigInt: return {Purity::Pure, !l.as<BigInt>().value->is_zero()};
        case Lit::Kind::Regex: return {Purity::Pure, true};
        case Lit::Kind::JSXText: unreachable("as_bool() for JSXText");
      }
      break;
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = e.as<UnaryExpr>();
      switch (u.op) {
        case UnaryOperator::Minus: {
          // The sign does not matter: -x is falsy just when x converts to 0 or NaN. -"abc" is
          // therefore known to be false.
          StaticNumber n = as_static_number(*u.arg, ctx);
          if (n.purity == Purity::Pure && n.value) return by_effects(truthy(*n.value));
          return {Purity::PossiblyImpure, std::nullopt};
        }
        case UnaryOperator::Bang: {
          StaticBool b = pure_bool(*u.arg, ctx, unknown_purity);
          // Only a known value is turned over; the purity stays that of the operand.
          if (b.value) b.value = !*b.value;
          return b;
        }
        case UnaryOperator::Void: return by_effects(false);
        default: return by_effects(std::nullopt);
      }
    }
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      // An assignment yields the value of its right side, and assigning is itself the effect. The
      // right side's purity would go unused, so it is not asked for.
      if (a.op == AssignOperator::Assign) return {Purity::PossiblyImpure, pure_bool(*a.right, ctx, false).value};
      return by_effects(std::nullopt);
    }
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      if (s.exprs.empty()) internal_error("sequence expression should not be empty");
      // The last expression gives the value, but the purity covers the whole sequence: (f(), 1) is
      // known true, yet impure unless f is known to be pure.
      return by_effects(pure_bool(*s.exprs.back(), ctx, false).value);
    }
    case Expr::Kind::Paren: return pure_bool(*e.as<ParenExpr>().expr, ctx, unknown_purity);
    case Expr::Kind::Bin: {
      const BinExpr& b = e.as<BinExpr>();
      switch (b.op) {
        case BinaryOperator::EqEq:
        case BinaryOperator::EqEqEq: {
          // Between two strings == compares like ===, so one case serves both.
          const Str* l = str_lit(*b.left);
          const Str* r = str_lit(*b.right);
          if (l && r) return {Purity::Pure, l->value == r->value};
          return by_effects(std::nullopt);
        }
        case BinaryOperator::Add: {
          const Str* l = str_lit(*b.left);
          const Str* r = str_lit(*b.right);
          // Whatever text x gives, "a" + x has at least one character. The other operand is not
          // examined, so the purity is the cautious one.
          if ((l && !l->value.str().empty()) || (r && !r->value.str().empty())) return {Purity::PossiblyImpure, true};
          return by_effects(std::nullopt);
        }
        case BinaryOperator::Sub: {
          StaticNumber l = as_static_number(*b.left, ctx);
          StaticNumber r = as_static_number(*b.right, ctx);
          Purity p = l.purity == Purity::Pure && r.purity == Purity::Pure ? Purity::Pure : Purity::PossiblyImpure;
          if (!l.value || !r.value) return {p, std::nullopt};
          // 5 - 5 gives false, and so does a difference of NaN. The value is reported even when p
          // is impure, while division below wants both operands pure.
          return {p, truthy(*l.value - *r.value)};
        }
        case BinaryOperator::Div: {
          StaticNumber l = as_static_number(*b.left, ctx);
          StaticNumber r = as_static_number(*b.right, ctx);
          // 1 / 0 is Infinity and so true; 0 / 0 is NaN and so false.
          if (l.purity == Purity::Pure && r.purity == Purity::Pure && l.value && r.value)
            return {Purity::Pure, truthy(*l.value / *r.value)};
          return by_effects(std::nullopt);
        }
        case BinaryOperator::BitAnd:
        case BinaryOperator::BitOr: {
          // On booleans & and | are as truthy as && and ||. On other types truthiness says too
          // little: 1 & 2 is 0 although both operands are truthy.
          if (static_type_of(*b.left) != StaticType::Boolean || static_type_of(*b.right) != StaticType::Boolean)
            return by_effects(std::nullopt);
          StaticBool l = as_pure_bool(*b.left, ctx);
          StaticBool r = as_pure_bool(*b.right, ctx);
          std::optional<bool> v;
          if (b.op == BinaryOperator::BitAnd) {
            // An unknown operand equals neither true nor false in these tests, yet one known false
            // settles & and one known true settles |.
            if (l.value == false || r.value == false) v = false;
            else if (l.value == true && r.value == true) v = true;
          } else {
            if (l.value == true || r.value == true) v = true;
            else if (l.value == false && r.value == false) v = false;
          }
          if (l.purity == Purity::Pure && r.purity == Purity::Pure) return {Purity::Pure, v};
          return by_effects(v);
        }
        case BinaryOperator::LogicalOr:
        case BinaryOperator::LogicalAnd: {
          // The operands' values come first; the effects of an operand whose value is not
          // known are searched only when the other operand decides the result.
          const bool decisive = b.op == BinaryOperator::LogicalOr;
          StaticBool l = pure_bool(*b.left, ctx, false);
          // With a true x, x || y never evaluates y, so the left result is the whole answer,
          // purity included. The same holds for false && y.
          if (l.value == decisive) return l;
          StaticBool r = pure_bool(*b.right, ctx, false);
          if (r.value == decisive) {
            // For an empty l.value the purity was not worked out, so the effects are searched now:
            // x || true is true whatever x is, but x still runs.
            const Purity lp = l.value ? l.purity : as_pure_bool(*b.left, ctx).purity;
            Purity p = lp == Purity::Pure && r.purity == Purity::Pure ? Purity::Pure : Purity::PossiblyImpure;
            return {p, decisive};
          }
          return by_effects(std::nullopt);
        }
        default: return by_effects(std::nullopt);
      }
    }
    default: break;
  }
  return by_effects(std::nullopt);
}

}  // namespace

// Here the purity is a finding even when the value is empty.
StaticBool as_pure_bool(const Expr& e, const PurityContext& ctx) { return pure_bool(e, ctx, true); }
// With an empty value the purity is a placeholder and says nothing about effects.
StaticBool as_pure_bool_if_known(const Expr& e, const PurityContext& ctx) { return pure_bool(e, ctx, false); }

// Purity and value are independent: the value can be known although evaluating e has effects, and
// empty although e is pure. A caller that replaces e by its value must test both.
StaticNumber as_static_number(const Expr& e, const PurityContext& ctx) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  switch (e.kind()) {
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Tpl: {
      // Objects convert by way of their text: [] is "" and gives 0, [5] is "5" and gives 5, {} is
      // "[object Object]" and gives NaN.
      std::optional<std::string> s = as_pure_string(e, ctx);
      if (!s) return {Purity::PossiblyImpure, std::nullopt};
      // The text is known, but building the literal may still run code of its elements.
      return {may_have_side_effects(e, ctx) ? Purity::PossiblyImpure : Purity::Pure, string_to_number(*s)};
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = e.as<UnaryExpr>();
      // Minus is folded for the global Infinity only; with another operand it ends with no value.
      if (u.op == UnaryOperator::Minus && is_global_value(*u.arg, ctx, "Infinity")) return {Purity::Pure, -kInf};
      if (u.op == UnaryOperator::Bang) {
        StaticBool b = as_pure_bool(*u.arg, ctx);
        // The operand's truth is turned over and converted: !0 is true and gives 1.
        if (b.purity == Purity::Pure && b.value) return {Purity::Pure, *b.value ? 0.0 : 1.0};
        return {Purity::PossiblyImpure, std::nullopt};
      }
      // void yields undefined, whose number is NaN, but its operand still runs.
      if (u.op == UnaryOperator::Void)
        return {may_have_side_effects(*u.arg, ctx) ? Purity::PossiblyImpure : Purity::Pure, kNaN};
      return {Purity::PossiblyImpure, std::nullopt};
    }
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      if (s.exprs.empty()) return {Purity::PossiblyImpure, std::nullopt};
      // The earlier expressions are not examined, so the purity is the cautious one and only the
      // value is passed on.
      return {Purity::PossiblyImpure, as_static_number(*s.exprs.back(), ctx).value};
    }
    case Expr::Kind::Ident:
      if (is_global_value(e, ctx, "undefined") || is_global_value(e, ctx, "NaN")) return {Purity::Pure, kNaN};
      if (is_global_value(e, ctx, "Infinity")) return {Purity::Pure, kInf};
      return {Purity::Pure, std::nullopt};
    case Expr::Kind::Lit: {
      const Lit& l = e.as<Lit>();
      switch (l.kind()) {
        // string_to_number may leave a text undecided; the value is then empty although the
        // literal is pure.
        case Lit::Kind::Str: return {Purity::Pure, string_to_number(l.as<Str>().value.str())};
        case Lit::Kind::Bool: return {Purity::Pure, l.as<Bool>().value ? 1.0 : 0.0};
        case Lit::Kind::Null: return {Purity::Pure, 0.0};
        case Lit::Kind::Num: return {Purity::Pure, l.as<Number>().value};
        default: return {Purity::Pure, std::nullopt};
      }
    }
    default: return {Purity::PossiblyImpure, std::nullopt};
  }
}

// Adds to what out already holds. Only strings and numbers are handled; for any other literal it
// returns false and leaves out unchanged.
bool append_literal_text(const Lit& l, std::string& out) {
  if (const Str* s = l.get_if<Str>()) {
    out += s->value.str();
    return true;
  }
  const Number* n = l.get_if<Number>();
  if (!n) return false;
  const double v = n->value;
  // A whole number below 2^53 prints as its decimal digits: no shortest-digits search.
  if (std::fabs(v) < 9007199254740992.0 && v == std::trunc(v)) {
    // Such a number has at most 16 digits and a sign, so 24 characters suffice. -0 becomes 0 in
    // the integer cast and prints as "0", as in JavaScript.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(v)).ptr;
    out.append(digits, end);
    return true;
  }
  // Fractions, larger numbers, infinities and NaN end here; NaN fails the comparison above.
  out += number_js_string(v);
  return true;
}

// A text says nothing about the effects of evaluating e. as_static_number therefore asks
// may_have_side_effects separately before it calls a result pure.
std::optional<std::string> as_pure_string(const Expr& e, const PurityContext& ctx) {
  switch (e.kind()) {
    case Expr::Kind::Lit: {
      const Lit& l = e.as<Lit>();
      switch (l.kind()) {
        case Lit::Kind::Str:
        case Lit::Kind::Num: {
          std::string out;
          append_literal_text(l, out);
          return out;
        }
        case Lit::Kind::Bool: return std::string(l.as<Bool>().value ? "true" : "false");
        case Lit::Kind::Null: return std::string("null");
        default: return std::nullopt;
      }
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = e.as<UnaryExpr>();
      if (u.op == UnaryOperator::Bang) {
        StaticBool b = as_pure_bool(*u.arg, ctx);
        if (b.purity == Purity::Pure && b.value) return std::string(*b.value ? "false" : "true");
        return std::nullopt;
      }
      // The text is the same whatever the operand does, so it is given even when the operand has
      // effects.
      if (u.op == UnaryOperator::Void) return std::string("undefined");
      return std::nullopt;
    }
    case Expr::Kind::Ident:
      for (std::string_view name : {"undefined", "NaN", "Infinity"})
        if (is_global_value(e, ctx, name)) return std::string(name);
      return std::nullopt;
    case Expr::Kind::Object:
      if (object_lit_has_plain_string(e.as<ObjectLit>())) return std::string("[object Object]");
      return std::nullopt;
    case Expr::Kind::Array: {
      std::vector<std::string> parts;
      // [1, [2, 3], null] gives the parts "1", "2,3" and "", joined as "1,2,3,". An empty array
      // gives empty text.
      if (!array_element_texts(e.as<ArrayLit>(), ctx, parts)) return std::nullopt;
      std::string out;
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ',';
        out += parts[i];
      }
      return out;
    }
    default: return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------
// Types

namespace {

// Each operator accepted here must be handled by fold_type, which treats all but Add like || and
// &&.
bool folds_on_left(BinaryOperator op) {
  return op == BinaryOperator::Add || op == BinaryOperator::LogicalOr || op == BinaryOperator::LogicalAnd;
}

// The type of `a op b` from those of its operands, for the operators of folds_on_left.
std::optional<StaticType> fold_type(BinaryOperator op, std::optional<StaticType> l, std::optional<StaticType> r) {
  using T = StaticType;
  // a || b yields one of its operands, so the type is known only when both have the same one.
  if (op != BinaryOperator::Add) return combine(l, r);
  // One string makes + a concatenation, so the other type need not be known.
  if (r == T::String || l == T::String) return T::String;
  // An object converts through its own valueOf or toString, which may give a string as well as a
  // number.
  if (!l || *l == T::Object || !r || *r == T::Object) return std::nullopt;
  if (*l == T::Symbol || *r == T::Symbol) return std::nullopt;
  // Numbers, booleans, null and undefined remain, and their sum is a number: true + null is 1.
  return T::Number;
}

// The type of one expression that is no chain of folds_on_left (static_type_of follows those).
std::optional<StaticType> static_type_here(const Expr& e) {
  using T = StaticType;
  // Nested operands go back to static_type_of, so a long chain inside a branch or a right side is
  // again followed in its loop.
  switch (e.kind()) {
    case Expr::Kind::Lit:
      switch (e.as<Lit>().kind()) {
        case Lit::Kind::Str: return T::String;
        case Lit::Kind::Bool: return T::Boolean;
        case Lit::Kind::Null: return T::Null;
        case Lit::Kind::Num: return T::Number;
        case Lit::Kind::Regex: return T::Object;
        default: return std::nullopt;
      }
    case Expr::Kind::Tpl: return T::String;
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Fn:
    case Expr::Kind::New: return T::Object;
    case Expr::Kind::Update: return T::Number;
    case Expr::Kind::Unary:
      switch (e.as<UnaryExpr>().op) {
        case UnaryOperator::Minus:
        case UnaryOperator::Plus:
        case UnaryOperator::Tilde: return T::Number;
        case UnaryOperator::Bang:
        case UnaryOperator::Delete: return T::Boolean;
        case UnaryOperator::TypeOf: return T::String;
        case UnaryOperator::Void: return T::Undefined;
      }
      return std::nullopt;
    case Expr::Kind::Ident: {
      std::string_view n = e.as<Ident>().sym.str();
      if (n == "undefined") return T::Undefined;
      if (n == "NaN" || n == "Infinity") return T::Number;
      return std::nullopt;
    }
    case Expr::Kind::Member: {
      const MemberExpr& m = e.as<MemberExpr>();
      const Ident* prop = m.prop.get_if<Ident>();
      // On any other object length may be an ordinary property of any type.
      if (!prop || prop->sym.str() != "length") return std::nullopt;
      const Expr& o = *m.obj;
      if (str_lit(o) || o.is<ArrayLit>()) return T::Number;
      if (const Ident* i = o.get_if<Ident>(); i && i->sym.str() == "arguments") return T::Number;
      return std::nullopt;
    }
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      return combine(static_type_of(*c.cons), static_type_of(*c.alt));
    }
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      if (s.exprs.empty()) internal_error("sequence expression should not be empty");
      return static_type_of(*s.exprs.back());
    }
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      switch (a.op) {
        case AssignOperator::Assign: return static_type_of(*a.right);
        case AssignOperator::AddAssign:
          // a += "x" is a string whatever a held; with another right side the type would depend on
          // a.
          if (static_type_of(*a.right) == T::String) return T::String;
          return std::nullopt;
        case AssignOperator::SubAssign:
        case AssignOperator::MulAssign:
        case AssignOperator::DivAssign:
        case AssignOperator::ModAssign:
        case AssignOperator::LShiftAssign:
        case AssignOperator::RShiftAssign:
        case AssignOperator::ZeroFillRShiftAssign:
        case AssignOperator::BitOrAssign:
        case AssignOperator::BitXorAssign:
        case AssignOperator::BitAndAssign:
        case AssignOperator::ExpAssign: return T::Number;
        default: return std::nullopt;
      }
    }
    case Expr::Kind::Bin: {
      const BinExpr& b = e.as<BinExpr>();
      switch (b.op) {
        case BinaryOperator::EqEq:
        case BinaryOperator::NotEq:
        case BinaryOperator::EqEqEq:
        case BinaryOperator::NotEqEq:
        case BinaryOperator::Lt:
        case BinaryOperator::LtEq:
        case BinaryOperator::Gt:
        case BinaryOperator::GtEq:
        case BinaryOperator::In:
        case BinaryOperator::InstanceOf: return T::Boolean;
        case BinaryOperator::LShift:
        case BinaryOperator::RShift:
        case BinaryOperator::ZeroFillRShift:
        case BinaryOperator::Sub:
        case BinaryOperator::Mul:
        case BinaryOperator::Div:
        case BinaryOperator::Mod:
        case BinaryOperator::BitOr:
        case BinaryOperator::BitXor:
        case BinaryOperator::BitAnd:
        case BinaryOperator::Exp: return T::Number;
        case BinaryOperator::LogicalOr:
        case BinaryOperator::LogicalAnd:
        // Reached for a single link only; static_type_of folds longer chains itself.
        case BinaryOperator::Add: return fold_type(b.op, static_type_of(*b.left), static_type_of(*b.right));
        case BinaryOperator::NullishCoalescing: return std::nullopt;
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

}  // namespace

// A chain of +, || or && nests on its left however long it is: its left spine is followed in
// a loop and the types are folded from the innermost operand out.
std::optional<StaticType> static_type_of(const Expr& e) {
  // For 1 + 2 + "a" the spine holds the outer + and then the inner one, and inner ends at 1.
  // Folding from the back gives Number with 2, then String with "a".
  std::vector<const BinExpr*> spine;
  const Expr* inner = &e;
  for (const BinExpr* b; (b = inner->get_if<BinExpr>()) && folds_on_left(b->op); inner = b->left.get()) spine.push_back(b);
  // One link has no chain on its left, so static_type_here can ask for both operands without deep
  // recursion on that side.
  if (spine.size() <= 1) return static_type_here(e);
  std::optional<StaticType> t = static_type_here(*inner);
  // Each link needs the type of the link inside it as its left type, hence the reverse order.
  for (auto it = spine.rbegin(); it != spine.rend(); ++it) t = fold_type((*it)->op, t, static_type_of(*(*it)->right));
  return t;
}

namespace {
// One expression that is no + (is_certainly_string follows chains of those).
bool is_certainly_string_here(const Expr& e) {
  // False means not proven rather than not a string: a variable or a parenthesised literal gives
  // false.
  switch (e.kind()) {
    case Expr::Kind::Lit: return e.as<Lit>().is<Str>();
    case Expr::Kind::Tpl: return true;
    case Expr::Kind::Unary: return e.as<UnaryExpr>().op == UnaryOperator::TypeOf;
    case Expr::Kind::Assign: {
      const AssignExpr& a = e.as<AssignExpr>();
      // Both = and += yield a string when the right side is one, whatever the target held.
      return (a.op == AssignOperator::Assign || a.op == AssignOperator::AddAssign) && is_certainly_string(*a.right);
    }
    case Expr::Kind::Cond: {
      const CondExpr& c = e.as<CondExpr>();
      return is_certainly_string(*c.cons) && is_certainly_string(*c.alt);
    }
    case Expr::Kind::Seq: {
      const SeqExpr& s = e.as<SeqExpr>();
      if (s.exprs.empty()) internal_error("sequence expression should not be empty");
      return is_certainly_string(*s.exprs.back());
    }
    default: return false;
  }
}

}  // namespace

bool is_certainly_string(const Expr& start) {
  // A chain of + is followed down its left spine in the loop.
  const Expr* at = &start;
  for (;;) {
    const Expr& e = *at;
    if (const auto* b = e.get_if<BinExpr>()) {
      // Other operators are not examined; || may yield a string too, but is answered with false.
      if (b->op != BinaryOperator::Add) return false;
      // One proven string is enough: in x + "a" + y the operand y proves nothing, then "a" ends
      // the search.
      if (is_certainly_string(*b->right)) return true;
      at = b->left.get();
      continue;
    }
    return is_certainly_string_here(e);
  }
}


// ---------------------------------------------------------------------------------------
// Conversions

std::optional<double> string_to_number(std::string_view text) {
  // No value means undecided, unlike NaN, which is the answer for text known to be no number. A
  // vertical tab anywhere leaves the text undecided.
  if (text.find('\v') != std::string_view::npos) return std::nullopt;
  std::string_view t = trim_js_blanks(text);
  // Empty or blank text converts to 0, not to NaN.
  if (t.empty()) return 0.0;
  // "0x1F" gives 31 and "0b101" gives 5. These prefixes take no sign: "-0b1" goes on to the
  // decimal reader, which cannot pass the b and gives NaN.
  if (t.size() >= 2 && t[0] == '0') {
    switch (t[1]) {
      case 'b': case 'B': return radix_integer(t.substr(2), 2);
      case 'o': case 'O': return radix_integer(t.substr(2), 8);
      case 'x': case 'X': return radix_integer(t.substr(2), 16);
      default: break;
    }
  }
  // Signed hexadecimal text such as "-0x10" is left undecided.
  if (t.size() > 2 && (t[0] == '+' || t[0] == '-') && t[1] == '0' && (t[2] == 'x' || t[2] == 'X'))
    return std::nullopt;
  if (t == "infinity" || t == "+infinity" || t == "-infinity") return std::nullopt;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // The sign is applied last, so "-0" gives -0. A second sign, as in "--1", leaves a text that
  // does not start with a digit and is NaN.
  double v = unsigned_decimal(t);
  return negative ? -v : v;
}

// Converts as JavaScript's bitwise operators do: drop the fraction, reduce modulo 2^32, and read
// the upper half as negative. 4294967297 gives 1 and 2147483648 gives -2147483648.
int32_t to_int32(double d) {
  if (!std::isfinite(d)) return 0;
  // The range test must come before the cast, since casting a double that does not fit is
  // undefined.
  if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d)) return static_cast<int32_t>(d);
  double m = std::fmod(std::trunc(d), 4294967296.0);
  // fmod keeps the sign of its first operand. For -1.5 the truncated -1 becomes 4294967295 here,
  // which the casts turn into -1.
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// The test of is_global_value with the context passed in; a local of the same name has another
// context and does not match.
bool is_unresolved_ident_named(const Expr& e, HygieneContext ctxt, std::string_view name) {
  const Ident* i = e.get_if<Ident>();
  return i && i->span.ctxt == ctxt && i->sym.str() == name;
}

}  // namespace zek::utils
