/*
 * Picks an unused text for each name and marks its span's context with the pass's own mark.
 */
#include "transforms/toolkit/fresh_names.h"

#include <fmt/format.h>

namespace zek::toolkit {

FreshNames::FreshNames(HygieneMark parent) : mark_(HygieneMark::fresh(parent)) {}

ast::Ident FreshNames::make(std::string_view base, SourceSpan span) {
  std::string text(base);
  // With `t` and `t1` already issued, asking for `t` tries `t`, `t1`, then takes `t2`.
  for (unsigned n = 1; issued_.contains(text) || (!avoided_.empty() && avoided_.contains(Atom(text))); ++n)
    text = fmt::format("{}{}", base, n);
  issued_.insert(text);
  return ast::Ident{span.with_ctxt(span.ctxt.apply_mark(mark_)), Atom(text), false};
}

}  // namespace zek::toolkit
