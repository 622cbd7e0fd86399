#pragma once
// KotlinEmitter: prints a transformed module as Kotlin text through the shared text writer,
// recording source-map points and the source comments as it goes.
//
// The emitter walks the tree read-only. Its printing steps return nothing: a print stops only
// on input it cannot print (too deep, or a name or value Kotlin cannot hold), and such a stop
// unwinds to the entry that began the print, which returns it as its error. No step then tests
// a result after each call. Context flags (below) are
// set by a construct's printer around what it prints and read by the printers nested in it.
// Long left-nested operator chains, else-if chains and long statement lists are printed with
// loops, so the depth of the call stack follows the nesting of the source, not its length.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "codegen/list_format.h"
#include "codegen/printer_frame.h"
#include "codegen/printer_shared_forms.h"
#include "codegen/text_writer.h"
#include "codegen/writer_ref.h"
#include "common/comments.h"
#include "common/source_files.h"

namespace zek::codegen::kotlin {

// Members a class is given only as it is printed: made when its turn comes and dropped once
// written, rather than held by every class of the tree at once (a bundle's position methods).
class PrintedMembers {
 public:
  struct Member {
    // The index in the class's body of the member it stands before (the body's size: last).
    size_t before = 0;
    ast::ClassMember member;
  };
  virtual ~PrintedMembers() = default;
  // What the class declared as `name` gets; none for most.
  virtual std::optional<Member> member_for(const ast::Ident& name, const ast::Class& cls) const = 0;
};

// Calls `f` on each member of `body` in order, with `printed` (when given) in its place.
template <class F>
void for_each_member(const ast::List<ast::ClassMember>& body, const PrintedMembers::Member* printed, F&& f) {
  for (size_t i = 0; i < body.size(); ++i) {
    if (printed && printed->before == i) f(printed->member);
    f(body[i]);
  }
  if (printed && printed->before >= body.size()) f(printed->member);
}

struct EmitterConfig {
  uint8_t target = 9;
  bool ascii_only = false;
  bool minify = false;
  bool omit_last_semi = false;
  // Classes and members get no `open` unless the source asks for it.
  bool disable_open_by_default = false;
  // `1.5.toFloat()` on a numeric literal prints as the float literal 1.5f.
  bool float_literals = false;
  // May be null; not owned.
  const PrintedMembers* printed_members = nullptr;
};

// Layout flags of a printed list: the shared bits (codegen/list_format.h) and this printer's
// mixes of them.
namespace lf {
using namespace codegen::list_format;

inline constexpr uint32_t SourceFileItems = 0x10001;
inline constexpr uint32_t HeritageClauses = 0x110;
inline constexpr uint32_t Parameters = 0x110;
inline constexpr uint32_t TypeArguments = 0x6910;
inline constexpr uint32_t UnionMembers = 0x104;
inline constexpr uint32_t IntersectionMembers = 0x108;
inline constexpr uint32_t MultiLineIndented = 0x41;
inline constexpr uint32_t WhenBranchStatements = 0x14041;
inline constexpr uint32_t EnumMembers = 0x51;
inline constexpr uint32_t CallArguments = 0x510;
inline constexpr uint32_t NewArguments = 0x2510;
inline constexpr uint32_t ArrayElements = 0x1152;
inline constexpr uint32_t TupleElements = 0x150;
inline constexpr uint32_t Decorators = 0x6001;
inline constexpr uint32_t JsxChildren = 0x20000;
inline constexpr uint32_t JsxAttributes = 0x20100;
inline constexpr uint32_t ArrayPatElements = 0x40110;
inline constexpr uint32_t ObjectPatMembers = 0x240190;
inline constexpr uint32_t AnnotationObjectMembers = 0x240390;
inline constexpr uint32_t ObjectBodyMinified = 0x40240380;
inline constexpr uint32_t ObjectBody = 0x402403c1;
inline constexpr uint32_t NamedSpecifiers = 0x1b0;
}  // namespace lf

// The emitter's way to its writer (codegen/writer_ref.h).
using KotlinWriterRef = PrinterWriter;

class KotlinEmitter final : public PrinterFrame {
  // The forms it writes as the Swift printer does (codegen/printer_shared_forms.h) call its steps.
  friend struct codegen::SharedForms;

