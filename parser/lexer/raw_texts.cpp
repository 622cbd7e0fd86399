#include "parser/lexer/raw_texts.h"

namespace zek::parser {

SharedText RawTextInterner::intern(std::string_view text) {
  auto it = set_.find(text);
  if (it != set_.end()) return *it;
  SharedText t(text);
  set_.insert(t);
  return t;
}

SharedText RawTextInterner::intern_owned(std::string&& text) {
  SharedText t = intern(std::string_view(text));
  std::string().swap(text);
  return t;
}

}  // namespace zek::parser
