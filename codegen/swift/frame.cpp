// The frame of the Swift emitter: entries, module items, source comments, names, decorators
// and access words (the list printer is in codegen/swift/emitter_list.h).
#include <cstdint>
#include <utility>

#include "ast/node_pool.h"
#include "ast/span.h"
#include "codegen/js/quote.h"
#include "codegen/line_breaking_comments.h"
#include "codegen/swift/emitter.h"
#include "codegen/swift/text.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

// Swift goes on with an expression over a line break before a binary operator (which the
// printer writes with a blank on either side) and before `.`, and after a binary operator, an
// opening bracket or a comma (a `!` may be the source's non-null mark, after which it does
// not); a line that starts with the `(` of a call or the `[` of a subscript is a statement of
// its own, while a blank or a comment before them keeps the call. (The `?` or `!` after an
// optional takes no blank, and so no comment, before it: a comment there keeps its old form.)
bool line_break_continues(char before, std::string_view after) {
  if (before != '\0' && std::string_view("+-*/%<>=&|^~?:,([{").find(before) != std::string_view::npos) return true;
  return after.empty() || (after[0] != '(' && after[0] != '[');
}

}  // namespace

SwiftEmitter::SwiftEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments,
                           const SourceFileMap* source_map, EmitterConfig config)
    : PrinterFrame(std::move(writer), comments, source_map,
                   {.minify = config.minify, .block_comments_nest = true, .line_break_continues = line_break_continues}),
      config_(config) {}

void SwiftEmitter::refuse(std::string_view what, SourcePos pos) const {
  stop(EmitError{placed(std::string(what), pos)});
}

// Every entry prints inside a run (nested in the module's, when printed from
// emit_module_body).
EmitResult SwiftEmitter::emit_module_item(const ModuleItem& item) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    module_item(item);
  });
}

EmitResult SwiftEmitter::emit_stmt(const Stmt& s) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    emit_stmt_in(s);
  });
}

EmitResult SwiftEmitter::emit_leading_comments(SourcePos pos, bool is_end) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    leading_comments(pos, is_end);
  });
}

EmitResult SwiftEmitter::emit_trailing_comments(SourcePos pos, bool space_before) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    trailing_comments(pos, space_before);
  });
}

EmitResult SwiftEmitter::emit_module_body(const Module& module) { return print_module_body(module, nullptr); }

EmitResult SwiftEmitter::emit_spent_module_body(Module& module) { return print_module_body(module, &module); }

EmitResult SwiftEmitter::print_module_body(const Module& module, Module* spent) {
  return caught([&] {
    BasicTextWriter::Run run(*writer_);
    // Swift text runs longer than its source (templates become multi-line strings).
    writer_->reserve_for(module.span, 12);
    if (module.body.empty()) mark(module.span.lo);
    if (module.package) {
      keyword("package");
      space();
      w_.write_text(module.package->str());
      line();
    }
    // A plain loop: a module of many thousand statements costs no stack.
    if (!spent) {
      for (const auto& item : module.body) {
        at_top_level = true;
        module_item(item);
      }
    } else {
      for (ModuleItem& item : spent->body) {
        at_top_level = true;
        module_item(item);
        { const ModuleItem printed = std::move(item); }
        ast::give_back_spare_chunks(SIZE_MAX);
      }
    }
    trailing_comments(module.span.hi, true);
    if (!config_.omit_last_semi) w_.commit_pending_semi();
  });
}

void SwiftEmitter::module_item(const ModuleItem& item) {
  if (const auto* s = item.get_if<Stmt>()) {
    if (!comments_) [[likely]] return emit_listed_stmt(*s);
    const SourceSpan sp = span_of(*s);
    leading_comments(sp.lo, false);
    emit_listed_stmt(*s);
    return trailing_comments(sp.hi, true);
  }
  const auto& d = item.as<ModuleDecl>();
  const SourceSpan sp = span_of(d);
  leading_comments(sp.lo, false);
  emit_module_decl(d);
  trailing_comments(sp.hi, true);
  if (!config_.minify) line();
}



bool SwiftEmitter::has_leading_comment(const Expr& start) const {
  return comments_ && has_line_breaking_comment(*comments_, start);
}


// ---- names

SwiftEmitter::IdentForm SwiftEmitter::ident_form_of(const Atom& sym) {
  IdentForm form;
  std::string_view name = sym.str();
  // Overloads made by the passes carry "__overload__N"; Swift overloads by signature.
  if (size_t cut = name.find("__overload__"); cut != std::string_view::npos) name = name.substr(0, cut);
  form.length = static_cast<uint32_t>(name.size());
  form.any_equatable = name == "AnyEquatable";
  if (name.find(std::string_view("\\\0", 2)) != std::string_view::npos) form.rewrite = true;
  if (config_.ascii_only) {
    for (unsigned char b : name) form.rewrite |= b >= 0x80;
  }
  return form;
}

