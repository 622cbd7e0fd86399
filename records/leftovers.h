#pragma once
// What a finished call leaves to free: its syntax tree and the comments read with it. A compile
// that is asked to leave them hands them back in one of these instead of freeing them itself,
// so that the caller can free them once the result has gone back (see binding/host/late_frees.h).
namespace zek::records {

// What a call leaves behind; destroying it frees it.
class Leftovers {
 public:
  virtual ~Leftovers() = default;
};

}  // namespace zek::records
