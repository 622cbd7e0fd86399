#pragma once
// SwiftEmitter: prints a module that the Swift passes have rewritten as Swift text through the
// shared text writer, recording source-map points (the writer turns them into lines and UTF-16
// columns) and printing the source comments as it goes.
//
// How the Swift road prints with it:
//
//   std::string text;
//   std::vector<SourceMapEntry> points;            // only when a source map is wanted
//   swift::EmitterConfig config;                   // target 9, minify and ascii_only off
//   config.is_plugin = ...; config.is_pure_swift = ...;
//   config.enable_swift_zek_array = ...; config.enable_swift_zek_map = ...;
//   swift::SwiftEmitter emitter(std::make_unique<BasicTextWriter>(text, want_map ? &points : nullptr),
//                               comment_store, &source_files, config);
//   auto r = emitter.emit_module_body(module);     // or the steps below one by one
//   if (!r) ... r.error().message ...               // "failed to emit module"
//
// emit_module_body is the whole print of a module: a point at the start of an empty module,
// the "package" line when the module carries a package name, every item with `at_top_level`
// set before it, and the comments after the last item. A caller that prints items of its own
// between them does the same with emit_module_item (setting `at_top_level` before each),
// emit_leading_comments and emit_trailing_comments.
//
// Inside, the printing steps return nothing: a print stops only on input it cannot print (an
// unsupported form, a mixed enum, nesting too deep for the thread's stack), and the stop
// unwinds to the entry that began the print, which returns it as its error, naming the
// construct and its place. Long left-nested operator chains, member and call chains, else-if
// chains and long lists are printed with loops, so the depth of the call stack follows the
// nesting of the source, not its length.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "codegen/emitter_config.h"
#include "codegen/list_format.h"
#include "codegen/printer_frame.h"
#include "codegen/printer_shared_forms.h"
#include "codegen/text_writer.h"
#include "common/comments.h"
#include "common/source_files.h"

namespace zek::codegen::swift {

// The printers' configuration and the four switches of the Swift options.
struct EmitterConfig : codegen::EmitterConfig {
  // isPlugin: a top-level declaration without an access word of its own is public.
  bool is_plugin = false;
  // isPureSwift: array types and literals use the runtime's ZEKArray; a boolean property
  // follows the general optional rule; call type arguments are printed.
  bool is_pure_swift = false;
  // enableSwiftZekArray: array types and literals use ZEKArray.
  bool enable_swift_zek_array = false;
  // enableSwiftZekMap: read by the passes, not by the printer.
  bool enable_swift_zek_map = false;
};

// Layout flags of a printed list: the shared bits (codegen/list_format.h) and this printer's
// mixes of them.
namespace lf {
using namespace codegen::list_format;

inline constexpr uint32_t TypeArguments = CommaDelimited | SpaceBetweenSiblings | AngleBrackets | OptionalIfAbsent |
                                          OptionalIfEmpty;
inline constexpr uint32_t CommaList = CommaDelimited | SpaceBetweenSiblings;
inline constexpr uint32_t CallArguments = CommaDelimited | SpaceBetweenSiblings | Parentheses;
inline constexpr uint32_t NewArguments = CallArguments | OptionalIfAbsent;
inline constexpr uint32_t MultiLineIndented = MultiLine | Indented;
inline constexpr uint32_t ArrayElements = PreserveLines | CommaDelimited | SpaceBetweenSiblings | Indented |
                                          SquareBrackets;
inline constexpr uint32_t CaseStatements = MultiLine | Indented | OptionalIfEmpty | NoTrailingNewline;
inline constexpr uint32_t ObjectProps = CommaDelimited | SpaceBetweenBraces | SpaceBetweenSiblings | Braces |
                                        CanSkipTrailingComma;
inline constexpr uint32_t ObjectPatProps = CommaDelimited | SpaceBetweenBraces | SpaceBetweenSiblings |
                                           CanSkipTrailingComma;
inline constexpr uint32_t NamedSpecifiers = CommaDelimited | AllowTrailingComma | SpaceBetweenBraces |
                                            SpaceBetweenSiblings;
inline constexpr uint32_t Decorators = MultiLine | OptionalIfAbsent | OptionalIfEmpty;
inline constexpr uint32_t JsxAttributes = SpaceBetweenSiblings | NoInterveningComments;
inline constexpr uint32_t JsxChildren = NoInterveningComments;
}  // namespace lf

class SwiftEmitter final : public PrinterFrame {
  // The forms it writes as the Kotlin printer does (codegen/printer_shared_forms.h) call its steps.
  friend struct codegen::SharedForms;

