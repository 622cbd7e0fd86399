/*
 * Each short property is rebuilt in place as a key-value pair, and counted, once the walk has
 * finished with its children.
 */
#include "transforms/common/object_props.h"

namespace zek::transforms {

using namespace zek::ast;

void ObjectPropExpander::leave_prop(Prop& n) {
  if (auto* id = n.get_if<Ident>()) {
    // The copy is taken first, because the next line moves the identifier into the value and
    // leaves nothing for the key.
    Ident key = *id;
    Box<Expr> value(Expr(std::move(*id)));
    n = Prop(KeyValueProp{PropKey(std::move(key)), std::move(value)});
    ++changes_;
    return;
  }
  auto* m = n.get_if<MethodProp>();
  if (!m) return;
  if (target_ != TargetLanguage::Swift && !(m->key.is<Ident>() || m->key.is<Str>())) return;
  PropKey key = std::move(m->key);
  Box<Expr> value(Expr(FnExpr{std::nullopt, std::move(m->function)}));
  n = Prop(KeyValueProp{std::move(key), std::move(value)});
  ++changes_;
}

void expand_object_props(List<ModuleItem>& items, TargetLanguage target) {
  ObjectPropExpander pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
