#pragma once
// The syntax-tree JSON that `parse` resolves with: the module written node by node, compactly,
// straight into one growing text. The writer is generated from the node description; only
// the irregular tags, keys and shapes are listed by hand (tree_json.cpp).
#include <cstdint>
#include <memory>
#include <string>

#include "ast/nodes.h"
#include "parser/entries.h"
#include "records/result_text.h"

namespace zek::records {

// Appends the JSON object of `module` to `out`. Cannot fail on a tree of any depth: the
// writer keeps its pending work on the heap, not on the stack.
void serialize_module(const ast::Module& module, std::string& out);

// The same JSON, written while the module is parsed: the parser hands each top-level item over
// as soon as it is finished, and the item is written and freed at once, node by node, while its
// nodes are still in the cache (and the next item is built in the memory it leaves), instead of
// a walk over the whole tree afterwards. The module's own fields are put around the items at
// the end; the text comes out as serialize_module would have written it. Owns the text it
// writes into.
//
// A stream made for the engine (`for_engine`) hands its text over in the form a JavaScript
// string keeps it in, made item by item while each item's text is still in the cache rather
// than in a pass over the whole text afterwards: ASCII while every character is, then Latin-1
// (converted in place) while every character has a one-byte form, and UTF-16 from the first
// one that has none (the text so far is widened once, and from then on each item is written
// in UTF-8 into the same small stretch of the text and widened from there, with the whole lines
// of the UTF-16 text written past the caches: it is handed over, not read here again). A large
// item is put in the form in parts of about kPartBytes, cut between the elements of a list: a
// module that is one large item (a bundle's wrapper function) would otherwise be written whole
// in UTF-8 first, into as many fresh memory pages, and converted once it is out of the cache.
class ModuleJsonStream final : public parser::ModuleItemSink {
 public:
  using Form = TextForm;

  // `end_guess`: where the module's span will most likely end (the end of the source). The
  // module's head, which holds the span, is written first with that end and put right when
  // the parse is over; a wrong guess that changes its length costs a move of the text.
  ModuleJsonStream(std::string text, SourcePos end_guess, bool for_engine = false);
  ~ModuleJsonStream() override;

  void begin(SourcePos start) override;
  void take(ast::ModuleItem&& item) override;
  // The whole JSON text, given the module the parse returned (its body empty). For a stream
  // that is not for the engine.
  std::string finish(const ast::Module& module);
  // The same text in the engine's form, for a stream for the engine. A UTF-16 text comes from
  // the result pool (take_wide_buffer), and the UTF-8 text it was written through goes back.
  EngineText finish_for_engine(const ast::Module& module);
  // The text as it stands, for reuse after a failed parse (a UTF-16 text goes to the pool).
  std::string release();
  // After finish(): whether the text is all ASCII, as counted while it was written (every
  // byte of outside text, names and strings, passes the count; the rest is fixed ASCII).
  bool ascii() const { return ascii_; }

 private:
  struct Items;
  static constexpr size_t kPartBytes = size_t{256} << 10;
  // Puts the item written from `from` (a byte offset into the text) in the stream's form.
  void convert_item(size_t from);
  // The same for the part of an item written from `part_from_`, and the start of the next.
  void convert_part();
  void start_part();
  // From Latin-1 to UTF-16: the text up to `latin1_end` is widened into `wide_`.
  void widen_text(size_t latin1_end);
  // Brings in the pages of the text being written (the UTF-16 one once there is one) ahead of
  // the write, when its block is too large for the result pool: fresh from the system.
  void ready_ahead(size_t upcoming = 0);
  // The block of `text_` or of `wide_` whose first `ready_bytes_` are brought in.
  const void* ready_block_ = nullptr;
  size_t ready_bytes_ = 0;
  std::string text_;
  SourcePos end_guess_;
  size_t head_bytes_ = 0;   // the bytes of the head written by begin()
  size_t part_from_ = 0;    // where the part of the item being written starts (for the engine)
  bool any_item_ = false;
  bool ascii_ = false;
  bool for_engine_ = false;
  Form form_ = Form::kAscii;     // the form of the text so far (for the engine)
  std::u16string wide_;          // the text so far, once its form is UTF-16
  std::unique_ptr<Items> items_;  // the writer of the items, while a parse attempt runs
};

// The same writer for any one node of the description (used by tests and tools that look at
// a part of a tree), instantiated for each in tree_json.cpp. A node enum writes the object of
// its live variant.
template <typename T>
  requires ast::is_node_v<T>
void serialize_node(const T& node, std::string& out);

// Value forms shared by the node writer.
// A number literal's value: the shortest text that reads back as the same double; plain
// notation with at least one digit after the point for magnitudes in [1e-5, 1e16), exponent
// notation ("1e21", "1.5e-7") otherwise; null when not finite.
void append_number_value(std::string& out, double value);
// A BigInt literal's value: [sign, [u32 digits, least significant first]].
void append_bigint_value(std::string& out, const BigIntValue& value);

}  // namespace zek::records