 public:
  // `comments` and `source_map` may be null (no comments printed; no trailing commas read
  // from the source); both outlive the emitter.
  KotlinEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments,
                const SourceFileMap* source_map, EmitterConfig config = {});

  const EmitterConfig& config() const { return config_; }
  // Whether the module binds the name `undefined` anywhere, asked at most once and only when a
  // value named `undefined` is printed. Kotlin has no such value: while nothing of the module
  // binds the name it is the absent value, written `null`. With no question given the name is
  // written as it stands.
  void set_undefined_bound(std::function<bool()> bound) { undefined_bound_ = std::move(bound); }
  // Sizes the cache of names' forms for a print of about `source_bytes` of source (SIZE_MAX:
  // no bound known). A small module has few names: the slots it would never fill need not be
  // cleared for it.
  void fit_form_cache(size_t source_bytes);

  // ---- entries: each prints inside a run of its own and returns the error that stopped it
  EmitResult emit_module_item(const ast::ModuleItem& item);
  // The whole module after the driver's header: leading comments of the module, every item,
  // the trailing comments at its end.
  EmitResult emit_module_body(const ast::Module& module);
  // A statement printed from outside the emitter.
  EmitResult emit_stmt(const ast::Stmt& s);
  // The comments before or after a position, printed from outside the emitter.
  EmitResult emit_leading_comments(SourcePos pos, bool is_end);
  EmitResult emit_trailing_comments(SourcePos pos, bool space_before);

  // ---- frame: module items, comments, lists
  void module_item(const ast::ModuleItem& item);
  // The frame's comment steps (codegen/printer_frame.h), open to the printing helpers.
  using PrinterFrame::is_empty_comments;
  using PrinterFrame::leading_comments;
  using PrinterFrame::trailing_comments;

  // Lists: `present` false is an absent list. Each element goes through `print`; `span_of`
  // gives its span (for separators and trailing comments).
  template <typename T, typename Print, typename SpanOf>
  void emit_list(SourceSpan parent, const T* items, size_t count, bool present,
                 uint32_t format, Print&& print, SpanOf&& span_of);
  // The separator and the end of a list are inlined into each list printer, where the format
  // is mostly a constant.
  [[gnu::always_inline]] inline void emit_list_separator(SourceSpan prev, SourceSpan cur, uint32_t format);
  // `end_break`: for preserved lines, whether the source broke the line before the end.
  [[gnu::always_inline]] inline void emit_list_end(SourceSpan parent, uint32_t format, bool end_break = true);
  // Whether the source text between two positions holds a line break.
  bool source_breaks(SourcePos from, SourcePos to) const;

  // ---- names and literals
  void emit_ident(const ast::Ident& id);
  // An identifier read as a value.
  [[gnu::always_inline]] void emit_value_ident(const ast::Ident& id) {
    if (id.sym == undefined_atom_) [[unlikely]] return emit_undefined_ident(id);
    return emit_ident(id);
  }
  void emit_undefined_ident(const ast::Ident& id);
  // Whether the module binds the name `undefined` (then it is written as it stands).
  bool undefined_is_bound();
  void emit_lit(const ast::Lit& lit);
  void emit_str_lit(const ast::Str& s);
  void emit_num_lit(const ast::Number& n);
  void emit_bigint_lit(const ast::BigInt& b);
  void emit_tpl_element(const ast::TplElement& e);
  void emit_block_or_expr_body(const ast::ArrowBody& body);

