#pragma once
// Structural equality is operator== on every node (spans included). The second equality
// ignores source positions; inside with_contexts_ignored it also ignores the hygiene
// contexts of identifiers.
#include <utility>

#include "ast/nodes.h"

namespace zek::ast {

// Every node and enum of the description (instantiated for each in ast/equality.cpp).
template <typename T>
  requires is_node_v<T>
bool equals_ignoring_spans(const T& a, const T& b);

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