void SwiftEmitter::fill_form_slot(FormSlot& slot, const Atom& sym) {
  slot.form = ident_form_of(sym);
  slot.atom = sym;
  slot.word = sym.word();
  // Read from the slot's own atom: a short name's text lives in the atom's word.
  slot.text = slot.atom.str().data();
  slot.plain = !slot.form.rewrite && !slot.form.any_equatable;
  slot.whole_word = slot.plain && slot.atom.kind() == Atom::Kind::Inline && slot.form.length == sym.inline_size();
  slot.reserved = is_swift_reserved_member_name(slot.atom.str(), nullptr);
  slot.keyword_name = slot.reserved && is_swift_keyword_binding_name(slot.atom.str());
  slot.undefined_name = slot.atom.str() == "undefined";
  slot.special_name = slot.keyword_name || slot.undefined_name;
}

const SwiftEmitter::FormSlot& SwiftEmitter::other_form_slot(size_t at, const Atom& sym) {
  FormSlot& other = form_cache_[at ^ 1];
  if (other.word == sym.word()) return other;
  // A new name takes the second slot while it is free, else the first.
  FormSlot& slot = form_cache_[at].word != 0 && other.word == 0 ? other : form_cache_[at];
  fill_form_slot(slot, sym);
  return slot;
}

bool SwiftEmitter::is_reserved_member_name(const Ident& name, const TsTypeAnn* type_ann) {
  return form_slot(name.sym).reserved && is_swift_reserved_member_name(name.sym.str(), type_ann);
}

bool SwiftEmitter::is_reserved_word(const Ident& name) {
  return form_slot(name.sym).reserved && is_swift_reserved_word(name.sym.str());
}

// Most names are written as they stand within a line, with no comment before them: a short one
// (held in the atom's word) is one store and a point, a longer one a short copy and a point.
void SwiftEmitter::emit_ident(const Ident& id) {
  if (!comments_) [[likely]] {
    const FormSlot& slot = form_slot(id.sym);
    if (slot.whole_word) {
      if (w_.write_word_at(id.span.lo, id.sym.inline_bytes(), slot.form.length)) [[likely]] return;
    } else if (slot.plain && w_.write_text_at(id.span.lo, std::string_view(slot.text, slot.form.length))) {
      return;
    }
  }
  return emit_ident_any(id);
}

void SwiftEmitter::emit_name(const Ident& id) {
  if (!form_slot(id.sym).special_name) [[likely]] return emit_ident(id);
  return emit_special_name(id);
}

void SwiftEmitter::emit_special_name(const Ident& id) {
  leading_comments(id.span.lo, false);
  if (form_slot(id.sym).undefined_name) return w_.write_keyword("nil", id.span);
  punct("`");
  emit_ident(id);
  punct("`");
}

void SwiftEmitter::emit_ident_any(const Ident& id) {
  leading_comments(id.span.lo, false);
  const FormSlot& slot = form_slot(id.sym);
  const std::string_view text(slot.text, slot.form.length);
  if (slot.plain) {
    if (w_.write_text_at(id.span.lo, text)) return;
    mark(id.span.lo);
    return w_.write_raw(text);
  }
  mark(id.span.lo);
  if (slot.form.any_equatable) return punct("any Equatable");
  std::string buf;
  std::string_view out = drop_nul_after_backslash(text, buf);
  if (config_.ascii_only) return w_.write_raw(swift_ascii_ident(out, config_.target));
  return w_.write_raw(out);
}

void SwiftEmitter::emit_private_name(const PrivateName& n) {
  leading_comments(n.span.lo, false);
  mark(n.span.lo);
  punct("#");
  emit_ident(n.id);
  mark(n.span.hi);
}

// ---- decorators and access words

void SwiftEmitter::emit_decorator(const Decorator& d) {
  if (utils::is_compiler_marker_expr(d)) return;
  leading_comments(d.span.lo, false);
  mark(d.span.lo);
  punct("@");
  const auto* call = d.expr->get_if<CallExpr>();
  const bool object_arg = call && !call->args.empty() && call->args[0].expr->is<ObjectLit>();
  if (object_arg) in_decorator_object_arg = true;
  // An attribute's name is Swift's own, not a binding: never in backquotes.
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  const auto* head = callee ? (*callee)->get_if<Ident>() : d.expr->get_if<Ident>();
  if (head && form_slot(head->sym).keyword_name) [[unlikely]] {
    emit_ident(*head);
    if (call) {
      punct("(");
      emit_call_args(call->span, call->args, lf::CallArguments);
      punct(")");
    }
  } else {
    emit_expr(*d.expr);
  }
  if (object_arg) in_decorator_object_arg = false;
  line();
  mark(d.span.hi);
}

void SwiftEmitter::emit_decorators(SourceSpan parent, const List<Decorator>& list) {
  return emit_list(parent, list.data(), list.size(), true, lf::Decorators,
                   [&](const Decorator& d) { return emit_decorator(d); },
                   [](const Decorator& d) { return d.span; });
}

void SwiftEmitter::emit_accessibility(const std::optional<AccessModifier>& a) {
  if (!a) return emit_plugin_public();
  keyword(swift_access_level(*a));
  return space();
}

}  // namespace zek::codegen::swift