  // ---- types
  void emit_ts_type(const ast::TsType& t);
  // Inline: an annotation is its type, after the comments at its start.
  void emit_ts_type_ann(const ast::TsTypeAnn& ann) {
    leading_comments(ann.span.lo, false);
    return emit_ts_type(*ann.type_ann);
  }
  void emit_ts_lit_type(const ast::TsLitType& t);
  void emit_ts_fn_type(const ast::TsFnType& t);
  void emit_ts_constructor_type(const ast::TsConstructorType& t);
  void emit_ts_entity_name(const ast::TsEntityName& n);
  void emit_ts_type_members(SourceSpan owner, const ast::List<ast::TsInterfaceMember>& members);
  void emit_ts_interface_body(const ast::TsInterfaceBody& body);
  void emit_ts_index_signature(const ast::TsIndexSignature& sig);
  void emit_ts_type_param(const ast::TsTypeParam& p);
  void emit_ts_type_param_decl(const ast::TsTypeParamDecl& d);
  void emit_ts_type_args(const ast::TsTypeParamInstantiation& args);
  // A type argument of a named type or an array: `unknown` there is the star projection.
  void emit_ts_type_arg(const ast::TsType& t);
  void emit_ts_type_arg_list(SourceSpan owner, const ast::List<ast::Box<ast::TsType>>& types);
  void emit_ts_type_list(SourceSpan owner, const ast::List<ast::Box<ast::TsType>>& types, uint32_t format);
  void emit_ts_type_param_list(SourceSpan owner, const ast::List<ast::TsTypeParam>& params);
  void emit_heritage_list(SourceSpan owner, const ast::List<ast::TsExprWithTypeArgs>& list);
  void emit_ts_interface_decl(const ast::TsInterfaceDecl& d);
  void emit_ts_ns_body(const ast::TsNamespaceContent& body);
  void emit_ts_module_ref(const ast::TsModuleReference& r);
  void emit_ts_import_type(const ast::TsImportType& t);
  void emit_ts_type_query_target(const ast::TsQueryTarget& t);
  void emit_ts_export_assignment(const ast::TsExportAssignment& a);
  void emit_ts_fn_params(SourceSpan owner, const ast::List<ast::TsFnTypeParam>& params);
  void emit_ts_fn_param(const ast::TsFnTypeParam& p);

  // ---- functions, parameters, decorators
  void emit_params(SourceSpan owner, const ast::List<ast::Param>& params);
  void emit_param(const ast::Param& p);
  void emit_binding_ident(const ast::BindingIdent& b);
  void emit_rest_pat(const ast::RestPat& r);
  void emit_assign_pat(const ast::AssignPat& a);
  void emit_private_name(const ast::PrivateName& n);
  void emit_decorator(const ast::Decorator& d);
  void emit_decorators(SourceSpan owner, const ast::List<ast::Decorator>& list);
  void emit_fn_tail(const ast::Function& f);
  void emit_fn_expr(const ast::FnExpr& f);
  void emit_fn_expr_in(const ast::FnExpr& f);
  void emit_arrow_lambda(const ast::ArrowExpr& a);

  // ---- classes
  void emit_class_expr(const ast::ClassExpr& c);
  void emit_class_expr_in(const ast::ClassExpr& c);
  // `printed`: a member the class is given as it is printed (see PrintedMembers).
  void emit_class_body(const ast::Class& c, const PrintedMembers::Member* printed = nullptr);
  void emit_class_members(SourceSpan owner, const ast::List<ast::ClassMember>& members);
  void emit_class_members(SourceSpan owner, const ast::ClassMember* const* members, size_t count);
  void emit_class_member(const ast::ClassMember& m);
  void emit_class_member_in(const ast::ClassMember& m);
  void emit_constructor(const ast::Constructor& c);
  void emit_class_method(const ast::ClassMethod& m);
  void emit_class_prop(const ast::ClassProp& p);

  // ---- expressions
  void emit_expr(const ast::Expr& e);
  void emit_bin_expr_trailing(const ast::BinExpr& b);
  void emit_right_operand(const ast::BinExpr& b);
  void emit_assign_target(const ast::AssignLeft& t);
  void emit_expr_or_spread(const ast::ExprOrSpread& e);
  void emit_expr_or_spreads(SourceSpan owner, const ast::List<ast::ExprOrSpread>& list, uint32_t format);
  void emit_array_elems(SourceSpan owner, const ast::List<ast::Opt<ast::ExprOrSpread>>& elems, uint32_t format);
  void emit_pat_list(SourceSpan owner, const ast::List<ast::Pat>& pats);
  void emit_spread_element(const ast::SpreadElement& s);
  void emit_computed_prop_name(const ast::ComputedPropName& c);
  void emit_prop_name(const ast::PropKey& k);
  // The name of a class or interface member: a string or number key names the member as an
  // identifier (backticks where it needs them); one that no Kotlin name can hold is an error.
  void emit_member_name(const ast::PropKey& k);
  // A member named `name` by the literal key at `at`.
  void emit_member_name_text(const Atom& name, SourceSpan at);
  void emit_new(const ast::NewExpr& n, bool ignore_empty_args);
  void emit_backtick_tpl(const ast::Tpl& t);
  void emit_tpl(const ast::Tpl& t);
  void emit_if_stmt(const ast::IfStmt& s);
  void emit_pat(const ast::Pat& p);
  void emit_array_pat(const ast::ArrayPat& p);
  void emit_object_pat(const ast::ObjectPat& p);
  void emit_call_expr(const ast::CallExpr& c);

