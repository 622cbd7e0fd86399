#include "driver/targets/kotlin/kotlin_emit.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <absl/container/flat_hash_set.h>

#include <fmt/format.h>

#include "ast/node_pool.h"
#include "ast/span.h"
#include "transforms/common/bound_names.h"
#include "utils/decl_ids.h"

namespace zek::driver {

using records::CodeOutput;
using records::TaskResult;
using codegen::EmitResult;

namespace {

// The top-level bindings of the module named like the run blocks' values (`runBlock1`...): a
// run block takes the next number that none of them holds.
absl::flat_hash_set<Atom> run_block_names_taken(const ast::List<ast::ModuleItem>& body) {
  absl::flat_hash_set<Atom> out;
  auto note = [&](const ast::Ident& id) {
    if (id.sym.str().starts_with("runBlock")) out.insert(id.sym);
  };
  for (const auto& item : body)
    if (const ast::Decl* d = utils::item_decl(item))
      for (const ast::Ident& id : utils::decl_value_idents(*d)) note(id);
  return out;
}

// Whether anything of the module binds the name `undefined`: a parameter, a variable, a
// declaration or an import so named keeps its name where it is read.
bool binds_undefined(const ast::Module& m) {
  const transforms::BoundNames bound = transforms::collect_bound_names(m.body);
  const Atom name("undefined");
  return bound.others.contains(name) || bound.functions.contains(name) || bound.classes.contains(name) ||
         bound.enums.contains(name) || bound.shorthand_pattern_keys.contains(name) || bound.namespaces.contains(name);
}

// A module that lets go of its items as they are printed gives back the chunks they empty once
// this many gather.
constexpr size_t kGiveBackPrintedChunksFrom = size_t{1} << 20;

// `one_file`: the module is one source file's, whose span tells the tree's size (a bundle's
// holds every module of its graph under the span of the entry's). With `spent` (the module
// itself, of no more use once printed), each item goes once written: the chunks of its nodes
// make way for the text and the map's points as they grow, rather than standing beside them to
// the end. What the printer reads of the whole module is then read before the first item goes.
EmitResult emit_items(codegen::kotlin::KotlinEmitter& e, const ast::Module& m, bool one_file, ast::Module* spent) {
  std::optional<absl::flat_hash_set<Atom>> taken;
  if (spent) {
    const bool bound = binds_undefined(m);
    e.set_undefined_bound([bound] { return bound; });
    const bool runs = std::any_of(m.body.begin(), m.body.end(), [](const ast::ModuleItem& item) {
      const auto* s = item.get_if<ast::Stmt>();
      return s && (s->is<ast::BlockStmt>() || s->is<ast::LabeledStmt>());
    });
    if (runs) taken = run_block_names_taken(m.body);
  } else {
    e.set_undefined_bound([&m] { return binds_undefined(m); });
  }
  const auto done = [spent](size_t i) {
    if (!spent) return;
    spent->body[i] = ast::ModuleItem();
    // The chunks the items emptied go back as they gather, not at the end of the print.
    if (ast::node_pool_spare_bytes() >= kGiveBackPrintedChunksFrom) ast::give_back_spare_chunks(SIZE_MAX);
  };
  codegen::BasicTextWriter& basic = e.writer();
  // Kotlin text runs about half as long again as its source (blocks indented by four, literals
  // written as calls): room for twice the source up front spares the regrowth, whose copy would
  // hold the old block and the new one at once at the end of the print. Room never written is
  // never touched.
  basic.reserve_for(m.span, 16);
  if (one_file) e.fit_read_ahead(m.span);
  // A bundle's module holds the names of every module of its graph.
  e.fit_form_cache(one_file ? m.span.hi.value - std::min(m.span.lo.value, m.span.hi.value) : SIZE_MAX);
  // The whole module prints inside one run, which the emitter's own steps join: the texts
  // written here go through the run's writer, and no item takes and gives back the room.
  codegen::BasicTextWriter::Run run(basic);
  codegen::RunWriter w(basic);
  ZEK_EMIT(e.emit_leading_comments(m.span.lo, false));
  if (m.body.empty() && m.span.lo.value != 0) ZEK_EMIT(w.add_source_pos(m.span.lo));
  if (m.package) {
    ZEK_EMIT(w.write_text(kKotlinSuppressHeader));
    ZEK_EMIT(w.write_line());
    ZEK_EMIT(w.write_keyword("package"));
    ZEK_EMIT(w.write_space());
    ZEK_EMIT(w.write_text(m.package->str()));
    ZEK_EMIT(w.write_line());
  }
  // Blocks and labeled statements share one counter: runBlock1, runBlock2, ... in source order.
  uint32_t run_blocks = 0;
  for (size_t i = 0; i < m.body.size(); ++i) {
    const ast::ModuleItem& item = m.body[i];
    const auto* s = item.get_if<ast::Stmt>();
    bool block = s && s->is<ast::BlockStmt>();
    bool labeled = s && s->is<ast::LabeledStmt>();
    if (!block && !labeled) {
      ZEK_EMIT(e.emit_module_item(item));
      done(i);
      continue;
    }
    SourceSpan sp = ast::span_of(*s);
    ZEK_EMIT(e.emit_leading_comments(sp.lo, false));
    if (!taken) taken = run_block_names_taken(m.body);
    do ++run_blocks;
    while (!taken->empty() && taken->contains(Atom(fmt::format("runBlock{}", run_blocks))));
    if (block) {
      if (sp.lo.value != 0) ZEK_EMIT(w.add_source_pos(sp.lo));
      ZEK_EMIT(w.write_text(fmt::format("val runBlock{} = run ", run_blocks)));
    } else {
      ZEK_EMIT(w.write_text(fmt::format("val runBlock{} = ", run_blocks)));
    }
    ZEK_EMIT(e.emit_stmt(*s));
    ZEK_EMIT(e.emit_trailing_comments(sp.hi, true));
    done(i);
  }
  ZEK_EMIT(e.emit_trailing_comments(m.span.hi, true));
  ZEK_EMIT(w.commit_pending_semi());
  if (m.span.hi.value != 0) ZEK_EMIT(w.add_source_pos(m.span.hi));
  return {};
}

}  // namespace

TaskResult<CodeOutput> emit_kotlin_module(HygieneGlobals& hygiene, const KotlinEmitRequest& r) {
  EmitRequest request{.module = r.module,
                      .files = r.files,
                      .comments = r.comments,
                      .file_name = r.file_name,
                      .root = r.root,
                      .inline_sources_content = r.inline_sources_content,
                      .want_map = r.want_map,
                      .names = r.names,
                      .bundle_map = r.bundle_map,
                      .spent = r.spent,
                      .drop_as_printed = r.drop_as_printed,
                      .source_bytes = r.source_bytes};
  return emit_kotlin_module(hygiene, request, r.printer);
}

TaskResult<CodeOutput> emit_kotlin_module(HygieneGlobals& hygiene, const EmitRequest& r,
                                          const codegen::kotlin::EmitterConfig& printer) {
  // Every bundle's request asks for a bundle's map.
  return emit_module_text<codegen::kotlin::KotlinEmitter>(
      hygiene, r, codegen::WriterDialect::Kotlin, printer,
      [one_file = !r.bundle_map, spent = r.drop_as_printed && r.spent == r.module ? r.spent : nullptr](
          codegen::kotlin::KotlinEmitter& e, const ast::Module& m) {
        return emit_items(e, m, one_file, spent);
      });
}

}  // namespace zek::driver
