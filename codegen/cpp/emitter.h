#pragma once
// CppEmitter: prints a module, after the C++ passes, as C++ text through the shared text
// writer, recording source-map points and the source comments as it goes. It stands on the
// printers' shared frame (codegen/printer_frame.h) and keeps only what the C++ text writes
// its own way.
//
// The text keeps much of the source's own syntax: imports of headers become "#include" lines,
// member access is written "->", array and object literals become braced lists, `new` loses
// its keyword, arrow functions become lambdas capturing by value, `null` is "nullptr", and
// types are written as C++ names (`string` is "std::string", a class-typed annotation a
// pointer, an enum's a value). The passes make the rest of the tree valid C++ before it gets
// here.
//
// The emitter walks the tree read-only. Its printing steps return nothing: a print stops only
// on input it cannot print (too deep for the thread's stack, or a form the C++ text cannot
// hold), and such a stop unwinds to the entry that began the print, which returns it as its
// error; error_span() then tells where in the source the print stopped (empty for a print
// that ran out of stack). Left-nested chains of operators, member accesses and calls are
// printed with loops, so the depth of the call stack follows the nesting of the source, not
// the length of a chain.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "codegen/list_format.h"
#include "codegen/printer_frame.h"
#include "codegen/text_writer.h"

namespace zek::codegen::cpp {

struct EmitterConfig {
  // The output language level: a do-while statement ends with ";" only at levels 0 and 1, and
  // the number and string writers keep older forms below levels 2 and 8.
  uint8_t target = 9;
  // Identifiers, strings and template text are written with non-ASCII characters escaped.
  bool ascii_only = false;
  // Optional blanks and line breaks are left out; numbers take their shortest text.
  bool minify = false;
  // The module print skips the final commit of a held-back semicolon.
  bool omit_last_semi = false;
};

class CppEmitter final : public PrinterFrame {
 public:
  // `comments` and `files` may be null (no comments printed; no trailing commas read from the
  // source); both outlive the emitter.
  CppEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments, const SourceFileMap* files,
             EmitterConfig config = {});

  const EmitterConfig& config() const { return config_; }
  // Where the print that last failed stopped: the source range of the node it could not print
  // (empty when the thread's stack ran short, or for a node made by a pass).
  SourceSpan error_span() const { return error_span_; }

  // ---- entries: each prints inside a run of the writer and returns the error that stopped it
  // The whole module, as the C++ road prints it: the comments at the module's start; for a
  // module without items, a point at its start (when it has one); every item through
  // emit_module_item; the comments at its end (a blank before each); and, unless
  // omit_last_semi, the writer's pending semicolon (the basic writer keeps none).
  EmitResult emit_module(const ast::Module& module);
  // One item: a statement with the comments before and after it (every statement but a block
  // ends its own line), or a module declaration with its comments and a line break.
  EmitResult emit_module_item(const ast::ModuleItem& item);
  // A statement printed from outside the emitter.
  EmitResult emit_stmt(const ast::Stmt& s);
  // The comments before or after a position, printed from outside the emitter: those attached
  // to the position (to the one before it when `at_end`), and after it each with a blank
  // before it when `blank_before`.
  EmitResult emit_leading_comments(SourcePos pos, bool at_end);
  EmitResult emit_trailing_comments(SourcePos pos, bool blank_before);

 private:
  // Runs an entry's print inside a run of the writer, recording where it stopped.
  template <typename Print>
  EmitResult caught(Print&& print);

  // ---- writing steps of the C++ text (the frame has the plain ones)
  using PrinterFrame::keyword;
  using PrinterFrame::punct;
  // Texts with their source span go to the run writer's own spanned write.
  [[gnu::always_inline]] void keyword(std::string_view t, SourceSpan span) { (void)out_.write_keyword(t, span); }
  [[gnu::always_inline]] void punct(std::string_view t, SourceSpan span) { (void)out_.write_punct(t, span); }
  // A keyword and the blank after it.
  [[gnu::always_inline]] void keyword_blank(std::string_view t) {
    keyword(t);
    space();
  }
  [[gnu::always_inline]] void text(std::string_view t) { (void)out_.write_text(t); }
  [[gnu::always_inline]] void literal(std::string_view t, SourceSpan span) { (void)out_.write_literal(t, span); }
  [[gnu::always_inline]] void opt_line() {
    if (!config_.minify) line();
  }
  [[gnu::always_inline]] void semi() { (void)out_.write_semi(); }
  // The position one before `p`, when `p` is not 0.
  [[gnu::always_inline]] void record_before(SourcePos p) {
    if (p.value != 0) mark(SourcePos(p.value - 1));
  }
  // The basic writer keeps no pending semicolon.
  [[gnu::always_inline]] void flush_pending_semi() {}
  [[gnu::always_inline]] void indent_more() { w_.increase_indent(); }
  [[gnu::always_inline]] void indent_less() { w_.decrease_indent(); }