  // ---- object literals
  void emit_object_lit(const ast::ObjectLit& o);
  // _zO("key" to value, ...), written as the call of `to` pairs it stands for; `opened`, the
  // start already taken by the link of a chain it is the operand of.
  void emit_object_of_call(const ast::ObjectOfCall& o, uint32_t opened = UINT32_MAX);
  void emit_object_of_pair(const ast::ObjectOfPair& p);
  void emit_object_members(SourceSpan owner, const ast::List<ast::ObjectLitItem>& items, uint32_t format);

  // ---- statements
  void emit_block_stmt(const ast::BlockStmt& b);
  // A block that is an item of the list (not the one body of a branch) goes through
  // emit_nested_block: a bare brace there would be a lambda that never runs. A when branch's
  // list is its body, so it passes false.
  void emit_stmt_list(SourceSpan owner, const ast::List<ast::Stmt>& stmts, uint32_t format,
                      bool nested_blocks_run = true);
  void emit_nested_block(const ast::BlockStmt& b);
  void emit_catch_clause(const ast::CatchClause& c);
  void emit_when_branches(SourceSpan owner, const ast::List<ast::SwitchCase>& cases);
  void emit_for_head(const ast::ForHead& h);
  void emit_for_init(const ast::ForInit& i);
  bool has_newline_leading_comment(const ast::Expr& e) const;

  // ---- declarations
  void emit_decl(const ast::Decl& d);
  void emit_var_decl(const ast::VarDecl& v);
  void emit_fn_decl(const ast::FnDecl& f);
  void emit_class_decl(const ast::ClassDecl& c, bool decorators_handled);
  void emit_class_decl_in(const ast::ClassDecl& c, bool decorators_handled, const PrintedMembers::Member* printed);
  // Member values written as numbers, by the member's index; `values` gets the value of each
  // member whose value is a number, by name.
  using EnumComputedValues = absl::flat_hash_map<size_t, int32_t>;
  EnumComputedValues enum_computed_values(const ast::TsEnumDecl& d, absl::flat_hash_map<Atom, double>* values);
  void emit_enum_members(const ast::TsEnumDecl& d, const EnumComputedValues& computed);
  // The enums printed so far, which a later enum's members may read (`B = A.X`): the members'
  // numbers of the Int-based ones, by enum name, and the names of the String-based ones. A
  // name printed twice (an enum of a namespace or function beside another) is in neither.
  absl::flat_hash_map<Atom, absl::flat_hash_map<Atom, double>> enum_numbers_;
  absl::flat_hash_set<Atom> string_enums_;
  absl::flat_hash_set<Atom> enum_names_twice_;

  // ---- imports and exports
  void emit_module_decl(const ast::ModuleDecl& d);
  void emit_import_decl(const ast::ImportDecl& d);
  void emit_export_decl(const ast::ExportDecl& d);
  void emit_named_export(const ast::NamedExport& d);
  void emit_export_default_decl(const ast::ExportDefaultDecl& d);
  void emit_export_default_expr(const ast::ExportDefaultExpr& d);
  void emit_export_all(const ast::ExportAll& d);
  void emit_ts_import_equals_decl(const ast::TsImportEqualsDecl& d);
  void emit_ts_namespace_export_decl(const ast::TsNamespaceExportDecl& d);