 public:
  // `comments` and `source_map` may be null (no comments printed; no trailing commas read from
  // the source; errors name no file); both outlive the emitter.
  SwiftEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments, const SourceFileMap* source_map,
               EmitterConfig config = {});

  const EmitterConfig& config() const { return config_; }

  // ---- entries: each prints inside a run of the writer and returns the error that stopped it
  // One module item. The caller sets `at_top_level` before each item.
  EmitResult emit_module_item(const ast::ModuleItem& item);
  // The whole module (see the top of this header).
  EmitResult emit_module_body(const ast::Module& module);
  // The same for a module its caller has no more use for: each item goes once printed, and the
  // node chunks it empties go back to the system, so that a large tree gives way to its text
  // and its points as they are written rather than being held whole beside them.
  EmitResult emit_spent_module_body(ast::Module& module);
  // A statement printed from outside the emitter.
  EmitResult emit_stmt(const ast::Stmt& s);
  // The comments before or after a position, printed from outside the emitter.
  EmitResult emit_leading_comments(SourcePos pos, bool is_end);
  EmitResult emit_trailing_comments(SourcePos pos, bool space_before);

  // ---- printing-context flags. `at_top_level` is the caller's: set before each module item,
  // it tells the declarations printed there (and the members of classes printed there) that
  // they stand at the top of the module. The printers set the others around what they print.
  bool at_top_level = false;
  bool in_decorator_object_arg = false;
  bool in_protocol = false;
  bool keep_argument_labels = false;
  bool in_export_default_fn = false;
  bool in_json_object_class = false;
  bool escaping_next_param = false;
  bool omit_param_types = false;
  bool in_setter_signature = false;
  bool in_initializer = false;
  // The parameters printed are a closure's.
  bool in_closure_params = false;
  bool in_if_consequent = false;
  // The block printed next is followed on its closing line by more of its statement (the
  // `catch` after `do { }`).
  bool block_continues = false;
  bool if_has_else = false;

 private:
  // emit_module_body, letting go of `spent`'s items (the module's own) as they are printed.
  EmitResult print_module_body(const ast::Module& module, ast::Module* spent);
  // ---- the frame's hooks (codegen/printer_frame.h)
  void print_ident(const ast::Ident& id) final;
  void print_expr(const ast::Expr& e) final;
  void print_stmt(const ast::Stmt& s) final;
  void print_for_init(const ast::ForInit& i) final;
  void print_ts_type(const ast::TsType& t) final;
  void print_lit(const ast::Lit& lit) final;
  void print_spread(const ast::SpreadElement& s) final;
  void print_jsx_attrs(const ast::JSXOpeningElement& o) final;
  void print_jsx_children(SourceSpan parent, const ast::List<ast::JSXChild>& children) final;

  // ---- frame (frame.cpp; the shared steps in codegen/printer_frame.h)
  void module_item(const ast::ModuleItem& item);
  // Whether a line comment, or a block comment spanning lines, stands before the expression
  // or the leftmost part it starts with.
  bool has_leading_comment(const ast::Expr& e) const;

  // The one list printer: every list of the printer is laid out here by its format, with a
  // per-kind element printer.
  template <typename T, typename Print, typename SpanOf>
  void emit_list(SourceSpan parent, const T* items, size_t count, bool present, uint32_t format, Print&& print,
                 SpanOf&& span_of);
  void emit_list_separator(uint32_t format);
  void emit_list_finish(SourceSpan parent, uint32_t format);

  void emit_ident(const ast::Ident& id);
  // A name that declares a binding or refers to one: in backquotes when Swift keeps the word
  // (is_swift_keyword_binding_name).
  void emit_name(const ast::Ident& id);
  // A name in backquotes, or `undefined` written `nil`.
  void emit_special_name(const ast::Ident& id);
  void emit_private_name(const ast::PrivateName& n);
  void emit_decorator(const ast::Decorator& d);
  void emit_decorators(SourceSpan parent, const ast::List<ast::Decorator>& list);
  void emit_accessibility(const std::optional<ast::AccessModifier>& a);
  // The access word for a declaration without one of its own: "public " in plugin mode at top
  // level.
  void emit_plugin_public() {
    if (!at_top_level || !config_.is_plugin) return;
    keyword("public");
    return space();
  }

