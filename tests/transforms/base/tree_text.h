#pragma once
// A compact source-like text of the trees the fixer tests use, until the JavaScript printer
// is available to them: parentheses appear exactly where the tree holds Paren nodes, so the
// text shows what the fixer added and removed. Node kinds the tests do not use print as "?".
#include <string>

#include "ast/nodes.h"

namespace zek::base_test {

using namespace zek::ast;

std::string text_of(const Expr& e);
std::string text_of(const Stmt& s);
std::string text_of(const Module& m);

}  // namespace zek::base_test
