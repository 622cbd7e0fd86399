/*
 * Walks a module's declarations and inserts placeless nodes that record each one's name, file,
 * line and column. SourcePositionInjector turns the start of a declaration's name into a line and
 * column, then rewrites classes, object type aliases and ZEKJSONObject variables. Class methods
 * take one of two paths: they are inserted at once, or, when a ClassPositions is supplied, only
 * the interface is added and the position is recorded. On the second path the records must be
 * merged before late_position_method looks them up by name start and builds the same method for
 * the class as it then stands.
 */
#include "transforms/common/source_positions.h"

#include <algorithm>

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// These spellings both build the nodes and recognise them on a later run, so writer and detector
// must keep sharing them.
constexpr std::string_view kPositionClass = "ZEKSourceMapPosition";
constexpr std::string_view kPositionMethod = "__$getOriginalPosition";
constexpr std::string_view kPositionMember = "__$originalPosition";

bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

// A qualified name such as `a.B` is not an Ident and gives false. Type arguments are not looked
// at.
bool is_plain_ref_named(const TsType& t, std::string_view name) {
  const auto* ref = t.get_if<TsTypeRef>();
  const auto* id = ref ? ref->type_name.get_if<Ident>() : nullptr;
  return id && id->sym.str() == name;
}

TsType position_ref(Opt<Box<TsTypeParamInstantiation>> args) {
  return TsType(TsTypeRef{SourceSpan(), TsEntityName(tk::ident({.span = SourceSpan(), .name = Atom(kPositionClass)})),
                          std::move(args)});
}

// Number literals hold doubles, which represent every uint32_t exactly, so the casts lose nothing.
Box<Expr> position_new(const Atom& name, const Atom& file, uint32_t line, uint32_t column) {
  return tk::new_expr({.span = SourceSpan(),
                       .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom(kPositionClass)}),
                       .args = tk::args(tk::str_expr({.span = SourceSpan(), .value = name}),
                                        tk::str_expr({.span = SourceSpan(), .value = file}),
                                        tk::num_expr({.span = SourceSpan(), .value = double(line)}),
                                        tk::num_expr({.span = SourceSpan(), .value = double(column)}))});
}

bool has_position_method(const Class& cls) {
  for (const ClassMember& m : cls.body) {
    const auto* meth = m.get_if<ClassMethod>();
    const auto* key = meth ? meth->key.get_if<Ident>() : nullptr;
    if (key && key->sym.str() == kPositionMethod) return true;
  }
  return false;
}

// The interface as inject_source_positions adds it (one the source names has a place).
bool has_added_interface(const Class& cls) {
  // On the deferred path the class has no method yet, so this interface is the only mark of an
  // earlier run. Requiring both the entry and its identifier to be placeless keeps an interface
  // written in the source from counting as that mark.
  for (const TsExprWithTypeArgs& i : cls.implements)
    if (i.span.is_dummy() && !i.type_args && is_ident_named(*i.expr, "IZEKSourceMap") &&
        i.expr->as<Ident>().span.is_dummy())
      return true;
  return false;
}

bool is_position_new(const Expr& e) {
  const auto* n = e.get_if<NewExpr>();
  return n && is_ident_named(*n->callee, kPositionClass);
}

}  // namespace

// The looked-up column counts from 0, hence the + 1: a name at column index 5 is reported as 6. A
// place the file map cannot resolve gives {0, 0}, which no real position equals.
std::pair<uint32_t, uint32_t> SourcePositionInjector::line_and_column(const Ident& name) const {
  auto loc = files_.lookup_char_pos(name.span.lo);
  if (!loc) return {0, 0};
  return {loc->line, loc->col + 1};
}

Box<Expr> SourcePositionInjector::make_source_map_position(const Ident& name) const {
  auto [line, column] = line_and_column(name);
  return position_new(name.sym, Atom(file_name_), line, column);
}