  // ---- hooks: the printers of the parts of the shared forms
  void print_ident(const ast::Ident& id) final { emit_ident(id); }
  void print_expr(const ast::Expr& e) final { emit_expr(e); }
  void print_stmt(const ast::Stmt& s) final { emit_stmt_in(s); }
  void print_for_init(const ast::ForInit& i) final { emit_for_init(i); }
  void print_ts_type(const ast::TsType& t) final { emit_ts_type(t); }
  void print_lit(const ast::Lit& lit) final { emit_lit(lit); }
  void print_spread(const ast::SpreadElement& s) final { emit_spread_element(s); }
  void print_jsx_attrs(const ast::JSXOpeningElement& o) final;
  void print_jsx_children(SourceSpan parent, const ast::List<ast::JSXChild>& children) final;

  // ---- lists
  // The list writer, laid out by the bits of codegen/list_format.h. `items` null is an absent
  // list; `print(item)` writes one item and `end(item)` gives the position its trailing
  // comments are attached to. A list writes brackets of its own only when all four bracket
  // bits are set, which no list does: every caller writes its own brackets around the list.
  template <typename Range, typename Print, typename End>
  void emit_list(SourceSpan range, const Range* items, uint32_t format, Print&& print, End&& end);
  // True when the list writes nothing at all.
  static bool list_open(bool present, size_t count, uint32_t format);
  // What goes before an item after the first; `comments_after` tells whether the item may
  // take trailing comments from the list.
  void list_separator(SourceSpan range, uint32_t format, bool& comments_after);
  void list_finish(SourceSpan range, uint32_t format);
  void emit_trailing_comma(SourceSpan range, uint32_t format);

  // ---- module declarations
  void module_item(const ast::ModuleItem& item);
  void emit_module_decl(const ast::ModuleDecl& d);
  void emit_import(const ast::ImportDecl& d);
  void emit_export_decl(const ast::ExportDecl& d);
  void emit_named_export(const ast::NamedExport& d);
  void emit_export_default_decl(const ast::ExportDefaultDecl& d);
  void emit_export_default_expr(const ast::ExportDefaultExpr& d);
  void emit_export_all(const ast::ExportAll& d);
  void emit_ts_import_equals(const ast::TsImportEqualsDecl& d);
  void emit_ts_export_assignment(const ast::TsExportAssignment& d);
  void emit_ts_namespace_export(const ast::TsNamespaceExportDecl& d);
  void emit_export_specifiers(SourceSpan range, const std::vector<const ast::ExportNamedSpecifier*>& specs);
  void emit_export_namespace_specifier(const ast::ExportNamespaceSpecifier& s);
  void emit_module_export_name(const ast::IdentOrStr& n);
  // " from ", the source and its assertions, after an export's specifiers.
  void emit_module_source(const ast::Str& src, const ast::Opt<ast::Box<ast::ObjectLit>>& asserts);

  // ---- statements
  void emit_stmt_in(const ast::Stmt& s);
  void emit_block_stmt(const ast::BlockStmt& b);
  void emit_stmts(SourceSpan range, const ast::List<ast::Stmt>& stmts, uint32_t format);
  void emit_if_stmt(const ast::IfStmt& s);
  void emit_switch_cases(SourceSpan range, const ast::List<ast::SwitchCase>& cases);
  void emit_catch_clause(const ast::CatchClause& c);
  void emit_for_head(const ast::ForHead& h);
  void emit_for_init(const ast::ForInit& i);
  bool has_leading_comment(const ast::Expr& e) const;
  // `return` or `throw` and its argument.
  void emit_return_arg(const ast::Expr& arg);
  void emit_decorator(const ast::Decorator& d);

  // ---- declarations
  void emit_decl(const ast::Decl& d);
  void emit_var_decl(const ast::VarDecl& v);
  void emit_var_declarators(SourceSpan range, const ast::List<ast::VarDeclarator>& decls);
  void emit_fn_decl(const ast::FnDecl& f);
  void emit_params(SourceSpan range, const ast::List<ast::Param>& params);
  void emit_param(const ast::Param& p);
  void emit_decorators(SourceSpan range, const ast::List<ast::Decorator>& decorators);
  void emit_class_decl(const ast::ClassDecl& c, bool skip_decorators);
  void emit_ts_interface_decl(const ast::TsInterfaceDecl& d);
  void emit_ts_interface_body(const ast::TsInterfaceBody& b);
  void emit_ts_type_alias(const ast::TsTypeAliasDecl& d);
  void emit_ts_enum(const ast::TsEnumDecl& d);
  void emit_ts_enum_members(SourceSpan range, const ast::List<ast::TsEnumMember>& members);
  void emit_ts_module(const ast::TsModuleDecl& d);
  void emit_ts_module_body(const ast::TsNamespaceContent& body);
  // An entry of an implements or extends list: the expression and its type arguments.
  void emit_heritage_entry(const ast::TsExprWithTypeArgs& e);

