/*
 * Hashes a module by its printed Kotlin text. The module is printed into a string, the string is
 * fed line by line without its indentation into a table-driven CRC-64, and the final value is
 * written in base 36. A printing error ends the run before anything is hashed.
 */
#include "bundler/hash.h"

#include <array>
#include <memory>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/text_writer.h"

namespace zek::bundler {

namespace {

constexpr uint64_t kPoly = 0x42F0E1EBA9EA3693ull;

// Entry i is the checksum of the single byte i, worked out bit by bit from the top. For i = 1 the
// set bit reaches position 63 after seven shifts, and the eighth shifts it out and leaves kPoly.
constexpr std::array<uint64_t, 256> kCrcTable = [] {
  std::array<uint64_t, 256> t{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t c = i << 56;
    for (int b = 0; b < 8; ++b) c = (c & (uint64_t(1) << 63)) ? (c << 1) ^ kPoly : c << 1;
    t[i] = c;
  }
  return t;
}();

// The header that silences the warnings generated Kotlin raises, as the Kotlin output has it.
constexpr std::string_view kSuppressHeader =
    "@file:Suppress(\"UNCHECKED_CAST\", \"USELESS_CAST\", \"INAPPLICABLE_JVM_NAME\", "
    "\"UNUSED_ANONYMOUS_PARAMETER\", \"SENSELESS_COMPARISON\", \"NAME_SHADOWING\", "
    "\"UNNECESSARY_NOT_NULL_ASSERTION\")";

codegen::EmitResult print(codegen::kotlin::KotlinEmitter& e, const ast::Module& m) {
  codegen::BasicTextWriter& w = e.writer();
  if (m.package) {
    ZEK_EMIT(w.write_punct(kSuppressHeader));
    ZEK_EMIT(w.write_line());
    ZEK_EMIT(w.write_punct("package"));
    ZEK_EMIT(w.write_space());
    ZEK_EMIT(w.write_text(m.package->str()));
    ZEK_EMIT(w.write_line());
  }
  // Top-level blocks and labeled statements become numbered values, one counter for both.
  uint32_t run_blocks = 0;
  for (const ast::ModuleItem& item : m.body) {
    const auto* s = item.get_if<ast::Stmt>();
    const bool block = s && s->is<ast::BlockStmt>();
    if (!s || (!block && !s->is<ast::LabeledStmt>())) {
      ZEK_EMIT(e.emit_module_item(item));
      continue;
    }
    // A block followed by a labeled statement prints as `val runBlock1 = run` and `val runBlock2
    // =`, each followed by its statement.
    ++run_blocks;
    ZEK_EMIT(w.write_text("val runBlock" + std::to_string(run_blocks) + (block ? " = run " : " = ")));
    ZEK_EMIT(e.emit_stmt(*s));
  }
  ZEK_EMIT(w.commit_pending_semi());
  return {};
}

// The printed text as the checksum reads it: indentation is layout, not content, so the
// spaces that begin a line are left out.
void digest_without_indentation(Crc64& crc, std::string_view text) {
  // `run_from` marks the first byte not yet fed. `a\n  b\n` is fed as `a\n` and `b\n`; a line of
  // spaces still feeds its line break, and spaces after the first other character count.
  bool line_start = true;
  size_t run_from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (line_start) {
      if (text[i] == ' ') {
        run_from = i + 1;
        continue;
      }
      line_start = false;
    }
    if (text[i] == '\n') {
      crc.update(text.substr(run_from, i + 1 - run_from));
      run_from = i + 1;
      line_start = true;
    }
  }
  // A last line without a line break is fed here; if it held only spaces, nothing is left.
  if (run_from < text.size()) crc.update(text.substr(run_from));
}

}  // namespace

// The state carries over between calls, so feeding a text in pieces gives the same value as
// feeding it whole.
void Crc64::update(std::string_view bytes) {
  uint64_t c = value_;
  for (unsigned char b : bytes) c = kCrcTable[((c >> 56) ^ b) & 0xff] ^ (c << 8);
  value_ = c;
}

std::string to_base36(uint64_t value) {
  // The loop below runs no round for zero and would return an empty string. For 36 it puts `0`
  // first, then `1` before it, giving `10`.
  if (value == 0) return "0";
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (; value; value /= 36) out.insert(out.begin(), kDigits[value % 36]);
  return out;
}

std::expected<std::string, ErrorChain> compute_module_hash(const SourceFileMap& files, const ast::Module& module) {
  std::string text;
  codegen::kotlin::EmitterConfig config;
  config.target = 9;
  codegen::kotlin::KotlinEmitter emitter(
      std::make_unique<codegen::BasicTextWriter>(text, nullptr, codegen::WriterDialect::Kotlin), nullptr, &files,
      config);
  if (auto r = print(emitter, module); !r)
    return std::unexpected(ErrorChain::message(r.error().message).context(std::string(kHashErrorContext)));
  Crc64 crc;
  digest_without_indentation(crc, text);
  return to_base36(crc.value());
}

}  // namespace zek::bundler
