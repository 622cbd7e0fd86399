#pragma once
// A road's last walk over the finished tree can note the names the source map is given
// (ModuleIdentCollector's, read as that collector would read the tree the walk leaves) on its
// way, which saves the road a walk of its own. `noted` says whether `table` holds them: a
// rewrite that changes a name once it is noted leaves it false, and the road reads the names
// itself.

namespace zek::utils {

class NamesByPos;

struct NotedNames {
  NamesByPos* table;
  bool noted = false;
};

}  // namespace zek::utils
