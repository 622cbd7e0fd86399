#pragma once
// The syntax-tree JSON that `parse` resolves with: the module written node by node, compactly,
// straight into one growing text. The writer is generated from the node description; only
// the irregular tags, keys and shapes are listed by hand (tree_json.cpp).
#include <memory>
#include <string>

#include "ast/nodes.h"
#include "parser/entries.h"

namespace zek::binding {

// Appends the JSON object of `module` to `out`. Cannot fail on a tree of any depth: the
// writer keeps its pending work on the heap, not on the stack.
void serialize_module(const ast::Module& module, std::string& out);

// The same JSON, written while the module is parsed: the parser hands each top-level item over
// as soon as it is finished, and the item is written and freed at once, node by node, while its
// nodes are still in the cache (and the next item is built in the memory it leaves), instead of
// a walk over the whole tree afterwards. The module's own fields are put around the items at
// the end; the text comes out as serialize_module would have written it. Owns the text it
// writes into.
class ModuleJsonStream final : public parser::ModuleItemSink {
 public:
  // `end_guess`: where the module's span will most likely end (the end of the source). The
  // module's head, which holds the span, is written first with that end and put right when
  // the parse is over; a wrong guess that changes its length costs a move of the text.
  ModuleJsonStream(std::string text, SourcePos end_guess);
  ~ModuleJsonStream() override;

  void begin(SourcePos start) override;
  void take(ast::ModuleItem&& item) override;
  // The whole JSON text, given the module the parse returned (its body empty).
  std::string finish(const ast::Module& module);
  // The text as it stands, for reuse after a failed parse.
  std::string release();
  // After finish(): whether the text is all ASCII, as counted while it was written (every
  // byte of outside text, names and strings, passes the count; the rest is fixed ASCII).
  bool ascii() const { return ascii_; }

 private:
  struct Items;
  std::string text_;
  SourcePos end_guess_;
  size_t head_bytes_ = 0;   // the bytes of the head written by begin()
  bool any_item_ = false;
  bool ascii_ = false;
  std::unique_ptr<Items> items_;  // the writer of the items, while a parse attempt runs
};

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