  // ---- module items, imports and exports (modules.cpp)
  void emit_module_decl(const ast::ModuleDecl& d);
  void emit_import_decl(const ast::ImportDecl& d);
  void emit_export_decl(const ast::ExportDecl& d);
  void emit_named_export(const ast::NamedExport& d);
  void emit_export_default_decl(const ast::ExportDefaultDecl& d);
  void emit_export_default_expr(const ast::ExportDefaultExpr& d);
  void emit_export_all(const ast::ExportAll& d);
  void emit_ts_import_equals_decl(const ast::TsImportEqualsDecl& d);
  void emit_ts_export_assignment(const ast::TsExportAssignment& d);
  void emit_ts_namespace_export_decl(const ast::TsNamespaceExportDecl& d);
  void emit_pat_or_expr(const ast::AssignLeft& t);
  void emit_for_init(const ast::ForInit& i);

  // ---- types and protocols (types.cpp)
  void emit_ts_type(const ast::TsType& t);
  void emit_ts_type_any(const ast::TsType& t);
  void emit_ts_type_ann(const ast::TsTypeAnn& ann) {
    leading_comments(ann.span.lo, false);
    return emit_ts_type(*ann.type_ann);
  }
  void emit_ts_keyword_type(const ast::TsKeywordType& k);
  void emit_ts_keyword_type_text(const ast::TsKeywordType& k);
  void emit_ts_type_ref(const ast::TsTypeRef& r);
  void emit_ts_type_args(const ast::TsTypeParamInstantiation& args);
  void emit_ts_type_param_decl(const ast::TsTypeParamDecl& d);
  void emit_ts_type_param(const ast::TsTypeParam& p);
  void emit_ts_type_list(SourceSpan parent, const ast::List<ast::Box<ast::TsType>>& types, uint32_t format);
  void emit_ts_entity_name(const ast::TsEntityName& n);
  void emit_ts_fn_type(const ast::TsFnType& t);
  void emit_ts_constructor_type(const ast::TsConstructorType& t);
  void emit_ts_lit_type(const ast::TsLitType& t);
  void emit_ts_tpl_lit_type(const ast::TsTplLitType& t);
  void emit_ts_mapped_type(const ast::TsMappedType& t);
  void emit_ts_import_type(const ast::TsImportType& t);
  void emit_ts_protocol(const ast::TsInterfaceDecl& d);
  void emit_ts_heritage_list(SourceSpan parent, const ast::List<ast::TsExprWithTypeArgs>& list);
  void emit_ts_type_elements(SourceSpan parent, const ast::List<ast::TsInterfaceMember>& members);
  void emit_ts_type_element(const ast::TsInterfaceMember& m);
  void emit_ts_index_signature(const ast::TsIndexSignature& s);
  void emit_ts_namespace_body(const ast::TsNamespaceContent& body);
  void emit_ts_signature_key(const ast::Expr& key, bool computed);
  // A getter signature with its setter, if any, or a setter alone (a stop of the print), as one
  // protocol property; `comments_at` is where the comments of the later one of a pair stand.
  void emit_protocol_accessors(const ast::TsGetterSignature* g, const ast::TsSetterSignature* s,
                               SourcePos comments_at);
  // A protocol property's name: a reserved word in backticks, a literal key as its identifier.
  void emit_protocol_property_name(const ast::Expr& key, bool computed, const ast::TsTypeAnn* ann);

  // ---- classes and members (classes.cpp)
  void emit_class_decl(const ast::ClassDecl& d, bool exported);
  void emit_class_expr(const ast::ClassExpr& e);
  void emit_class_body(const ast::Class& c);
  void emit_class_members(SourceSpan parent, const ast::List<ast::ClassMember>& members);
  void emit_class_member(const ast::ClassMember& m);
  void emit_constructor(const ast::Constructor& c);
  void emit_class_method(const ast::ClassMethod& m);
  void emit_abstract_body();
  void emit_private_method(const ast::PrivateMethod& m);
  void emit_class_prop(const ast::ClassProp& p);
  // The access word of a property's setter narrower than the property, or a stop of the print
  // at a setter more visible than its getter.
  std::optional<std::string_view> setter_access_word(const ast::ClassProp& p) const;
  void emit_private_prop(const ast::PrivateProp& p);
  void emit_auto_accessor(const ast::AutoAccessor& a);
  // The decorator scan of a method or property: decorators printed as attributes at once, the
  // access word, "required" and the modifier words after them. Returns whether the method is
  // failable (only for `method_rules`).
  bool emit_member_decorators(const ast::List<ast::Decorator>& decorators, const std::optional<ast::AccessModifier>& a,
                              bool method_rules, bool is_init);
  void emit_params(SourceSpan parent, const ast::List<ast::Param>& params);
  void emit_param(const ast::Param& p);
  void emit_ctor_params(SourceSpan parent, const ast::List<ast::CtorParam>& params);
  void emit_prop_name(const ast::PropKey& k);
  void emit_super(const ast::Super& s);

