#include "bundler/alias_inline.h"

#include <mutex>
#include <optional>
#include <vector>

#include <oneapi/tbb/parallel_for.h>

#include <fmt/format.h>

#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

using AliasMap = absl::flat_hash_map<IdentKey, IdentKey>;

std::string alias_text(const IdentKey& k) { return fmt::format("{}#{}", k.sym.str(), k.ctxt.id); }

// An alias and the binding it names, in the order the collector met them.
using AliasList = std::vector<std::pair<IdentKey, IdentKey>>;

// The collect side: statements of item lists and the statements nested in them without
// braces (branches, loop bodies and heads), never blocks, functions or types.
class AliasCollector final : public visit::Visit {
 public:
  AliasCollector(HygieneContext injected, AliasList& found) : injected_(injected), found_(found) {}

  // Of the items of a namespace body, as of the lists themselves, only statements.
  void visit_module_item(const ModuleItem& n) override {
    if (const auto* s = n.get_if<Stmt>()) visit_stmt(*s);
  }
  void visit_block_stmt(const BlockStmt&) override {}
  void visit_function(const Function&) override {}
  void visit_ts_type(const TsType&) override {}
  void visit_ts_interface_decl(const TsInterfaceDecl&) override {}
  void visit_ts_type_alias_decl(const TsTypeAliasDecl&) override {}

  void visit_var_decl(const VarDecl& n) override {
    if (n.span.ctxt != injected_ || n.kind != VarDeclKind::Const) return;
    for (const auto& d : n.decls) visit_var_declarator(d);
  }

  void visit_var_declarator(const VarDeclarator& n) override {
    visit::visit_children_with(n, *this);
    const auto* name = n.name.get_if<BindingIdent>();
    const Ident* value = n.init ? (*n.init)->get_if<Ident>() : nullptr;
    if (!name || !value) return;
    found_.emplace_back(to_key(name->id), to_key(*value));
  }

 private:
  HygieneContext injected_;
  AliasList& found_;
};

// The rewrite side, one per item list.
class AliasRewriter final : public visit::VisitMut {
 public:
  explicit AliasRewriter(const AliasMap& targets) : targets_(targets) {}

  void visit_mut_ident(Ident& n) override { rewrite(n); }

  // A shorthand property keeps its key when its value takes another name (the key's text, also
  // when the context stays the same: the object's property keeps its name).
  void visit_mut_prop(Prop& n) override {
    auto* shorthand = n.get_if<Ident>();
    if (!shorthand) {
      visit::visit_mut_children_with(n, *this);
      return;
    }
    Ident before = *shorthand;
    rewrite(*shorthand);
    if (shorthand->sym == before.sym) return;
    Ident value = *shorthand;
    // A property name binds nothing: it keeps its place, not its context, so no later
    // renaming of a binding reaches it.
    before.span.ctxt = HygieneContext::empty();
    n = Prop(KeyValueProp{PropKey(std::move(before)), Box<Expr>(Expr(std::move(value)))});
  }

