#pragma once
// The syntax-tree JSON that `parse` resolves with: the module written node by node, compactly,
// straight into one growing text. The writer is generated from the node description; only
// the irregular tags, keys and shapes are listed by hand (tree_json.cpp).
#include <string>

#include "ast/nodes.h"

namespace zek::binding {

// Appends the JSON object of `module` to `out`. Cannot fail on a tree of any depth: the
// writer keeps its pending work on the heap, not on the stack.
void serialize_module(const ast::Module& module, std::string& out);
// The same JSON, for a module that is not needed afterwards: each node is freed as soon as it
// is written, while it is still in the cache, instead of in a walk of its own over the whole
// tree afterwards. The module is consumed (left empty or partly dropped, to be destroyed).
void serialize_and_drop_module(ast::Module&& module, std::string& out);

// The same writer for any one node of the description (used by tests and tools that look at
// a part of a tree). A node enum writes the object of its live variant.
#define ZEK_EACH_NODE(Name) void serialize_node(const ast::Name& node, std::string& out);
#include "ast/each_node.inc"

// Value forms shared by the node writer.
// A number literal's value: the shortest text that reads back as the same double; plain
// notation with at least one digit after the point for magnitudes in [1e-5, 1e16), exponent
// notation ("1e21", "1.5e-7") otherwise; null when not finite.
void append_number_value(std::string& out, double value);
// A BigInt literal's value: [sign, [u32 digits, least significant first]].
void append_bigint_value(std::string& out, const BigIntValue& value);

}  // namespace zek::binding
