#pragma once
// Structural equality is operator== on every node (spans included). The second equality
// ignores source positions; inside with_contexts_ignored it also ignores the hygiene
// contexts of identifiers.
#include <utility>

#include "ast/nodes.h"

namespace zek::ast {

#define ZEK_STRUCT(Name, ...) bool equals_ignoring_spans(const Name& a, const Name& b);
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) bool equals_ignoring_spans(const Name& a, const Name& b);
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

template <typename T>
bool equals_ignoring_spans(const Box<T>& a, const Box<T>& b) {
  return equals_ignoring_spans(*a, *b);
}

// True while the current thread is inside with_contexts_ignored.
bool contexts_ignored();

class ContextsIgnoredScope {
 public:
  ContextsIgnoredScope();
  ~ContextsIgnoredScope();
  ContextsIgnoredScope(const ContextsIgnoredScope&) = delete;
  ContextsIgnoredScope& operator=(const ContextsIgnoredScope&) = delete;
 private:
  bool saved_;
};

template <typename F>
decltype(auto) with_contexts_ignored(F&& op) {
  ContextsIgnoredScope scope;
  return std::forward<F>(op)();
}

}  // namespace zek::ast