  // ---- declarations (declarations.cpp)
  void emit_decl(const ast::Decl& d);
  void emit_fn_decl(const ast::FnDecl& f);
  void emit_var_decl(const ast::VarDecl& v);
  void emit_type_alias(const ast::TsTypeAliasDecl& d);
  void emit_enum(const ast::TsEnumDecl& d);
  // `computed`: for each member, the number a value Swift cannot take as written comes to.
  void emit_enum_members(SourceSpan parent, const ast::List<ast::TsEnumMember>& members,
                         const std::vector<std::optional<double>>& computed);
  void emit_ts_module(const ast::TsModuleDecl& d);

  // ---- functions and closures (functions.cpp)
  void emit_fn_expr(const ast::FnExpr& f);
  void emit_fn_signature(const ast::Function& f);
  void emit_arrow(const ast::ArrowExpr& a);
  // A closure's opening brace with its capture list; after the parameters, its effects,
  // result type and `in` (`gives_nothing`: its body returns no value), then the comments on the
  // line of the source body's "{" (`body`: its span, when it has a block); its closing brace.
  void emit_closure_open(const std::optional<std::string>& capture);
  void emit_closure_result(bool is_async, const std::optional<ast::Box<ast::TsTypeAnn>>& return_type,
                           bool gives_nothing, SourceSpan body = {});
  void emit_closure_close();
  // The statements of a closure's block: the guard line, then every statement but the
  // capture-list markers.
  void emit_closure_stmts(const ast::List<ast::Stmt>& stmts, const std::optional<std::string>& capture,
                          bool returns_nothing);
  void emit_guard_lets(const std::vector<std::string>* names);

  // ---- patterns (patterns.cpp)
  void emit_pat(const ast::Pat& p);
  void emit_binding_ident(const ast::BindingIdent& b);
  void emit_rest_pat(const ast::RestPat& r);
  void emit_array_pat(const ast::ArrayPat& p);
  void emit_assign_pat(const ast::AssignPat& a);
  void emit_object_pat(const ast::ObjectPat& p);
  void emit_fn_type_params(SourceSpan parent, const ast::List<ast::TsFnTypeParam>& params);
  void emit_fn_type_param(const ast::TsFnTypeParam& p);
  // Stops the print at an array or object pattern (also under a default value or a rest) bound
  // by a declaration, a loop head, a parameter or a catch clause, or assigned to: Swift has no
  // such binding or assignment.
  void refuse_destructuring(const ast::Pat& p) const;
  // The name a class member is declared under, or a stop of the print at a key that is no
  // name (classes.cpp).
  ast::Ident class_member_name(const ast::PropKey& k) const;
  // Stops the print at `at`, a member named `what` by a literal that is no identifier.
  [[noreturn]] void refuse_literal_member_name(std::string_view what, SourcePos at) const;
  // Inside a protocol, the name a signature's literal key gives its member (types.cpp); none for
  // a key that is an identifier or computed, or outside a protocol.
  std::optional<ast::Ident> protocol_member_name(const ast::Expr& key, bool computed) const;