// The early returns come before either path, so a class they skip gets neither method nor
// interface. On Swift that includes every class with a superclass: Swift wants `override` on a
// redeclared inherited method, and position_method marks one for Kotlin only.
void SourcePositionInjector::rewrite_class(const Ident& name, Class& cls) {
  if (name.sym.str() == "KivAppConfig") return;
  if (has_position_method(cls)) return;
  if (target_ == TargetLanguage::Swift && cls.super_class) return;
  // A class without a place of its own cannot be found again by it: it gets its method here.
  if (deferred_ && !name.span.lo.is_dummy()) {
    if (has_added_interface(cls)) return;
    auto [line, column] = line_and_column(name);
    // Must be read now, since a later pass may add a constructor, and late_position_method could
    // not tell that one from a written one.
    const bool had_constructor =
        std::any_of(cls.body.begin(), cls.body.end(), [](const ClassMember& m) { return m.is<Box<Constructor>>(); });
    deferred_->emplace_back(name.span.lo.value,
                            ClassPositions::Position{name.sym, Atom(file_name_), line, column, had_constructor});
    cls.implements.push_back(source_map_interface());
    return;
  }
  // Room for one member more, not twice the members: the list is as long as the tree lives.
  cls.body.reserve(cls.body.size() + 1);
  // The method goes first in the body; late_position_method reconstructs this place, so the two
  // must change together.
  cls.body.insert(cls.body.begin(), position_method(make_source_map_position(name), target_));
  cls.implements.push_back(source_map_interface());
}

// Takes ownership of `position`. Both the immediate and the late path build their method here,
// which keeps the results identical.
ClassMember position_method(Box<Expr> position, TargetLanguage target) {
  Function f;
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), std::move(position)));
  f.body = tk::block(SourceSpan(), std::move(body));
  f.return_type = Box<TsTypeAnn>(
      TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsOptionalType{SourceSpan(), Box<TsType>(position_ref(std::nullopt))}))});
  ClassMethod method{SourceSpan(), PropKey(tk::ident({.span = SourceSpan(), .name = Atom(kPositionMethod)})),
                     Box<Function>(std::move(f)), MethodKind::Method, false, std::nullopt, false, false,
                     target == TargetLanguage::Kotlin};
  return ClassMember(std::move(method));
}

// The entry and its identifier must both stay placeless, because has_added_interface recognises
// them by that.
TsExprWithTypeArgs source_map_interface() {
  return TsExprWithTypeArgs{SourceSpan(), tk::ident_expr({.span = SourceSpan(), .name = Atom("IZEKSourceMap")}),
                            std::nullopt};
}

// Reads back what add_original_position writes: a member typed ZEKSourceMapPosition<"Foo", "a.ts",
// 3, 6> gives the call ZEKSourceMapPosition("Foo", "a.ts", 3, 6). Any other name, argument count
// or literal kind gives none.
std::optional<Box<Expr>> alias_position_call(const TsInterfaceMember& m) {
  const auto* sig = m.get_if<TsPropertySignature>();
  if (!sig || sig->computed || !is_ident_named(*sig->key, kPositionMember) || !sig->type_ann) return std::nullopt;
  const auto* ref = (*sig->type_ann)->type_ann->get_if<TsTypeRef>();
  const auto* ref_name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  if (!ref_name || ref_name->sym.str() != kPositionClass || !ref->type_params) return std::nullopt;
  const auto& params = (*ref->type_params)->params;
  if (params.size() != 4) return std::nullopt;
  List<ExprOrSpread> args;
  args.reserve(4);
  for (size_t i = 0; i < 4; ++i) {
    const auto* lit = params[i]->get_if<TsLitType>();
    // "name", "file", line, column.
    const bool want_str = i < 2;
    if (!lit) return std::nullopt;
    // Indices 0 and 1 must be strings, 2 and 3 numbers. A number at index 1, for example, matches
    // neither branch and drops the whole result.
    if (const auto* str = lit->lit.get_if<Str>(); str && want_str) {
      args.push_back(tk::arg(tk::str_expr({.span = SourceSpan(), .value = str->value})));
    } else if (const auto* num = lit->lit.get_if<Number>(); num && !want_str) {
      args.push_back(tk::arg(tk::num_expr({.span = SourceSpan(), .value = num->value})));
    } else {
      return std::nullopt;
    }
  }
  return Box<Expr>(Expr(CallExpr{SourceSpan(), CallTarget(tk::ident_expr({.span = SourceSpan(), .name = Atom(kPositionClass)})),
                                 std::move(args), std::nullopt}));
}