  // ---- context flags (set by a construct's printer around what it prints)
  bool in_companion = false;
  bool json_object_class = false;
  bool in_struct_class = false;
  bool in_interface = false;
  bool class_is_prop_value = false;
  bool class_prop_not_static = false;
  bool in_async_body = false;
  bool reified_type_params = false;
  bool in_annotation_args = false;
  bool in_object_body = false;
  bool in_if_consequent = false;
  bool if_has_else = false;
  bool in_inline_fn = false;
  // The declared result of the function whose body is being printed (none: no declaration, or
  // a body Kotlin reads as a lambda's), which a `return` of undefined is written for.
  const ast::TsTypeAnn* fn_result_ = nullptr;
  struct ResultScope {
    ResultScope(KotlinEmitter& e, const ast::Opt<ast::Box<ast::TsTypeAnn>>* result)
        : e_(e), saved_(std::exchange(e.fn_result_, result && *result ? &***result : nullptr)) {}
    ~ResultScope() { e_.fn_result_ = saved_; }
    ResultScope(const ResultScope&) = delete;
    ResultScope& operator=(const ResultScope&) = delete;
    KotlinEmitter& e_;
    const ast::TsTypeAnn* saved_;
  };
  // The classes being printed, innermost last: a named class's name, or the empty atom for an
  // object expression (an object literal typed by an interface). While the value of a property
  // of an object expression is printed (an arrow in it included), `this` is the enclosing
  // class's, as the literal's source reads it, where Kotlin's would be the object's: it is
  // written this@<class>.
  std::vector<Atom> this_classes;
  bool this_of_enclosing_class = false;
  // The named class or interface whose members are printed now, with its type parameters:
  // Kotlin has no type for "the receiver's own class", so a `this` type in them is written as
  // that class's type.
  const ast::Ident* this_type_name = nullptr;
  const ast::TsTypeParamDecl* this_type_params = nullptr;
  void emit_this_type(const ast::TsThisType& t);
  // The class whose `this` a `this` printed now names, when that is not Kotlin's innermost.
  const Atom* enclosing_this_class() const {
    if (!this_of_enclosing_class || in_companion) return nullptr;
    for (auto it = this_classes.rbegin(); it != this_classes.rend(); ++it)
      if (!it->empty()) return &*it;
    return nullptr;
  }

 private:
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

