/*
 * Reads an options key as text and records a refusal when it has none, so the caller must handle
 * the empty result itself.
 */
#include "transforms/components/refusals.h"

#include "transforms/common/type_queries.h"

namespace zek::components {

std::optional<std::string> key_text_or_refuse(const ast::PropKey& key, SourceSpan span, Refusals& refusals) {
  auto text = transforms::prop_name_to_string(key);
  if (!text) refusals.add(kKeyWithoutText, span);
  return text;
}

}  // namespace zek::components