void SourcePositionInjector::add_original_position(TsTypeAliasDecl& alias) {
  auto* lit = alias.type_ann->get_if<TsTypeLit>();
  if (!lit) return;
  for (const TsInterfaceMember& m : lit->members) {
    const auto* sig = m.get_if<TsPropertySignature>();
    if (sig && is_ident_named(*sig->key, kPositionMember)) return;
  }
  auto [line, column] = line_and_column(alias.id);
  TsTypeParamInstantiation args{SourceSpan(), {}};
  auto lit_type = [](TsLitKind k) { return Box<TsType>(TsType(TsLitType{SourceSpan(), std::move(k)})); };
  // The order name, file, line, column is the one alias_position_call checks by index.
  args.params.push_back(lit_type(TsLitKind(tk::str({.span = SourceSpan(), .value = alias.id.sym}))));
  args.params.push_back(lit_type(TsLitKind(tk::str({.span = SourceSpan(), .value = Atom(file_name_)}))));
  args.params.push_back(lit_type(TsLitKind(Number{SourceSpan(), double(line), std::nullopt})));
  args.params.push_back(lit_type(TsLitKind(Number{SourceSpan(), double(column), std::nullopt})));
  TsPropertySignature member;
  member.readonly = true;
  member.key = tk::ident_expr({.span = SourceSpan(), .name = Atom(kPositionMember)});
  member.type_ann = Box<TsTypeAnn>(
      TsTypeAnn{SourceSpan(), Box<TsType>(position_ref(Box<TsTypeParamInstantiation>(std::move(args))))});
  lit->members.insert(lit->members.begin(), TsInterfaceMember(std::move(member)));
}

void SourcePositionInjector::add_position_prop(ObjectLit& lit, const Ident& name) {
  for (const ObjectLitItem& item : lit.props) {
    const auto* prop = item.get_if<Box<Prop>>();
    const auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
    const auto* key = kv ? kv->key.get_if<Ident>() : nullptr;
    if (key && key->sym.str() == kPositionMember) return;
  }
  Prop prop(KeyValueProp{PropKey(tk::ident({.span = SourceSpan(), .name = Atom(kPositionMember)})),
                         make_source_map_position(name)});
  lit.props.insert(lit.props.begin(), ObjectLitItem(Box<Prop>(std::move(prop))));
}

// Handles three forms: `{...} as ZEKJSONObject`, `new ZEKJSONObject(...)` and `x: ZEKJSONObject =
// {...}`. The initializer's own shape picks the branch, so the annotation counts only for a bare
// object literal. Destructuring patterns and declarators without an initializer are left alone.
void SourcePositionInjector::rewrite_var_declarator(VarDeclarator& d) {
  auto* id = d.name.get_if<BindingIdent>();
  if (!id || !d.init) return;
  Expr& init = **d.init;
  if (auto* as = init.get_if<TsAsExpr>()) {
    if (is_plain_ref_named(*as->type_ann, "ZEKJSONObject"))
      if (auto* lit = as->expr->get_if<ObjectLit>()) add_position_prop(*lit, id->id);
  } else if (auto* n = init.get_if<NewExpr>()) {
    if (!is_ident_named(*n->callee, "ZEKJSONObject")) return;
    // `new ZEKJSONObject` without parentheses has no argument list, so an empty one is made before
    // the scan and the append.
    if (!n->args) n->args = List<ExprOrSpread>{};
    for (const ExprOrSpread& a : *n->args)
      if (is_position_new(*a.expr)) return;
    // Appended last so that the written arguments keep their indices.
    n->args->push_back(ExprOrSpread{std::nullopt, make_source_map_position(id->id)});
  } else if (auto* lit = init.get_if<ObjectLit>()) {
    if (id->type_ann && is_plain_ref_named(*(*id->type_ann)->type_ann, "ZEKJSONObject")) add_position_prop(*lit, id->id);
  }
}