  // Whether printing the pattern starts by recording `pos` itself, with nothing written before
  // it: a plain name that starts there (its point then needs no mark of its own before it).
  bool name_marks_start(const ast::Pat& p, SourcePos pos) const {
    const auto* b = p.get_if<ast::BindingIdent>();
    return b && b->id.span.lo.value == pos.value;
  }
  // A list's comma carrying the points of `span`, then a blank unless minify.
  [[gnu::always_inline]] void comma_blank(SourceSpan span) {
    if (!config_.minify) [[likely]] return w_.write_comma_blank(span);
    return w_.write_punct(",", span);
  }
  // Whether the store holds no comment from just before `sp` to its end. A node's comments are
  // keyed at the positions of its own tokens, inside its span, so a node of such a span prints
  // as it prints without a store. A made-up span, or none, tells nothing.
  // The print moves forward, so the store's answer (the next position holding comments) is
  // kept, and the spans that end before it are answered without asking again while no comment
  // was added.
  bool no_comments_in(SourceSpan sp) {
    if (sp.lo.value == 0 || sp.hi.value < sp.lo.value || sp.hi.is_reserved()) return false;
    const uint32_t lo = sp.lo.value - 1;
    const uint64_t additions = comments_->additions();
    if (lo < clear_from_ || sp.hi.value >= clear_to_ || additions != clear_additions_) {
      clear_additions_ = additions;
      clear_from_ = lo;
      clear_to_ = comments_->next_held_from(SourcePos(lo));
    }
    return sp.hi.value < clear_to_;
  }
  // Prints through `print` with the store set aside: every printer on the way takes the ways
  // meant for no store.
  template <typename Print>
  void without_store(Print&& print) {
    struct SetAside {
      KotlinEmitter& e;
      CommentStore* store;
      ~SetAside() { e.comments_ = store; }
    } set_aside{*this, comments_};
    comments_ = nullptr;
    return print();
  }
  void emit_method_one(const ast::ClassMethod& m);
  void emit_fn_decl_one(const ast::Ident& name, const ast::Function& f,
                        const std::vector<ast::Ident>& modifiers, bool inline_mark);
  void emit_extension_class(const ast::ClassDecl& c, const PrintedMembers::Member* printed);
  void emit_object_member(const ast::ObjectLitItem& item);
  void emit_class_heritage(const ast::Class& c);
  void emit_type_alias(const ast::TsTypeAliasDecl& d);
  void emit_enum(const ast::TsEnumDecl& d);
  // Every kind of expression, with its trailing comments; emit_expr passes the common kinds
  // straight to their printers when the print has no comments.
  void emit_expr_any(const ast::Expr& e);
  // emit_expr's own steps: with the read-ahead's request first, and without.
  [[gnu::noinline]] void emit_expr_reading_ahead(const ast::Expr& e);
  [[gnu::always_inline]] void emit_expr_here(const ast::Expr& e);
  void emit_bin_chain(const ast::BinExpr& b);
  void emit_power(const ast::BinExpr& b);
  // A statement, printed inside the run that an entry of the emitter opened.
  void emit_stmt_in(const ast::Stmt& s);
  // emit_stmt_in without a comment store, inlined into a block's statement loop: the common
  // kinds go to their printers from there, without emit_stmt_in's frame.
  [[gnu::always_inline]] inline void emit_stmt_plain(const ast::Stmt& s);
  void emit_return(const ast::ReturnStmt& r);
  enum class UndefinedReturn { AsWritten, Null, NullAfterEffects, Nothing };
  void emit_void_operand(const ast::UnaryExpr& u, std::string_view tail);
  UndefinedReturn undefined_return(const ast::Expr* value);
  // Every kind of type; emit_ts_type passes the common kinds straight to their printers when
  // the print has no comments.
  void emit_ts_type_any(const ast::TsType& t);
  void emit_ts_keyword_type(const ast::TsKeywordType& k);
  [[gnu::noinline]] void emit_ts_keyword_type_slow(const ast::TsKeywordType& k);
  void emit_ts_type_ref(const ast::TsTypeRef& r);
  // The steps of a chain are inlined into emit_access_chain, their one caller.
  void emit_access_chain(const ast::Expr& e);
  // A chain longer than emit_access_chain keeps in its array.
  [[gnu::noinline]] void emit_long_access_chain(const ast::Expr& e);
  // Prints a chain from its links, outermost first; `whole`: the innermost is a call printed
  // whole. Inlined into the two steps above.
  [[gnu::always_inline]] inline void emit_chain_links(const ast::Expr* const* links, size_t count, bool whole);
  // The closing half of emit_chain_links: the links' ends, innermost first.
  void emit_chain_closes(const ast::Expr* const* links, size_t count, bool whole);
  // A chain with optional links or non-null assertions between its runs of accesses and calls,
  // or one such link at its top: printed in one loop.
  [[gnu::noinline]] void emit_chain_across(const ast::Expr& top);
  // The start of an optional link or a non-null assertion: its comments, and for an optional
  // access of a `new` its object; the operand still to print (none after a `new`).
  const ast::Expr* emit_boundary_open(const ast::Expr& b);
  // Its end: `?.name`, `?.invoke(...)` or `!!`.
  void emit_boundary_close(const ast::Expr& b);
  // Opens a link of a chain; `opened` is where the last link opened (UINT32_MAX: none yet).
  [[gnu::always_inline]] inline void emit_access_open(const ast::Expr& e, uint32_t& opened);
  [[gnu::always_inline]] inline void emit_access_root(const ast::Expr& root, uint32_t opened);
  void emit_access_close(const ast::Expr& e);
  void emit_call_close(const ast::CallExpr& c);
  [[gnu::always_inline]] inline void emit_plain_args(const ast::List<ast::ExprOrSpread>& list);
  void emit_unary(const ast::UnaryExpr& u);
  // A typeof of the absent value written as the source's answer; false where it is not one.
  bool emit_typeof_absent(const ast::UnaryExpr& u);
  // The type annotation of an array or object pattern (": " and its type, "?" when optional).
  template <typename P>
  void emit_pat_annotation(const P& p);
  void emit_assign(const ast::AssignExpr& a);
  void emit_paren(const ast::ParenExpr& p);
  void emit_arrow(const ast::ArrowExpr& a);
  // `as` and `satisfies`, a chain of them in one loop.
  void emit_assertion_chain(const ast::Expr& top);
  void emit_left_operand(const ast::BinExpr& b);

