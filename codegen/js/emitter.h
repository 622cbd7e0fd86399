#pragma once
// The JavaScript/TypeScript printer. It walks a module after all passes and writes its text
// through a TextWriter, recording source-map points as it goes; the ArkTS printer is the same
// printer with a few hooks of its own (codegen/arkts/emitter.h).
//
// The printing steps cannot fail, so they return nothing: the one failure, a tree nested too
// deeply for the thread's stack, unwinds the whole print at once to emit_module, which returns
// it as the print's error. The printer adds no parentheses: the tree carries a ParenExpr
// wherever one is needed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "ast/list_format.h"
#include "ast/nodes.h"
#include "ast/span.h"
#include "codegen/emitter_config.h"
#include "codegen/read_ahead.h"
#include "codegen/stack_guard.h"
#include "codegen/text_writer.h"
#include "common/comments.h"
#include "common/source_files.h"

namespace zek::codegen {

// List format bits the tree's ListFormat leaves unnamed.
inline constexpr uint32_t kNoCommentsBetween = 1u << 17;
inline constexpr uint32_t kNoSpaceWhenEmpty = 1u << 18;

class JsEmitter {
 public:
  // The printer writes through the basic writer only, inside a run of it (a module's print),
  // so that its writes are a few inlined instructions on the writer's own cursor rather than
  // calls through the writer interface.
  JsEmitter(std::shared_ptr<const SourceFileMap> files, std::unique_ptr<BasicTextWriter> writer,
            std::shared_ptr<CommentStore> comments, EmitterConfig config);
  virtual ~JsEmitter() = default;

  RunWriter& writer() { return wr_; }
  const EmitterConfig& config() const { return cfg_; }
  // Fits the tree's read-ahead to the print of one source file's module, spanning `module`.
  void fit_read_ahead(SourceSpan module) { ahead_.fit(module); }

  // ---- frame and comments
  // Prints the module: the only step that returns the print's error.
  EmitResult emit_module(const ast::Module& m);
  void emit_module_item(const ast::ModuleItem& item);
  void emit_leading_comments(SourcePos p, bool at_end);
  void emit_trailing_comments(SourcePos p, bool space_before);

  // ---- identifiers and literals
  void emit_ident(const ast::Ident& id);
  void emit_lit(const ast::Lit& lit);
  void emit_str_lit(const ast::Str& s);
  // Prints the number; the flag says that a following "." would be read as its fraction.
  bool emit_num_lit(const ast::Number& n, bool need_dot);
  void emit_bigint_lit(const ast::BigInt& n);
  void emit_tpl_element(const ast::TplElement& e);

  // ---- expressions
  void emit_expr(const ast::Expr& e);
  void emit_callee(const ast::CallTarget& c);
  void emit_expr_or_spreads(SourceSpan owner, const ast::List<ast::ExprOrSpread>& args,
                            ast::ListFormat format);
  void emit_new_expr(const ast::NewExpr& n, bool may_drop_empty);
  void emit_fn_expr(const ast::FnExpr& f);
  void emit_assign_left(const ast::AssignLeft& l);
  void emit_bin_expr_trailing(const ast::BinExpr& b);
  void emit_computed_prop_name(const ast::ComputedPropName& c);
  void emit_private_name(const ast::PrivateName& p);
  void emit_spread_element(const ast::SpreadElement& s);
  void emit_array_elements(SourceSpan owner, const ast::List<ast::Opt<ast::ExprOrSpread>>& elems,
                           ast::ListFormat format);
  void emit_arrow_params(SourceSpan owner, const ast::List<ast::Pat>& params);
  void emit_arrow_body(const ast::ArrowBody& body);
  void emit_raw_tpl(const ast::Tpl& t);
  void emit_jsx_member_expr(const ast::JSXMemberExpr& m);

  // ---- statements
  void emit_stmt(const ast::Stmt& s);
  void emit_block_stmt(const ast::BlockStmt& b);
  void emit_if_stmt(const ast::IfStmt& s);
  void emit_catch_clause(const ast::CatchClause& c);
  void emit_switch_cases(SourceSpan owner, const ast::List<ast::SwitchCase>& cases);
  void emit_stmt_list(SourceSpan owner, const ast::List<ast::Stmt>& stmts, ast::ListFormat format);
  void emit_for_init(const ast::ForInit& init);
  void emit_for_head(const ast::ForHead& head);
  bool needs_paren_for_comment(const ast::Expr& e) const;

