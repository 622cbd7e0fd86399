/*
 * Replaces each regular-expression literal with a constructor call, working on expressions as the
 * walk leaves them.
 */
#include "transforms/common/regexp_literals.h"

#include <string>

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// "P" with backslashes doubled first, then quotes escaped (a quote's new backslash stays single).
std::string quoted_pattern(std::string_view p) {
  // The pattern \d" comes out as "\\d\"": each character is read once from the input, so a
  // backslash added for a quote is not doubled again.
  std::string out;
  out.reserve(p.size() + 2);
  out += '"';
  for (char c : p) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  out += '"';
  return out;
}

}  // namespace

void RegExpLiteralLowering::leave_expr(Expr& e) {
  const auto* lit = e.get_if<Lit>();
  const auto* re = lit ? lit->get_if<Regex>() : nullptr;
  if (!re) return;
  const std::string_view pattern = re->exp.str();
  // Carries the pattern's own text as well as its quoted spelling; the flags get no spelling of
  // their own.
  Str first{SourceSpan(), Atom(pattern), SharedText(quoted_pattern(pattern))};
  Str second{SourceSpan(), Atom(re->flags.str()), std::nullopt};
  List<ExprOrSpread> args;
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Lit(std::move(first))))});
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Lit(std::move(second))))});
  // re points into e, so the span has to be copied out before e is overwritten.
  const SourceSpan span = re->span;
  e = Expr(NewExpr{span, tk::ident_expr({.span = SourceSpan(), .name = Atom(kRegExpClass)}), std::move(args), std::nullopt});
}

void lower_regexp_literals(List<ModuleItem>& items) {
  RegExpLiteralLowering pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