  // How an identifier's name is written, decided once per name: an identifier is written
  // many times and the decision reads the whole name several times.
  // Trivial, like FormSlot, so that the cache's slots are cleared only as far as a print uses them.
  struct IdentForm {
    uint32_t length;  // of the name after the prefix, cut before "__overload__"
    uint8_t offset;   // 2 after a "::" prefix
    bool prefix;
    bool ticks;
    bool unmark;  // the name holds a marked backslash
    // Written as the atom's text from `offset`, with no prefix, ticks or unmarking.
    bool plain() const { return !prefix && !ticks && !unmark; }
  };
  // A small cache by the atom's word answers nearly all names without hashing; the map's
  // keys keep every cached atom alive, so a word cannot come back as another name. A slot
  // also holds where the written text starts, so that a plain name is written without
  // reading its atom again.
  struct FormSlot {
    uint64_t word;  // no atom has the word 0: a cleared slot holds no name
    // The text written for a plain name (`form.length` bytes): in the atom's entry, or in
    // `word` itself for a short name kept in the atom's word.
    const char* text;
    IdentForm form;
    bool plain;
    // Plain, and written as the whole text an inline atom holds in its word: one 8-byte store.
    bool whole_word;
  };
  // Two slots take each word, so that two names of one slot do not keep replacing each other.
  [[gnu::always_inline]] const FormSlot& form_slot(const Atom& sym) {
    FormSlot& slot = form_cache_[form_slot_index(sym)];
    if (slot.word != sym.word()) [[unlikely]] return other_form_slot(form_slot_index(sym), sym);
    return slot;
  }
  size_t form_slot_index(const Atom& sym) const { return (sym.word() * 0x9E3779B97F4A7C15ull) >> form_shift_; }
  const FormSlot& other_form_slot(size_t at, const Atom& sym);
  IdentForm ident_form_of(const Atom& sym);
  void fill_form_slot(FormSlot& slot, const Atom& sym);
  // The identifier's name alone: no comments, no point.
  [[gnu::always_inline]] void emit_ident_name(const ast::Ident& id) {
    const FormSlot& slot = form_slot(id.sym);
    if (!slot.plain) [[unlikely]] return emit_ident_text(id.sym, slot.form);
    // A short name: one store of the atom's word.
    if (slot.whole_word) return w_.write_word(id.sym.inline_bytes(), slot.form.length);
    return w_.write_raw(std::string_view(slot.text, slot.form.length));
  }
  // The identifier's name with the point of its start, and of `after` at its end (zero: none).
  [[gnu::always_inline]] void emit_ident_marked(const ast::Ident& id, SourcePos after) {
    const FormSlot& slot = form_slot(id.sym);
    if (!slot.plain) [[unlikely]] {
      mark(id.span.lo);
      emit_ident_text(id.sym, slot.form);
      return mark(after);
    }
    // A short name within a line: one 8-byte store of the atom's word.
    if (slot.whole_word && w_.write_word_at(id.span.lo, id.sym.inline_bytes(), slot.form.length)) [[likely]]
      return w_.add_source_pos(after);
    return w_.write_between(id.span.lo, std::string_view(slot.text, slot.form.length), after);
  }
  // What emit_ident writes, inlined into the printers of the constructs that most often hold
  // a name (a declared name, a type's name).
  [[gnu::always_inline]] void emit_ident_inline(const ast::Ident& id) {
    leading_comments(id.span.lo, false);
    return emit_ident_marked(id, SourcePos());
  }
  // emit_ident's general step.
  void emit_ident_any(const ast::Ident& id);
  // The identifier's name with its prefix, ticks and unmarking, for a name that is not plain.
  void emit_ident_text(const Atom& sym, const IdentForm& form);
  absl::flat_hash_map<Atom, IdentForm> ident_forms_;
  // The local names the printed imports bind: an export list naming one exports another
  // file's binding, which a Kotlin file cannot do.
  absl::flat_hash_set<Atom> imported_names_;
  static constexpr unsigned kFormCacheBits = 10;
  // The cache's first slots are in use, 1 << (64 - form_shift_) of them, from the fewest up to
  // what fit_form_cache asks for; the slots from form_cleared_ on have never been cleared and
  // are never read.
  static constexpr unsigned kLeastFormCacheBits = 6;
  unsigned form_shift_ = 64 - kLeastFormCacheBits;
  size_t form_cleared_ = 0;
  std::array<FormSlot, size_t(1) << kFormCacheBits> form_cache_;