  // ---- declarations and module declarations
  void emit_decl(const ast::Decl& d);
  void emit_fn_decl(const ast::FnDecl& f);
  void emit_var_decl(const ast::VarDecl& v);
  void emit_initializer(const ast::Expr& value);
  void emit_var_declarator(const ast::VarDeclarator& d);
  void emit_ts_type_alias_decl(const ast::TsTypeAliasDecl& d);
  void emit_ts_enum_decl(const ast::TsEnumDecl& d);
  void emit_ts_enum_member(const ast::TsEnumMember& m);
  void emit_ts_module_decl(const ast::TsModuleDecl& d);
  void emit_import_decl(const ast::ImportDecl& d);
  void emit_import_named_specifier(const ast::ImportNamedSpecifier& s);
  void emit_export_decl(const ast::ExportDecl& d);
  void emit_export_default_decl(const ast::ExportDefaultDecl& d);
  void emit_export_default_expr(const ast::ExportDefaultExpr& d);
  void emit_named_export(const ast::NamedExport& d);
  void emit_export_specifier(const ast::ExportSpec& s);
  void emit_namespace_export_specifier(const ast::ExportNamespaceSpecifier& s);
  void emit_module_export_name(const ast::IdentOrStr& n);
  void emit_module_source(const ast::Str& src, const ast::ObjectLit* asserts);
  void emit_export_all(const ast::ExportAll& d);
  void emit_ts_export_assignment(const ast::TsExportAssignment& d);

  // ---- classes and functions
  void emit_class_expr(const ast::ClassExpr& c);
  void emit_class_decl(const ast::ClassDecl& c, bool skip_decorators);
  void emit_class_tail(const ast::Class& c);
  void emit_class_member(const ast::ClassMember& m);
  virtual void emit_decorator(const ast::Decorator& d);
  void emit_decorator_list(SourceSpan owner, const ast::List<ast::Decorator>& decorators);
  void emit_function_tail(const ast::Function& f);
  void emit_param_list(SourceSpan owner, const ast::List<ast::Param>& params);
  virtual void emit_param(const ast::Param& p);
  void emit_ctor_param_list(SourceSpan owner, const ast::List<ast::CtorParam>& params);
  void emit_accessibility(const std::optional<ast::AccessModifier>& a);
  void emit_auto_accessor_key(const ast::ClassMemberKey& k);
  void emit_ts_type_param_list(SourceSpan owner, const ast::List<ast::TsTypeParam>& params);
  void emit_ts_fn_type_param_list(SourceSpan owner, const ast::List<ast::TsFnTypeParam>& params);
  void emit_ts_fn_sig_tail(SourceSpan owner, const ast::List<ast::TsFnTypeParam>& params,
                           const ast::TsTypeAnn& result);

  // ---- patterns, object literals, property names
  void emit_pat(const ast::Pat& p);
  void emit_rest_pat(const ast::RestPat& p);
  void emit_array_pat(const ast::ArrayPat& p);
  void emit_assign_pat(const ast::AssignPat& p);
  void emit_object_pat(const ast::ObjectPat& p);
  void emit_object_lit(const ast::ObjectLit& o);
  void emit_prop_name(const ast::PropKey& k);