  // ---- statements (statements.cpp)
  void emit_stmt_in(const ast::Stmt& s);
  void emit_stmt_plain(const ast::Stmt& s);
  void emit_return(const ast::ReturnStmt& r);
  void emit_expr_stmt(const ast::Expr& e);
  void emit_labeled(const ast::LabeledStmt& l);
  // A statement of a list: a block there is written `do { }`.
  void emit_listed_stmt(const ast::Stmt& s);
  void emit_loop_body(const ast::Stmt& body);
  void emit_block_stmt(const ast::BlockStmt& b);
  void emit_stmt_list(SourceSpan parent, const ast::List<ast::Stmt>& stmts, uint32_t format);
  void emit_if_stmt(const ast::IfStmt& s);
  void emit_if_branch_of_directive(const ast::Stmt& s);
  void emit_switch_cases(SourceSpan parent, const ast::List<ast::SwitchCase>& cases);
  void emit_catch_clause(const ast::CatchClause& c);
  void emit_try_finally(const ast::TryStmt& t);
  void emit_for_head(const ast::ForHead& h);
  void emit_return_arg(const ast::Expr& arg);
  void emit_label(const ast::Ident& label);
  // A statement under more than one label of the source, and a jump while such labels stand
  // for one (statements.cpp).
  void emit_label_run(const ast::LabeledStmt& l);
  void emit_aliased_jump(const ast::Stmt& s);

  // ---- object literals (objects.cpp)
  void emit_object_lit(const ast::ObjectLit& o);
  void emit_object_prop(const ast::ObjectLitItem& item);

  // ---- expressions (expressions.cpp, chains.cpp)
  void emit_expr(const ast::Expr& e);
  void emit_expr_any(const ast::Expr& e);
  void emit_unary(const ast::UnaryExpr& u);
  void emit_bin_chain(const ast::BinExpr& b);
  // A link of a left-nested run of binary operators, and the parenthesis it stands in, if any.
  struct BinLink {
    const ast::BinExpr* bin;
    const ast::ParenExpr* paren;
  };
  // Appends the links of the run from `outer` down its left operands, and down those that
  // stand in parentheses.
  template <typename Links>
  static void append_bin_run(const ast::BinExpr& outer, Links& links) {
    for (BinLink l{&outer, nullptr}; l.bin;) {
      links.push_back(l);
      const ast::Expr& left = *l.bin->left;
      const ast::ParenExpr* p = left.get_if<ast::ParenExpr>();
      l = {(p ? *p->expr : left).get_if<ast::BinExpr>(), p};
    }
  }
  // A run's openings, outside in, and its closings (operators, right operands, parentheses,
  // comments), inside out: the halves of its print either side of its innermost left operand.
  void open_bin_run(const BinLink* links, size_t count);
  void close_bin_run(const BinLink* links, size_t count);
  void emit_bin_expr_trailing(const ast::BinExpr& b);
  void emit_right_operand(const ast::BinExpr& b);
  // The innermost left operand of a run, in parentheses where Swift would group it otherwise.
  static bool left_operand_wraps(const ast::BinExpr& b);
  void emit_left_operand(const ast::BinExpr& b);
  void emit_cast_operand(const ast::Expr& operand);
  void emit_assign(const ast::AssignExpr& a);
  void emit_access_chain(const ast::Expr& e);
  void emit_access_links(const ast::Expr& e);
  void emit_long_access_chain(const ast::Expr& e);
  void emit_chain_links(const ast::Expr* const* links, size_t count, bool whole);
  // The openings of a run of member accesses and calls (the first `opens` of its links,
  // outside in); gives the position of their last point.
  uint32_t open_access_run(const ast::Expr* const* links, size_t opens);
  // The ends of the links below `close_from`, inside out; with `args_open` the outermost (a
  // call) is left after its opening parenthesis, its arguments to the caller.
  void close_access_run(const ast::Expr* const* links, size_t close_from, bool args_open);
  // A chain whose links are binary operators, member accesses and calls, and calls through
  // their first arguments, in any alternation (`f(a.b(x) < c, d) + e`), printed in one loop.
  void emit_spine(const ast::Expr& top);
  // The chain's innermost operand; `marked` is the position of the openings' last point.
  // `last` is the innermost link.
  void emit_chain_root(const ast::Expr& root, const ast::Expr& last, uint32_t marked);
  void emit_chain_link_close(const ast::Expr& link);
  // The `?.` or `?` of an optional link and what follows it.
  void emit_opt_chain_link(const ast::OptChainExpr& link);
  // The comments a postfix link (`?.`, `!`) takes from before it, printed after it.
  void postfix_link_comments(const ast::Expr& link);
  void emit_call_expr(const ast::CallExpr& c);
  // The computed key of a member of `self`: a literal name is read as the member.
  void emit_self_member_key(const ast::ComputedPropName& c);
  // A call on ZEKiOS printed in a form of its own; false for any other call.
  bool emit_special_call(const ast::CallExpr& c);
  void emit_new_expr(const ast::NewExpr& n, bool drop_empty_args);
  void emit_call_args(SourceSpan parent, const ast::List<ast::ExprOrSpread>& args, uint32_t format);
  // The comments that stand before the closing parenthesis of the call or `new` ending at `end`.
  void comments_before_close_paren(SourcePos end, bool after_arg);
  // The comments held after the `(` of call `c`, or of the arguments `args` of the call or `new`
  // spanning `call`.
  void comments_after_open_paren(const ast::CallExpr& c);
  void comments_after_open_paren(SourcePos callee_end, SourceSpan call, const ast::List<ast::ExprOrSpread>& args);
  // The comments that stand before the comma between the arguments that end at `from` and
  // start at `to`.
  void comments_before_comma(SourcePos from, SourcePos to);
  // Call or new arguments without a comment store: a comma and a blank (unless minify)
  // between them, written directly.
  void emit_plain_args(const ast::List<ast::ExprOrSpread>& args);
  void emit_expr_or_spread(const ast::ExprOrSpread& e);
  void emit_computed_prop_name(const ast::ComputedPropName& c);
  void emit_array_lit(const ast::ArrayLit& a);
  void emit_arrow_params(SourceSpan parent, const ast::List<ast::Pat>& params);
  void emit_tpl(const ast::Tpl& t);
  void emit_tagged_tpl_body(const ast::Tpl& t);
  void emit_ts_as(const ast::TsAsExpr& a);
  void emit_paren(const ast::ParenExpr& p);