  // ---- names and literals
  void emit_ident(const ast::Ident& id);
  void emit_ident_text(std::string_view name);
  void emit_str_lit(const ast::Str& s);
  void emit_big_int_lit(const ast::BigInt& b);
  // Writes the number; the result says that a "." must follow before a member name (asked
  // for with `detect_dot` only).
  bool emit_num_lit(const ast::Number& n, bool detect_dot);
  void emit_lit(const ast::Lit& lit);
  void emit_quasi(const ast::TplElement& e);

  // ---- expressions
  void emit_expr(const ast::Expr& e);
  [[gnu::noinline]] void emit_expr_reading_ahead(const ast::Expr& e);
  void emit_expr_here(const ast::Expr& e);
  // The kinds that are not printed as chains.
  void emit_expr_node(const ast::Expr& e);
  // A left-nested run of member accesses, calls, optional links and binary operators: the
  // openings from the outside in, the innermost operand, then each node's rest from the
  // inside out.
  void emit_chain(const ast::Expr& e);
  void emit_chain_open(const ast::Expr& e, bool inner_bin);
  void emit_chain_close(const ast::Expr& e, bool needs_dot);
  // The operand a chain node prints first through emit_expr; null for other kinds and for
  // operands printed in a form of their own.
  const ast::Expr* chain_operand(const ast::Expr& e) const;
  // The rest of a member access after its object: the arrow and the key.
  void emit_member_key(const ast::MemberExpr& m, bool needs_dot);
  void emit_bin_trailing(const ast::BinExpr& b);
  // A call of one of the shapes written as a cast or a scoped name; false when the call has
  // none of them (then nothing was written).
  bool emit_special_call(const ast::CallExpr& c);
  void emit_zekcpp_as(const ast::CallExpr& c);
  void emit_property_access(const ast::CallExpr& c);
  void emit_shared_data_cast(const ast::CallExpr& c, bool recycle);
  void emit_callee(const ast::CallTarget& c);
  void emit_new_expr(const ast::NewExpr& n, bool standalone);
  void emit_args(SourceSpan range, const ast::List<ast::ExprOrSpread>& args, uint32_t format);
  void emit_expr_or_spread(const ast::ExprOrSpread& a);
  void emit_array_elems(SourceSpan range, const ast::List<ast::Opt<ast::ExprOrSpread>>& elems);
  void emit_unary(const ast::UnaryExpr& u);
  void emit_assign_target(const ast::AssignLeft& t);
  // A pattern in a place that assigns (an assignment's target, a loop head without a
  // declaration).
  void emit_target_pat(const ast::Pat& p);
  void emit_arrow(const ast::ArrowExpr& a);
  void emit_arrow_params(SourceSpan range, const ast::List<ast::Pat>& params);
  void emit_tpl(const ast::Tpl& t);
  void emit_opt_chain(const ast::OptChainExpr& o);
  void emit_computed_prop_name(const ast::ComputedPropName& c, bool bare);
  void emit_private_name(const ast::PrivateName& n);

  // ---- classes and functions
  void emit_class_expr(const ast::ClassExpr& c);
  void emit_class_body(const ast::Class& c);
  void emit_class_member(const ast::ClassMember& m);
  void emit_constructor(const ast::Constructor& c);
  void emit_class_method(const ast::ClassMethod& m);
  void emit_private_method(const ast::PrivateMethod& m);
  void emit_method_modifiers(bool is_static, ast::MethodKind kind, const ast::Function& f);
  void emit_class_prop(const ast::ClassProp& p);
  void emit_private_prop(const ast::PrivateProp& p);
  void emit_auto_accessor(const ast::AutoAccessor& a);
  // The end of a property: its annotation, " = " and its value (a sequence in parentheses),
  // ";" and the property's end.
  void emit_prop_tail(const ast::Opt<ast::Box<ast::TsTypeAnn>>& type_ann, const ast::Opt<ast::Box<ast::Expr>>& value,
                      SourceSpan span);
  void emit_accessibility(const ast::Opt<ast::AccessModifier>& a);
  void emit_ctor_params(SourceSpan range, const ast::List<ast::CtorParam>& params);
  void emit_fn_expr(const ast::FnExpr& f);
  void emit_fn_sig_and_body(const ast::Function& f);
  void emit_index_signature(const ast::TsIndexSignature& s);
  void emit_accessor_key(const ast::ClassMemberKey& k);
  void emit_type_members(SourceSpan range, const ast::List<ast::TsInterfaceMember>& members);
  void emit_type_member(const ast::TsInterfaceMember& m);
  // A signature's key: the expression, in brackets when computed, then "?" when optional.
  void emit_signature_key(const ast::Expr& key, bool computed, bool optional);