  // Names of properties and members are no references: only a computed one is read.
  void visit_mut_prop_key(PropKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_member_key(MemberKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_super_key(SuperKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_mut_children_with(n, *this);
  }

  // The exported name stays what it was; only the local side is a reference.
  void visit_mut_export_named_specifier(ExportNamedSpecifier& n) override {
    if (!n.exported) n.exported = n.orig;
    if (auto* orig = n.orig.get_if<Ident>()) rewrite(*orig);
  }

  void visit_mut_var_declarators(List<VarDeclarator>& n) override {
    std::erase_if(n, [&](const VarDeclarator& d) {
      const auto* name = d.name.get_if<BindingIdent>();
      return name && targets_.contains(to_key(name->id));
    });
    for (auto& d : n) visit_mut_var_declarator(d);
  }

  // A declaration left without declarators goes, on the way out of it (the hook keeps long
  // chains of statements in one activation).
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<Stmt, Decl>();
  void leave_stmt(Stmt& n) override {
    const auto* d = n.get_if<Decl>();
    const auto* var = d ? d->get_if<Box<VarDecl>>() : nullptr;
    if (var && (*var)->decls.empty()) n = Stmt(EmptyStmt{SourceSpan()});
  }

  void visit_mut_module_items(List<ModuleItem>& n) override {
    visit::prime_walk(*this);
    for (auto& item : n) visit_mut_module_item(item);
    std::erase_if(n, [](const ModuleItem& item) {
      const auto* s = item.get_if<Stmt>();
      return s && s->is<EmptyStmt>();
    });
  }

 private:
  // A use of an alias names the end of its chain, without the place of the use.
  void rewrite(Ident& n) {
    if (targets_.empty()) return;
    auto it = targets_.find(to_key(n));
    if (it == targets_.end()) return;
    // The reference keeps its place: it is still the source's, written with the name it now
    // reads (a later pass takes a name without a place for one the bundler made up).
    n = Ident{SourceSpan(n.span.lo, n.span.hi, it->second.ctxt), it->second.sym, false};
  }

  const AliasMap& targets_;
};

// Each alias with the end of its chain; aliases that lead round in a cycle are dropped, so
// they stay as written. Each alias is followed once: a walk stops at an alias whose end is
// already known (or known to be none) and gives every alias it passed that same outcome, so
// long chains that share their tails (a cycle of `export *` modules makes one per name and
// module) cost no more than their aliases.
AliasMap chain_ends(const AliasMap& aliases) {
  AliasMap ends;
  absl::flat_hash_set<IdentKey> cyclic;  // aliases that lead into a cycle
  std::vector<IdentKey> path;
  absl::flat_hash_set<IdentKey> on_path;
  for (const auto& [alias, first] : aliases) {
    if (ends.contains(alias) || cyclic.contains(alias)) continue;
    path.clear();
    on_path.clear();
    IdentKey at = alias;
    std::optional<IdentKey> end;
    while (true) {
      if (auto known = ends.find(at); known != ends.end()) {
        end = known->second;
        break;
      }
      if (cyclic.contains(at) || on_path.contains(at)) break;
      auto next = aliases.find(at);
      if (next == aliases.end()) {
        end = at;
        break;
      }
      path.push_back(at);
      on_path.insert(at);
      at = next->second;
    }
    for (const IdentKey& passed : path) {
      if (end) ends.emplace(passed, *end);
      else cyclic.insert(passed);
    }
  }
  return ends;
}

}  // namespace

std::optional<SourcePos> inline_aliases(HygieneContext injected, MergedModules& record) {
  std::vector<List<ModuleItem>*> lists;
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) { lists.push_back(&items); });
  std::mutex mu;
  std::optional<SourcePos> stopped;
  // A walk stopped for depth notes it, and its place, on the thread it ran on, which may be one
  // of the pool's: they are read there, and handed back.
  auto note_stop = [&] {
    if (!visit::take_walk_too_deep()) return;
    const SourcePos at = visit::walk_stop_place();
    std::lock_guard lock(mu);
    if (!stopped || stopped->value == 0) stopped = at;
  };
  // Each list's aliases are collected on its own; they are joined in the lists' order, as one
  // collection of all of them meets them.
  std::vector<AliasList> found(lists.size());
  tbb::parallel_for(size_t{0}, lists.size(), [&](size_t i) {
    AliasCollector collect(injected, found[i]);
    for (const auto& item : *lists[i])
      if (const auto* s = item.get_if<Stmt>()) collect.visit_stmt(*s);
    note_stop();
  });
  AliasMap aliases;
  for (const AliasList& list : found) {
    for (const auto& [alias, target] : list) {
      auto [at, inserted] = aliases.try_emplace(alias, target);
      if (!inserted)
        stop(fmt::format("internal error: entered unreachable code: Multiple identifiers equivalent up to span "
                         "hygiene found: {}\nFirst = {}\nSecond = {}",
                         alias_text(alias), alias_text(at->second), alias_text(target)));
    }
  }
  const AliasMap targets = chain_ends(aliases);
  tbb::parallel_for(size_t{0}, lists.size(), [&](size_t i) {
    AliasRewriter rewrite(targets);
    rewrite.visit_mut_module_items(*lists[i]);
    note_stop();
  });
  return stopped;
}

}  // namespace zek::bundler