  // ---- TypeScript types
  void emit_ts_type(const ast::TsType& t);
  void emit_ts_type_ann(const ast::TsTypeAnn& a) {
    comments_at(a.span.lo);
    return emit_ts_type(*a.type_ann);
  }
  void emit_ts_lit(const ast::TsLitKind& l);
  void emit_ts_type_param(const ast::TsTypeParam& p);
  void emit_ts_type_param_decl(const ast::TsTypeParamDecl& d);
  void emit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation& i);
  void emit_ts_types(SourceSpan owner, const ast::List<ast::Box<ast::TsType>>* types, ast::ListFormat format);
  void emit_ts_tuple_elements(SourceSpan owner, const ast::List<ast::TsTupleElement>& elems);
  void emit_ts_fn_type(const ast::TsFnType& t);
  void emit_ts_constructor_type(const ast::TsConstructorType& t);
  void emit_ts_entity_name(const ast::TsEntityName& n);
  void emit_ts_qualified_name(const ast::TsQualifiedName& n);
  void emit_ts_query_target(const ast::TsQueryTarget& t);
  void emit_ts_import_type(const ast::TsImportType& t);
  void emit_ts_predicate_subject(const ast::TsPredicateSubject& s);
  void emit_ts_interface_members(SourceSpan owner, const ast::List<ast::TsInterfaceMember>& members);
  void emit_ts_interface_member(const ast::TsInterfaceMember& m);
  void emit_ts_index_signature(const ast::TsIndexSignature& s);

  // ---- interfaces, namespace bodies, import-equals
  void emit_ts_interface_decl(const ast::TsInterfaceDecl& d);
  void emit_ts_interface_body(const ast::TsInterfaceBody& b);
  void emit_ts_heritage_list(SourceSpan owner, const ast::List<ast::TsExprWithTypeArgs>& list,
                             ast::ListFormat format);
  void emit_ts_namespace_content(const ast::TsNamespaceContent& c);
  void emit_ts_import_equals_decl(const ast::TsImportEqualsDecl& d);
  void emit_ts_module_reference(const ast::TsModuleReference& r);
  void emit_ts_namespace_export_decl(const ast::TsNamespaceExportDecl& d);

  // ---- JSX
  void emit_jsx_element(const ast::JSXElement& e);
  void emit_jsx_opening_element(const ast::JSXOpeningElement& e);
  void emit_jsx_children(SourceSpan owner, const ast::List<ast::JSXChild>& children);
  void emit_jsx_element_name(const ast::JSXTagName& n);

  // ---- list steps, shared by every list of the printer
  // The steps are inline so that a list whose format is known where it is printed tests only
  // the bits it has. True when the list prints nothing at all.
  [[gnu::always_inline]] bool emit_list_open(bool present, size_t count, ast::ListFormat format) const {
    if (!present) return format.has(ast::ListFormat::SkipIfAbsent) || format.has(ast::ListFormat::SkipIfAbsentOrEmpty);
    return count == 0 && format.has(ast::ListFormat::SkipIfAbsentOrEmpty);
  }
  [[gnu::always_inline]] void emit_list_separator(ast::ListFormat format, bool& comments_after_item);
  [[gnu::always_inline]] void emit_list_end(SourceSpan parent, ast::ListFormat format);
  // The whole list: `print(item)` prints one item, `end(item)` gives where it ends.
  template <typename Range, typename Print, typename End>
  void emit_list(SourceSpan parent, const Range* items, ast::ListFormat format, Print&& print, End&& end);

 protected:
  // ---- the hooks where the ArkTS printer differs
  // The part of a name that is printed; asked only for a name of plain_name_limit_ bytes or more.
  virtual std::string_view ident_text(std::string_view name) const { return name; }
  // Names shorter than this are written as they stand: neither cut (the ArkTS printer cuts
  // only longer ones) nor escaped to ASCII (0 when the printer escapes every name).
  size_t plain_name_limit_ = SIZE_MAX;
  // Whether `sym` is a short name held in its atom's word, written from there as it stands
  // (it needs no JSON escape either, so it holds no backslash).
  [[gnu::always_inline]] bool plain_word(const Atom& sym) const {
    return sym.kind() == Atom::Kind::Inline && sym.inline_size() < plain_name_limit_ && sym.json_plain();
  }
  // The keywords of declaration kinds and of keyword types, as tables by discriminant (an
  // inline lookup where they are printed); the ArkTS printer has tables of its own.
  const std::string_view* var_kind_texts_ = ast::kVarDeclKindTexts;
  const std::string_view* keyword_type_texts_ = ast::kTsKeywordTexts;
  std::string_view var_kind_keyword(ast::VarDeclKind kind) const { return var_kind_texts_[static_cast<uint8_t>(kind)]; }
  std::string_view keyword_type_text(ast::TsKeywordKind kind) const {
    return keyword_type_texts_[static_cast<uint8_t>(kind)];
  }
  virtual bool prints_call_type_args() const { return false; }
  virtual bool space_after_finally() const { return false; }
  virtual bool prints_definite_mark() const { return false; }
  // Whether a catch clause's parameter keeps its type (`any` or `unknown`, the only ones a
  // catch may write).
  virtual bool prints_catch_param_type() const { return true; }
  // Whether abstract classes and members keep the word "abstract".
  virtual bool prints_abstract() const { return false; }
  // Whether an arrow function's generator flag is written as "*" (no arrow can be one).
  virtual bool prints_arrow_star() const { return true; }
  // The format of a heritage list, given the caller's.
  virtual ast::ListFormat heritage_format(ast::ListFormat requested) const { return requested; }

