// Boolean becomes Bool and Number becomes NSNumber, wherever the names stand.
#include <gtest/gtest.h>

#include "swift_pass_support.h"
#include "transforms/swift/builtin_names.h"

namespace zek::swift_pass_test {
namespace {

Pass both() {
  return [](ast::Module& m) {
    swift::SwiftBooleanRenamer b;
    visit::visit_mut_with(m.body, b);
    swift::SwiftNumberRenamer n;
    visit::visit_mut_with(m.body, n);
  };
}

TEST(SwiftBooleanAndNumberRenamers, Table) {
  expect_table(
      {
          {"let b: Boolean = Boolean(x);", "let b: Bool = Bool(x);\n"},
          {"Number.MAX_VALUE; x as Number; let a: Array<Boolean>;",
           "NSNumber.MAX_VALUE;\nx as NSNumber;\nlet a: Array<Bool>;\n"},
          // Keyword types are no identifiers.
          {"let n: number; let f: boolean;", "let n: number;\nlet f: boolean;\n"},
          // Only the exact names.
          {"boolean; BOOLEAN; Booleans; NumberFormat; isNumber;", "boolean;\nBOOLEAN;\nBooleans;\nNumberFormat;\nisNumber;\n"},
          // A property name after a dot is an identifier; strings and template text are not.
          {"obj.Number; 'Number'; `Boolean ${Boolean}`;", "obj.NSNumber;\n'Number';\n`Boolean ${Bool}`;\n"},
          // A declaration of the module under the name is renamed with its uses.
          {"function Number() {} Number();", "function NSNumber() {}\nNSNumber();\n"},
          // Labels, type-parameter names, both names of a qualified type name, private names
          // and the keys of patterns and object literals are identifiers too.
          {"Boolean: for (;;) { if (a) break Boolean; continue Boolean; }",
           "Bool: for(;;){\n    if (a) break Bool;\n    continue Bool;\n}\n"},
          {"function f<Number extends Number = Number>(p: Boolean.Boolean) {} class C { #Number = 1; }",
           "function f<NSNumber extends NSNumber = NSNumber>(p: Bool.Bool) {}\nclass C {\n    #NSNumber = 1;\n}\n"},
          {"const { Boolean, Number: n = 1 } = o; ({ Boolean, Number: 2, get Boolean() { return 3; } });",
           "const { Bool , NSNumber: n = 1  } = o;\n({\n    Bool,\n    NSNumber: 2,\n    get Bool () {\n        return 3;\n    }\n});\n"},
          // Neither new name matches again.
          {"Bool; NSNumber;", "Bool;\nNSNumber;\n"},
      },
      both());
}

}  // namespace
}  // namespace zek::swift_pass_test