  // ---- literals (literals.cpp)
  void emit_lit(const ast::Lit& lit);
  void emit_str_lit(const ast::Str& s);
  void emit_num_lit(const ast::Number& n);
  void emit_big_int_lit(const ast::BigInt& b);
  void emit_tpl_element(const ast::TplElement& e);

  // ---- JSX (jsx.cpp)
  void emit_spread_element(const ast::SpreadElement& s);

  // ---- stopping
  // Stops the print: `what` cannot be printed; the message names the place of `pos`.
  [[noreturn, gnu::cold, gnu::noinline]] void refuse(std::string_view what, SourcePos pos) const;

  bool zek_array() const { return config_.is_pure_swift || config_.enable_swift_zek_array; }

  // How an identifier's name is written, decided once per name.
  struct IdentForm {
    uint32_t length = 0;       // of the text kept before "__overload__"
    bool any_equatable = false;  // the kept text is "AnyEquatable"
    bool rewrite = false;      // the text needs unmarking or ASCII escapes
  };
  IdentForm ident_form_of(const Atom& sym);
  // Names seen in this print, by atom: the common case is one probe of a small table. A slot
  // also holds where the written text starts, so that a plain name is written without reading
  // its atom again.
  struct FormSlot {
    uint64_t word = 0;  // no atom has the word 0
    Atom atom;          // keeps the text `text` points into alive
    IdentForm form;
    const char* text = nullptr;
    // Written as the kept text, with no rewrite.
    bool plain = false;
    // Plain, and the whole text a short atom holds in its word: one 8-byte store.
    bool whole_word = false;
    // The whole text is a reserved word, "init" or "subscript": a member of this name may
    // need backquotes.
    bool reserved = false;
    // A binding of this name is written in backquotes (is_swift_keyword_binding_name).
    bool keyword_name = false;
    // The name `undefined`, which reads no binding: the absent value, Swift's `nil`.
    bool undefined_name = false;
    // keyword_name or undefined_name: the name is not written as it stands.
    bool special_name = false;
  };
  // Two slots take each word, so that two names of one slot do not keep replacing each other.
  [[gnu::always_inline]] const FormSlot& form_slot(const Atom& sym) {
    const size_t at = (sym.word() * 0x9E3779B97F4A7C15ull) >> (64 - kFormCacheBits);
    const FormSlot& slot = form_cache_[at];
    if (slot.word != sym.word()) [[unlikely]] return other_form_slot(at, sym);
    return slot;
  }
  const FormSlot& other_form_slot(size_t at, const Atom& sym);
  void fill_form_slot(FormSlot& slot, const Atom& sym);
  // A name with comments before it, a rewritten name, or one at a line start.
  void emit_ident_any(const ast::Ident& id);
  // is_swift_reserved_member_name and is_swift_reserved_word of a name, told from its slot:
  // the text is looked at only for a name that is a word of the table.
  bool is_reserved_member_name(const ast::Ident& name, const ast::TsTypeAnn* type_ann);
  bool is_reserved_word(const ast::Ident& name);
  static constexpr unsigned kFormCacheBits = 10;
  // Kept in the emitter rather than on the heap: a block of this size taken and given back by
  // every print of a small module made the allocator hand memory back to the system and fault
  // it in again on the next print.
  std::array<FormSlot, size_t(1) << kFormCacheBits> form_cache_{};
  // The local names the printed imports bind: an export list naming one exports another
  // file's binding, which a Swift file cannot do.
  absl::flat_hash_set<Atom> imported_names_;
  // Swift puts one label on a statement: while a statement under several labels of the source
  // is printed, the jumps to each name the one it keeps (the label a jump names, the label
  // written), innermost last; a label printed meanwhile stands for itself.
  std::vector<std::pair<Atom, Atom>> label_aliases_;
  // Swift's postfix `?` and `!` must touch their operand: while the operand of one is printed,
  // the comments after its end (this position) are left for the link, which prints them after
  // itself. Zero: none is.
  uint32_t held_for_postfix_ = 0;