  // The printer recurses with the tree; a print that nearly uses up the thread's stack stops
  // with an error instead of overflowing it: too_deep unwinds to emit_module, which turns it
  // into the print's error. The steps between hold nothing that the unwinding leaves broken.
  StackGuard stack_guard_;
  bool stack_exhausted() const { return stack_guard_.exhausted(); }
  // Naming the place of node `n`, where the print ran short of stack.
  template <typename N>
  [[noreturn, gnu::cold, gnu::noinline]] static void too_deep_at(const N& n) {
    too_deep_at_pos(ast::span_of(n).lo);
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void too_deep_at_pos(SourcePos pos);

  // ---- small writing steps
  [[gnu::always_inline]] void kw(std::string_view t) { wr_.write_keyword(t); }
  [[gnu::always_inline]] void punct(std::string_view t) { wr_.write_punct(t); }
  // Operators are written as they are spelled in JavaScript.
  [[gnu::always_inline]] void op(std::string_view t) { wr_.write_punct(t); }
  [[gnu::always_inline]] void space() { wr_.write_space(); }
  [[gnu::always_inline]] void opt_space() {
    if (!cfg_.minify) wr_.write_space();
  }
  // Marks and words with optional spaces among them, in one write: every space of `text` is
  // one that minified output leaves out.
  [[gnu::always_inline]] void opt_spaced(std::string_view text) {
    if (cfg_.minify) [[unlikely]] return write_without_spaces(text);
    wr_.write_punct(text);
  }
  [[gnu::noinline]] void write_without_spaces(std::string_view text);
  [[gnu::always_inline]] void semi() { wr_.write_semi(); }
  [[gnu::always_inline]] void line() { wr_.write_line(); }
  [[gnu::always_inline]] void opt_line() {
    if (!cfg_.minify) wr_.write_line();
  }
  [[gnu::always_inline]] void record(SourcePos p) { wr_.add_point(p); }
  [[gnu::always_inline]] void commit() { wr_.commit_pending_semi(); }
  void comments_at(SourcePos p) {
    if (comments_ && p.value != 0) emit_leading_comments(p, false);
  }
  void trailing_at(SourcePos p, bool space_before) {
    if (comments_) emit_trailing_comments(p, space_before);
  }
  // The same for a node, whose span is worked out only when there are comments to print.
  template <typename Node>
  void comments_before(const Node& n) {
    if (comments_) comments_at(ast::span_of(n).lo);
  }
  template <typename Node>
  void trailing_after(const Node& n) {
    if (comments_) emit_trailing_comments(ast::span_of(n).hi, true);
  }
  void emit_comment(const Comment& c);
  // The comments held from `from` up to `to` (not at it), each with a blank before it: those
  // the lexer gave to a token that no node starts at (`f(a) /* c */ + b` holds the comment at
  // the operator, `(g(a) /* c */)` at the closing parenthesis), which no node's print takes.
  void comments_held_between(SourcePos from, SourcePos to) {
    if (comments_ && from.value != 0 && to.value > from.value && !to.is_reserved()) [[unlikely]]
      emit_comments_held_between(from, to);
  }
  void emit_comments_held_between(SourcePos from, SourcePos to);
  // Whether comments_held_between(from, to) has a comment to print: the blank a form writes
  // before what follows is then left to the comments, which end in a blank or a line break.
  bool holds_comments_between(SourcePos from, SourcePos to) const {
    return comments_ && from.value != 0 && to.value > from.value && !to.is_reserved() &&
           comments_->next_held_from(from) < to.value;
  }
  // A store holding no comments is let go, at the start of a print and when the print takes
  // its last comment: every comment step is then skipped, as without a store. The printer only
  // takes comments, so a store it has emptied stays empty for this module.
  void drop_comments_if_empty() {
    if (comments_ && comments_->empty()) comments_.reset();
  }
  [[gnu::noinline]] void emit_ident_text(std::string_view name);
  // emit_ident's step for a name held outside the atom's word, and its general step.
  [[gnu::noinline]] void emit_spelled_ident(const ast::Ident& id);
  [[gnu::noinline]] void emit_ident_any(const ast::Ident& id);
  // The comma a comma list may end with, for the formats that keep or always write one.
  [[gnu::noinline]] void emit_trailing_comma(SourceSpan parent, ast::ListFormat format);
  // Whether a block has no comment to print before its closing brace.
  bool no_comments_before_close(SourceSpan span) const;
  void emit_type_args(const ast::TsTypeParamInstantiation& args);
  void emit_ts_tpl_lit_type(const ast::TsTplLitType& t);
  void emit_var_decl_stmt_tail(const ast::VarDecl& v);
  void emit_prop(const ast::Prop& p);
  void emit_accessor_head(std::string_view word, SourceSpan span, const ast::PropKey& key);
  void emit_getter_prop(const ast::GetterProp& g);
  void emit_setter_prop(const ast::SetterProp& s);
  void emit_object_pat_item(const ast::ObjectPatItem& item);
  void emit_jsx_attr(const ast::JSXAttrItem& a);
  void emit_jsx_child(const ast::JSXChild& c);
  void emit_class_prop_value(const ast::Expr& value);
  void emit_expr_any(const ast::Expr& e);
  // emit_expr's own steps: with the read-ahead's request first, and without.
  [[gnu::noinline]] void emit_expr_reading_ahead(const ast::Expr& e);
  [[gnu::always_inline]] void emit_expr_here(const ast::Expr& e);
  [[gnu::noinline]] void emit_ident_and_comments(const ast::Ident& id);
  [[gnu::noinline]] void emit_chain(const ast::Expr& e, const ast::Expr& operand);
  [[gnu::noinline]] void emit_long_chain(const ast::Expr& e);
  void emit_name_member(const ast::MemberExpr& m);
  void emit_expr_node(const ast::Expr& e);
  void emit_whole_chain_node(const ast::Expr& e);
  [[gnu::always_inline]] void emit_chain_open(const ast::Expr& e, bool inner_bin);
  [[gnu::noinline]] void emit_other_chain_open(const ast::Expr& e);
  void emit_chain_close(const ast::Expr& e, bool needs_dot);
  void close_chain_node(const ast::Expr& e);
  [[gnu::noinline]] void emit_member_dots(SourcePos lo, bool needs_dot);
  void emit_arrow(const ast::ArrowExpr& a);
  void emit_arrow_head(const ast::ArrowExpr& a);
  void emit_tpl(const ast::Tpl& t);
  void emit_unary(const ast::UnaryExpr& u);
  void emit_stmt_body(const ast::Stmt& s);
  [[gnu::noinline]] void emit_other_stmt(const ast::Stmt& s);
  [[gnu::noinline]] void emit_expr_stmt(const ast::Stmt& s);
  [[gnu::noinline]] void emit_decl_stmt(const ast::Stmt& s);
  [[gnu::noinline]] void emit_other_ts_type(const ast::TsType& t);
  [[gnu::noinline]] void emit_ts_type_any(const ast::TsType& t);
  [[gnu::noinline]] void emit_lit_any(const ast::Lit& lit);
  [[gnu::noinline]] void emit_str_lit_any(const ast::Str& s);
  // The item steps of a statement list, as small function objects (the list nests with blocks).
  struct StmtItem {
    JsEmitter* e;
    void operator()(const ast::Stmt& s) const { return e->emit_stmt(s); }
  };
  struct StmtEnd {
    SourcePos operator()(const ast::Stmt& s) const;
  };
  void emit_return_like(std::string_view word, const ast::Expr& arg);

  // Asks for the tree's memory ahead of the walk (told at each expression).
  ReadAhead ahead_;

  // The left-nested chains being printed (a.b.c(), a + b + c), innermost last; one stack for
  // the whole print, so that printing a chain allocates nothing.
  std::vector<const ast::Expr*> chain_nodes_;
  std::unique_ptr<BasicTextWriter> owned_writer_;
  RunWriter wr_;
  std::shared_ptr<const SourceFileMap> files_;
  std::shared_ptr<CommentStore> comments_;
  EmitterConfig cfg_;
};

template <typename Range, typename Print, typename End>
void JsEmitter::emit_list(SourceSpan parent, const Range* items, ast::ListFormat format, Print&& print,
                          End&& end) {
  using LF = ast::ListFormat;
  size_t count = items ? items->size() : 0;
  if (emit_list_open(items != nullptr, count, format)) return;
  if (count == 0) {
    if (format.has(LF::SeparateLines)) {
      opt_line();
    } else if (format.has(LF::SpaceInsideBrackets) && !format.has(kNoSpaceWhenEmpty)) {
      opt_space();
    }
    return;
  }
  const bool no_comments = format.has(kNoCommentsBetween);
  bool comments_after_item = !no_comments;
  if (format.has(LF::SeparateLines) || format.has(LF::ItemLines)) {
    opt_line();
    comments_after_item = false;
  } else if (format.has(LF::SpaceInsideBrackets)) {
    opt_space();
  }
  if (format.has(LF::IndentItems) && !cfg_.minify) wr_.increase_indent();
  bool first = true;
  for (const auto& item : *items) {
    if (!first) emit_list_separator(format, comments_after_item);
    first = false;
    print(item);
    if (comments_after_item) {
      if (comments_) emit_trailing_comments(end(item), false);
    } else if (!no_comments) {
      comments_after_item = true;
    }
  }
  emit_list_end(parent, format);
}

inline void JsEmitter::emit_list_separator(ast::ListFormat format, bool& comments_after_item) {
  using LF = ast::ListFormat;
  if (format.has(LF::BarSeparated)) {
    opt_space();
    punct("|");
  } else if (format.has(LF::AmpersandSeparated)) {
    opt_space();
    punct("&");
  } else if (format.has(LF::CommaSeparated)) {
    if (format.has(LF::SpaceBetweenItems) && !format.has(LF::SeparateLines) && !format.has(LF::ItemLines) &&
        !cfg_.minify) {
      // The comma and its space in one write.
      return punct(", ");
    }
    punct(",");
  }
  if (format.has(LF::SeparateLines) || format.has(LF::ItemLines)) {
    opt_line();
    comments_after_item = false;
  } else if (format.has(LF::SpaceBetweenItems)) {
    opt_space();
  }
}

inline void JsEmitter::emit_list_end(SourceSpan parent, ast::ListFormat format) {
  using LF = ast::ListFormat;
  if (format.has(LF::CommaSeparated) && (format.has(LF::AlwaysTrailingComma) || format.has(LF::KeepTrailingComma))) {
    emit_trailing_comma(parent, format);
  }
  if (format.has(LF::IndentItems) && !cfg_.minify) wr_.decrease_indent();
  bool line_due =
      (format.has(LF::SeparateLines) && !format.has(LF::NoFinalLineBreak)) || format.has(LF::ItemLines);
  if (line_due) {
    opt_line();
  } else if (format.has(LF::SpaceInsideBrackets)) {
    opt_space();
  }
}

// Reserves room in the output and the point list for printing a module, from the length of
// its source.
void reserve_for_print(const ast::Module& m, std::string& out, std::vector<SourceMapEntry>* entries);

// The printer for one module, built by the drivers: a writer over `out` (and `entries` when a
// source map is wanted), the comments when they are to be printed, and the configuration.
std::expected<void, EmitError> print_js_module(const ast::Module& m, std::string& out,
                                               std::vector<SourceMapEntry>* entries,
                                               std::shared_ptr<const SourceFileMap> files,
                                               std::shared_ptr<CommentStore> comments,
                                               EmitterConfig config = {});

}  // namespace zek::codegen
