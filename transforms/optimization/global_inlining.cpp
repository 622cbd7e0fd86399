/*
 * Turns option texts into expressions and puts copies of them in the tree in place of global names
 * and environment reads. Two maps, keyed by name, are filled once from the options and then only
 * read; a set of declared names, filled before the walk, shields the module's own names.
 * Replacement happens on the way out of a node, while assignment targets are marked on the way in
 * so that they can be passed over. A global's value is walked by the same hooks before it is
 * placed, so globals may refer to each other.
 */
#include "transforms/optimization/global_inlining.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/utf8.h"

namespace zek::opt {

using namespace zek::ast;

namespace {

// The set is Unicode's White_Space property, so no-break and ideographic spaces around a value are
// trimmed as well as ASCII blanks.
bool is_unicode_blank(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_unicode(std::string_view t) {
  size_t start = 0;
  while (start < t.size()) {
    size_t i = start;
    if (!is_unicode_blank(utf8::decode(t, i))) break;
    start = i;
  }
  t.remove_prefix(start);
  while (!t.empty()) {
    // Steps back over at most three continuation bytes to find the lead byte of the last
    // character. The decode must then end exactly at the end of the text, or trimming stops.
    size_t lead = t.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(t[lead]) & 0xC0) == 0x80 && t.size() - lead < 4) --lead;
    size_t i = lead;
    char32_t c = utf8::decode(t, i);
    if (i != t.size() || !is_unicode_blank(c)) break;
    t.remove_suffix(t.size() - lead);
  }
  return t;
}

// Only `a` is folded, and only its ASCII letters, so `b` must be given in lower case.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A decimal number text: optional sign, digits with an optional fraction, an optional
// exponent; or inf, infinity, nan in any letter case.
std::optional<double> parse_decimal(std::string_view t) {
  // The sign is taken off by hand because from_chars does not accept a leading plus.
  bool neg = false;
  std::string_view body = t;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  double v;
  if (iequals(body, "inf") || iequals(body, "infinity")) {
    v = std::numeric_limits<double>::infinity();
  } else if (iequals(body, "nan")) {
    v = std::numeric_limits<double>::quiet_NaN();
  } else {
    size_t i = 0, digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
      ++i;
      while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "." and an empty
    // text do not.
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
      ++i;
      if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
      size_t ed = 0;
      while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++ed;
      if (ed == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      // Decide by the exponent's sign: huge values overflow, tiny ones underflow.
      size_t e = body.find_first_of("eE");
      bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
      v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || p != body.data() + body.size()) {
      return std::nullopt;
    }
  }
  // Negating after the parse keeps the sign of zero: "-0" gives -0.0, which number_value can still
  // tell from 0.
  return neg ? -v : v;
}

Expr plain_ident(std::string_view name) { return Expr(Ident{SourceSpan(), Atom(name), false}); }

// A number as an expression: NaN and Infinity have no literal, a negative value is a negation.
Expr number_value(double v) {
  if (std::isnan(v)) return plain_ident("NaN");
  Expr magnitude = std::isinf(v) ? plain_ident("Infinity") : Expr(Lit(Number{SourceSpan(), std::fabs(v), std::nullopt}));
  // signbit rather than v < 0, so that -0.0 is written as a minus applied to 0.
  if (!std::signbit(v)) return magnitude;
  return Expr(UnaryExpr{SourceSpan(), UnaryOperator::Minus, Box<Expr>(std::move(magnitude))});
}

Expr string_value(std::string_view text) { return Expr(Lit(Str{SourceSpan(), Atom(text), std::nullopt})); }

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t before = i;
    char32_t c = utf8::decode(s, i);
    // A replacement character counts as a decoding error unless the text really spells U+FFFD with
    // its own three bytes.
    if (c == utf8::kReplacement && !(i - before == 3 && s.substr(before, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

}  // namespace

// The order of the tests decides: " 1e3 " is trimmed and becomes the number 1000, "true" a
// boolean, and "True" falls through to an identifier. Only the first character is looked at for a
// quote.
Expr global_value_of(std::string_view text) {
  std::string_view t = trim_unicode(text);
  if (!t.empty() && (t[0] == '\'' || t[0] == '"')) return string_value(t);
  if (t == "true" || t == "false") return Expr(Lit(Bool{SourceSpan(), t == "true"}));
  if (std::optional<double> v = parse_decimal(t)) return number_value(*v);
  return plain_ident(t);
}

// The declared names start as an empty set, not a null pointer, since the hooks read them without
// a check.
GlobalInliner::GlobalInliner(std::shared_ptr<const ExprMap> e, std::shared_ptr<const ExprMap> g)
    : envs(std::move(e)), globals(std::move(g)), bindings(std::make_shared<IdentKeySet>()) {}

GlobalInliner GlobalInliner::from_options(const std::optional<GlobalPassOption>& options) {
  auto envs = std::make_shared<ExprMap>();
  auto globals = std::make_shared<ExprMap>();
  GlobalPassOption defaults;
  const GlobalPassOption& o = options ? *options : defaults;
  if (const auto* names = std::get_if<std::vector<std::string>>(&o.envs)) {
    for (const std::string& name : *names) {
      const char* v = std::getenv(name.c_str());
      std::string_view value = v ? std::string_view(v) : std::string_view();
      // An unset variable and one that is not valid UTF-8 both end as an empty string. The name is
      // still in the map, so reading it does not give null.
      if (!valid_utf8(value)) value = {};
      envs->insert_or_assign(Atom(name), string_value(value));
    }
  } else {
    for (const auto& [name, value] : std::get<std::vector<std::pair<std::string, std::string>>>(o.envs))
      envs->insert_or_assign(Atom(name), string_value(value));
  }
  // Where a name is given twice, the later value wins.
  for (const auto& [name, value] : o.vars) globals->insert_or_assign(Atom(name), global_value_of(value));
  return GlobalInliner(std::move(envs), std::move(globals));
}

void GlobalInliner::prepare(const List<ModuleItem>& items) {
  // The names the module declares only keep a global's name from being replaced: without
  // globals they keep nothing, and are not collected.
  if (!globals->empty()) bindings = std::make_shared<IdentKeySet>(collect_declared_names(items));
}

void GlobalInliner::run(List<ModuleItem>& items) {
  prepare(items);
  for (ModuleItem& it : items) visit::visit_mut_with(it, *this);
}

// Works on a copy because the map is shared and const, and each use of the global needs its own
// nodes.
Expr GlobalInliner::expand(const Expr& value) {
  Expr copy(value);
  visit::visit_mut_with(copy, *this);
  return copy;
}

// Targets are marked by address, so the target expression must not move between this hook and
// leave_expr.
visit::Flow GlobalInliner::enter_assign_expr(AssignExpr& a) {
  if (Box<Pat>* p = a.left.get_if<Box<Pat>>()) {
    if (Box<Expr>* pe = (*p)->get_if<Box<Expr>>()) targets_.insert(pe->get());
  } else {
    targets_.insert(a.left.as<Box<Expr>>().get());
  }
  return visit::Flow::Descend;
}

void GlobalInliner::leave_expr(Expr& e) {
  // Erasing uses the mark up, so a later expression at the same address is not taken for a target.
  if (!targets_.empty() && targets_.erase(&e) > 0) return;
  if (const Ident* id = e.get_if<Ident>(); id && bindings->contains(to_key(*id))) return;
  if (MemberExpr* m = e.get_if<MemberExpr>()) {
    const MemberExpr* inner = m->obj->get_if<MemberExpr>();
    if (!inner) return;
    const Ident* env = inner->prop.get_if<Ident>();
    if (!env || env->sym.str() != "env") return;
    const Expr& o = *inner->obj;
    const Ident* oid = o.get_if<Ident>();
    const bool is_process = oid && oid->sym.str() == "process";
    const MetaPropExpr* meta = o.get_if<MetaPropExpr>();
    if (!is_process && !(meta && meta->kind == MetaPropName::ImportMeta)) return;
    // Both env.NAME and env["NAME"] give a name; any other computed key leaves the read as it is.
    std::optional<Atom> name;
    if (const Ident* p = m->prop.get_if<Ident>()) {
      name = p->sym;
    } else if (const ComputedPropName* c = m->prop.get_if<ComputedPropName>()) {
      const Lit* l = c->expr->get_if<Lit>();
      if (l && l->is<Str>()) name = l->as<Str>().value;
    }
    if (!name) return;
    auto it = envs->find(*name);
    // A name missing from the map becomes null, with the span of the read it replaces.
    if (it != envs->end()) e = Expr(it->second);
    else e = Expr(Lit(Null{m->span}));
    return;
  }
  if (const Ident* id = e.get_if<Ident>()) {
    auto it = globals->find(id->sym);
    if (it == globals->end()) return;
    const Atom name = id->sym;
    if (expanding_.contains(name)) return;  // a value naming itself stays a plain name
    // With A set to B and B set to A, leaving A expands B, which meets A again while it is in the
    // set; that inner A stays, so the result is A.
    expanding_.insert(name);
    Expr value = expand(it->second);
    // Removed again so that the next use of the name elsewhere is expanded too.
    expanding_.erase(name);
    e = std::move(value);
  }
}

// A shorthand property holds a bare Ident, not an Expr, so leave_expr does not meet it. With DEBUG
// set to true, { DEBUG } becomes { DEBUG: true }.
void GlobalInliner::leave_prop(Prop& p) {
  Ident* id = p.get_if<Ident>();
  if (!id || bindings->contains(to_key(*id))) return;
  auto it = globals->find(id->sym);
  if (it == globals->end() || expanding_.contains(id->sym)) return;
  const Atom name = id->sym;
  expanding_.insert(name);
  Expr value = expand(it->second);
  expanding_.erase(name);
  // The identifier lives on as the key, so the object keeps its property name whatever the value
  // becomes.
  Ident key = *id;
  p = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(std::move(value))});
}

}  // namespace zek::opt