void SourcePositionInjector::visit_mut_decl(Decl& n) {
  if (auto* c = n.get_if<ClassDecl>()) {
    rewrite_class(c->ident, *c->class_);
  } else if (auto* a = n.get_if<Box<TsTypeAliasDecl>>()) {
    add_original_position(**a);
  } else if (auto* v = n.get_if<Box<VarDecl>>()) {
    for (VarDeclarator& d : (*v)->decls) rewrite_var_declarator(d);
  }
  // Descends after the rewrite, so declarations nested in function and method bodies are handled
  // too.
  visit::visit_mut_children_with(n, *this);
}

void ClassPositions::add(Recorded recorded) {
  if (recorded.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Inserting keeps the existing entry when a key is already present, so the first record for a
  // name start wins.
  positions_.insert(std::make_move_iterator(recorded.begin()), std::make_move_iterator(recorded.end()));
}

// The pointer leads into the hash map, where a later insertion can move entries. Look up only
// after all modules have been added.
const ClassPositions::Position* ClassPositions::find(uint32_t name_start) const {
  auto it = positions_.find(name_start);
  return it == positions_.end() ? nullptr : &it->second;
}

void inject_source_positions(List<ModuleItem>& items, std::string file_name, const SourceFileMap& files,
                             TargetLanguage target, ClassPositions* deferred) {
  // Positions gather in a local list during the walk, so the shared map is locked once per module,
  // not once per class.
  ClassPositions::Recorded recorded;
  SourcePositionInjector pass(std::move(file_name), files, target, deferred ? &recorded : nullptr);
  for (auto& item : items) visit::visit_mut_with(item, pass);
  if (deferred) deferred->add(std::move(recorded));
}

std::optional<std::pair<size_t, ClassMember>> late_position_method(const ClassPositions& positions, const Ident& name,
                                                                   const Class& cls, TargetLanguage target) {
  const ClassPositions::Position* at = positions.find(name.span.lo.value);
  if (!at || has_position_method(cls)) return std::nullopt;
  // The method came first; what the passes put before it: the properties made of constructor
  // parameters (placeless, without accessors), or the constructor made for a class without one.
  size_t i = 0;
  // With had_constructor false, a body of two parameter properties, a made constructor and `foo`
  // gives index 3; with it true, the constructor stops the scan at 2. If every member is skipped,
  // the index equals the body's size and the method goes last.
  for (; i < cls.body.size(); ++i) {
    const ClassMember& m = cls.body[i];
    const auto* prop = m.get_if<Box<ClassProp>>();
    const bool param_prop = prop && (*prop)->span.is_dummy() && !(*prop)->getter && !(*prop)->setter;
    if (!param_prop && !(m.is<Box<Constructor>>() && !at->had_constructor)) break;
  }
  return std::pair(i, position_method(position_new(at->name, at->file, at->line, at->column), target));
}

namespace {

class LatePositionAdder : public visit::VisitMut {
 public:
  LatePositionAdder(const ClassPositions& positions, TargetLanguage target) : positions_(positions), target_(target) {}

  void visit_mut_decl(Decl& n) override {
    if (auto* c = n.get_if<ClassDecl>()) add(c->ident, *c->class_);
    visit::visit_mut_children_with(n, *this);
  }

 private:
  void add(const Ident& name, Class& cls) {
    auto made = late_position_method(positions_, name, cls, target_);
    if (!made) return;
    // Room for one member more, not twice the members: the list is as long as the tree lives.
    cls.body.reserve(cls.body.size() + 1);
    // The place is an index, not an iterator, so it stays valid when the reserve above reallocates
    // the list.
    cls.body.insert(cls.body.begin() + ptrdiff_t(made->first), std::move(made->second));
  }

  const ClassPositions& positions_;
  TargetLanguage target_;
};

}  // namespace

// Run this after the passes that add members, as the index is worked out from the body as it
// stands. A second run changes nothing, since late_position_method gives none once the method
// exists.
void add_late_position_methods(List<ModuleItem>& items, const ClassPositions& positions, TargetLanguage target) {
  if (positions.empty()) return;
  LatePositionAdder pass(positions, target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