  // ---- patterns, object literals, JSX
  void emit_pat(const ast::Pat& p);
  void emit_typed_binding(const ast::BindingIdent& b);
  void emit_array_pat(const ast::ArrayPat& p);
  void emit_rest_pat(const ast::RestPat& p);
  void emit_object_pat(const ast::ObjectPat& p);
  void emit_assign_pat(const ast::AssignPat& p);
  // ":", a blank and the annotation, when there is one.
  void emit_colon_annotation(const ast::Opt<ast::Box<ast::TsTypeAnn>>& ann);
  void emit_sig_params(SourceSpan range, const ast::List<ast::TsFnTypeParam>& params);
  void emit_sig_param(const ast::TsFnTypeParam& p);
  void emit_object_lit(const ast::ObjectLit& o);
  void emit_prop(const ast::Prop& p);
  // A property key; `bare`: a computed key without its brackets (an object literal's own keys).
  void emit_prop_key(const ast::PropKey& k, bool bare);
  void emit_spread_element(const ast::SpreadElement& s);

  // ---- types
  void emit_ts_type(const ast::TsType& t);
  void emit_ts_type_ann(const ast::TsTypeAnn& a);
  void emit_ts_type_args(const ast::TsTypeParamInstantiation& args);
  void emit_ts_type_param_decl(const ast::TsTypeParamDecl& d);
  void emit_ts_type_param_list(SourceSpan range, const ast::List<ast::TsTypeParam>& params);
  void emit_ts_type_param(const ast::TsTypeParam& p);
  void emit_ts_type_list(SourceSpan range, const ast::List<ast::Box<ast::TsType>>& types, uint32_t format);
  void emit_ts_entity_name(const ast::TsEntityName& n);
  void emit_ts_module_ref(const ast::TsModuleReference& r);
  void emit_ts_lit_type(const ast::TsLitKind& l);
  void emit_ts_tuple_elements(SourceSpan range, const ast::List<ast::TsTupleElement>& elems);
  void emit_ts_fn_type(const ast::TsFnType& t);
  void emit_ts_constructor_type(const ast::TsConstructorType& t);
  // The parameters and the result of a function or constructor type: "(", the parameters,
  // ") => " and the result's annotation.
  void emit_ts_fn_sig_tail(SourceSpan range, const ast::List<ast::TsFnTypeParam>& params, const ast::TsTypeAnn& result);
  void emit_ts_import_type(const ast::TsImportType& t);
  void emit_ts_type_query_expr(const ast::TsQueryTarget& t);
  void emit_ts_this_type_or_ident(const ast::TsPredicateSubject& s);
  void emit_ts_mapped_type(const ast::TsMappedType& m);

  // The nodes of the chains being printed, innermost last; one stack for the whole print.
  std::vector<const ast::Expr*> chain_nodes_;
  // The links of the else-if chains being printed whose tails are still to come.
  std::vector<const ast::IfStmt*> else_ifs_;
  // The enums the module declares at its top level: like the runtime's CSS enums, values, not
  // objects reached through a pointer.
  absl::flat_hash_set<Atom> module_enums_;
  // Whether an annotation of `t` names an enum (the type itself, without "*").
  bool names_enum(const ast::TsType& t) const;
  // The blocks and lambda bodies being printed around the current point: a lambda outside all
  // of them stands at namespace scope, where it has nothing to capture.
  int bodies_ = 0;
  struct InBody {
    int& depth;
    explicit InBody(int& d) : depth(d) { ++depth; }
    ~InBody() { --depth; }
    InBody(const InBody&) = delete;
    InBody& operator=(const InBody&) = delete;
  };

  // The writer's run writer, for the spanned writes whose source-map points the C++ text keeps.
  RunWriter out_;
  EmitterConfig config_;
  SourceSpan error_span_;
};

// ---- texts of names and literals (pure; exposed for the tests)

// The text with every backslash followed by U+0000 made a single backslash; the text itself
// when it holds no such pair (`buf` holds a changed copy).
std::string_view unescape_backslash_nul(std::string_view text, std::string& buf);
// The text unchanged when it is all ASCII; otherwise every character escaped as a string
// literal escapes it under ASCII-only output, without quotes.
std::string escape_ascii_ident(std::string_view text, uint8_t target);
// The C++ string literal of a value, double quotes included.
std::string quote_cpp_string(std::string_view value, bool ascii_only, uint8_t target);
// The shortest text of a number for minified output ("1e3", ".5", "0xffffffffffff").
std::string minify_number(double value);
// Raw template text rewritten, escape by escape, into text of the same characters for
// minified or ASCII-only output.
std::string convert_template_text(std::string_view raw, bool ascii_only);

}  // namespace zek::codegen::cpp