  EmitterConfig config_;
};

// ---- shared questions about names and decorators (names.cpp; pure, exposed for the tests)

// The null literal or the name `undefined`, both Swift's `nil`.
bool is_absent_value(const ast::Expr& e);

// A `declare` declaration of a value, class or enum, or a `declare global` block: no Swift text.
bool is_ambient_decl(const ast::Decl& d);

// One of Swift's 55 reserved words, by exact text; never "init" or "subscript".
bool is_swift_reserved_word(std::string_view name);
// A word Swift keeps for itself that a program may still give a binding of its own (a variable,
// function, parameter, class or type named `extension`, `guard`, `init`...): written between
// backquotes where it names the binding or refers to it. Words the passes write for Swift's own
// meaning (self, Self, nil, super) are not among them, nor words no source can bind.
bool is_swift_keyword_binding_name(std::string_view name);
// A member name that needs backquotes: a reserved word, "init" and "subscript" included unless
// the member's annotation is a function type.
bool is_swift_reserved_member_name(std::string_view name, const ast::TsTypeAnn* type_ann);
// "open", "public", "internal", "fileprivate" or "private".
bool is_swift_access_level(std::string_view text);
// The access level a modifier of the source is on this road (protected is internal).
std::string_view swift_access_level(ast::AccessModifier a);
bool is_required_decorator(const ast::Decorator& d);
bool is_optional_decorator(const ast::Decorator& d);
// A decorator the printer turns into a keyword or consumes, never printed as an attribute:
// struct, throws, required, optional, a SerializedName call, a keyword call.
bool is_swift_marker_decorator(const ast::Decorator& d);

// The platform condition of ZEKiOS.macros("X"), ZEKiOS.available("X") or
// ZEKiOS.unavailable("X") (one string argument): its kind and the string.
enum class PlatformCondition : uint8_t { Macros, Available, Unavailable, None };
struct PlatformTest {
  PlatformCondition kind = PlatformCondition::None;
  std::string_view text;
};
PlatformTest platform_condition_call(const ast::Expr& e);
// The import's attribute object holds type: "implementationOnly".
bool is_implementation_only_import(const ast::ImportDecl& d);

// The text of a capture-list marker: an expression statement holding only a string literal
// that starts with "[weak " or "[unowned ".
std::optional<std::string_view> capture_list_statement(const ast::Stmt& s);
// The first marker's text of the list with every " this" written " self".
std::optional<std::string> capture_list_text(const ast::List<ast::Stmt>& stmts);
// The names a capture-list text declares weak or unowned, "this" given as "self".
std::vector<std::string> capture_list_names(std::string_view text);
// The names a closure returning nothing unwraps in its guard line: the capture list's names,
// unless the body already reaches one of them (or `this`, when self is captured) through an
// optional chain; none for an empty list.
std::optional<std::vector<std::string>> guard_names_for_body(std::string_view capture, const ast::List<ast::Stmt>& stmts);

// Whether a switch case's statements leave it: a return, break or throw at any depth of
// blocks, labels, branches, cases, try parts and loop bodies, or a continue outside a nested
// loop.
bool stmts_contain_jump(const ast::List<ast::Stmt>& stmts);

}  // namespace zek::codegen::swift

#include "codegen/swift/emitter_list.h"
