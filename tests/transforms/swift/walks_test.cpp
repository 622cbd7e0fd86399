// Which Swift passes enter type-level syntax, where that is not what their base walk does:
// the Date rewriter walks types; the object-property expansion never enters them (no object
// literal stands in a type). Each row lists what the walk reaches (see walk_recording.h).
// The profile table holds every Swift pass with a tree walk of its own: the renamers, the
// parameter rewriters, the AnyHashable rewrite and the Set type-argument eraser reach names,
// parameters and references inside types; the others rewrite nothing there and leave every
// annotation and type argument out.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "tests/support/walk_recording.h"
#include "transforms/swift/any_hashable.h"
#include "transforms/swift/argument_labels.h"
#include "transforms/swift/builtin_names.h"
#include "transforms/swift/class_adjustments.h"
#include "transforms/swift/dates.h"
#include "transforms/swift/errors.h"
#include "transforms/swift/escaping_closures.h"
#include "transforms/swift/fn_args.h"
#include "transforms/swift/instanceof.h"
#include "transforms/swift/new_array.h"
#include "transforms/swift/object_props.h"
#include "transforms/swift/override_accessors.h"
#include "transforms/swift/promises.h"
#include "transforms/swift/set_type_args.h"
#include "transforms/swift/struct_inits.h"
#include "transforms/swift/switch_defaults.h"

namespace zek::swift {
namespace {

using namespace zek::pass_test;

TEST(SwiftWalks, TypeLevelSyntax) {
  HygieneHolder h;
  const char* src = "let v: A<B> = new Date(); f<C>(x);";
  auto dates = parse(src);
  EXPECT_EQ(types_reached<SwiftDateRewriter>(dates), "ann type args type args type") << "dates";
  auto props = parse(src);
  EXPECT_EQ(types_reached<SwiftObjectPropExpander>(props), "ann args") << "object properties";
}

TEST(SwiftWalks, TypeProfiles) {
  HygieneHolder h;
  const char* src = "let v: A<B> = new Date(); f<C>(x);";
  const std::string walks = "ann type args type args type";
  const std::string skips = "ann args";
  struct Row {
    const char* pass;
    std::string (*reached)(ast::Module&);
    const std::string& want;
  };
  const Row rows[] = {
      {"boolean renamer", [](ast::Module& m) { return types_reached<SwiftBooleanRenamer>(m); }, walks},
      {"number renamer", [](ast::Module& m) { return types_reached<SwiftNumberRenamer>(m); }, walks},
      {"errors", [](ast::Module& m) { return types_reached<SwiftErrorRewriter>(m); }, walks},
      {"escaping closures",
       [](ast::Module& m) { return types_reached<SwiftEscapingClosures>(m, transforms::FnAliasTable{}); }, walks},
      {"any-hashable", [](ast::Module& m) { return types_reached<SwiftAnyHashableRewriter>(m); }, walks},
      {"Set type arguments", [](ast::Module& m) { return types_reached<SwiftSetTypeArgEraser>(m); }, walks},
      {"instanceof", [](ast::Module& m) { return types_reached<SwiftInstanceofRewriter>(m); }, skips},
      {"new array", [](ast::Module& m) { return types_reached<SwiftNewArrayRewriter>(m); }, skips},
      {"get/set", [](ast::Module& m) { return types_reached<SwiftGetSetRewriter>(m); }, skips},
      {"implements", [](ast::Module& m) { return types_reached<SwiftImplementsRewriter>(m); }, skips},
      {"worker task init", [](ast::Module& m) { return types_reached<SwiftWorkerTaskInit>(m); }, skips},
      {"promises", [](ast::Module& m) { return types_reached<SwiftPromiseLowering>(m); }, skips},
      {"struct inits", [](ast::Module& m) { return types_reached<SwiftStructInitRewriter>(m, false, false); }, skips},
      {"switch defaults", [](ast::Module& m) { return types_reached<SwiftSwitchDefaultAdder>(m); }, skips},
      {"argument labels", [](ast::Module& m) { return types_reached<SwiftArgumentLabelRewriter>(m); }, skips},
      {"function arguments", [](ast::Module& m) { return types_reached<SwiftFnArgToArrowRewriter>(m); }, skips},
  };
  for (const auto& row : rows) {
    auto m = parse(src);
    EXPECT_EQ(row.reached(m), row.want) << row.pass;
  }
}

}  // namespace
}  // namespace zek::swift
