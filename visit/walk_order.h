#pragma once
// Nodes whose default walk departs from field-declaration order. A specialisation of
// WalkOrder<T> lists the walked fields in walk order; fields it leaves out are not walked.
#include "ast/nodes.h"

namespace zek::visit {

template <typename T>
struct WalkOrder;

template <typename T>
concept HasWalkOrder = requires { WalkOrder<T>::kCustom; };

}  // namespace zek::visit