  // No position from clear_from_ up to (not including) clear_to_ held comments when the store
  // had seen clear_additions_ additions.
  uint32_t clear_from_ = 0;
  uint32_t clear_to_ = 0;
  uint64_t clear_additions_ = 0;
  // For source_breaks  // For source_breaks over long spans: the file last asked about and the places of its
  // carriage returns, found on first need.
  mutable SourceFileRef breaks_file_;
  mutable std::vector<uint32_t> carriage_returns_;
  EmitterConfig config_;
  Atom undefined_atom_{"undefined"};
  std::function<bool()> undefined_bound_;
  // The answer of undefined_bound_, once asked.
  std::optional<bool> undefined_is_bound_;
};

// ---- shared questions and texts (pure; exposed for the tests and the driver)

// One of Kotlin's 28 hard keywords, by exact text.
bool is_kotlin_hard_keyword(std::string_view text);
// The name with every backslash followed by a NUL character made a single backslash.
std::string unmark_ident_text(std::string_view name);
// The Kotlin string literal (quotes included) for the raw source text of a string literal.
std::string convert_raw_str_lit(std::string_view raw);
// Whether the raw text of a string literal is already the Kotlin literal convert_raw_str_lit
// makes of it: in double quotes, with no escape, tab or "$" inside.
bool raw_str_lit_is_kotlin(std::string_view raw);
// The Kotlin string literal (quotes included) for a cooked string value.
std::string quote_kotlin_string(std::string_view value);
// The text of one template piece inside a Kotlin raw string ("""...""").
std::string convert_tpl_text(const ast::TplElement& e);
// The piece's text that convert_tpl_text starts from (its cooked text when it has one).
std::string_view tpl_piece_text(const ast::TplElement& e);
// Whether convert_tpl_text writes this text as it stands: printable ASCII, line feeds and
// tabs, with no "$" and no quote.
bool tpl_text_is_plain(std::string_view text);
// The float literal (with its "f") for a number literal.
std::string float_literal_text(const ast::Number& n);

bool starts_with_alnum(const ast::Expr& e);
bool stmt_starts_with_alnum(const ast::Stmt& s);
bool needs_space_before_operand(const ast::UnaryExpr& u);
bool needs_space_before_rhs(const ast::Expr& e, ast::BinaryOperator op);
bool mentions_huge_object(const ast::Expr& e);
bool is_signed_num_lit(const ast::Expr& e);
// The literal part of `<numeric literal>.toFloat()` (no arguments), else null.
const ast::Expr* is_float_literal_call(const ast::CallExpr& c);
// The argument of ZEKAndroid*.getKotlinFunction(x), else null.
const ast::Expr* kotlin_function_ref_arg(const ast::CallExpr& c);
// For ZEKAndroid.label("name"[, value]): the label and the value (null when absent).
struct LabelCallParts {
  std::string_view label;
  const ast::Expr* value = nullptr;
};
std::optional<LabelCallParts> label_call_parts(const ast::Expr& e);
// The arguments of a decorator `name(...)` whose callee is exactly that identifier.
const ast::List<ast::ExprOrSpread>* decorator_call_args(const ast::Decorator& d, std::string_view name);
bool is_bitwise_op_text(std::string_view op);

// Whether an import source is a package path Kotlin can import: dot-separated segments of
// letters, digits and '_' that are no hard keyword, or backticked segments; with `star`, the
// last of two or more segments may be '*' (an import of every name of the package).
bool is_kotlin_package_path(std::string_view src, bool star);

}  // namespace zek::codegen::kotlin

#include "codegen/kotlin/emitter_list.h"
