/*
 * Checks how tags in doc comments become syntax on the members and type aliases they precede. For
 * each row, parse fills a comment store along with the tree, annotate_doc_comments reads the store
 * and changes the module body for the row's target, and the printed text is compared. The target
 * matters because the same tag can add an import, change a name or do nothing, depending on the
 * language.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/doc_comments.h"

namespace zek::transforms {
namespace transforms_common_doc_comments_test {

using namespace zek::pass_test;
using ast::TargetLanguage;

struct Case {
  const char* name;
  TargetLanguage target;
  const char* src;
  const char* want;
};

constexpr auto K = TargetLanguage::Kotlin;
constexpr auto S = TargetLanguage::Swift;
constexpr auto A = TargetLanguage::ArkTS;

// The rows pin down how loosely tags are read. After @default, blanks are skipped but a line break
// is not, and the value is matched by its beginning and by case: "trueish" gives true, "True"
// gives nothing. A comment without a usable default lets the next one be tried, whereas a
// @JSON_FIELD without quotes ends the search, so the "y" after it is not used. When one comment
// holds both @implements tags, Codable comes before JSExport whatever their order in the comment.
// With comments in both positions, the one at "type" is applied first, giving
// "T:JSExport:Codable".
TEST(DocCommentAnnotator, TurnsTagsIntoSyntax) {
  HygieneHolder h;
  const Case cases[] = {
      {"default true", S, "interface I {\n/** @default true */\na: boolean }", "interface I {\n"
       "    a: boolean = true;\n"
       "}\n"},
      {"default false after blanks", S, "interface I {\n// @default  false\na: boolean }",
       "interface I {\n"
       "    a: boolean = false;\n"
       "}\n"},
      {"default 1", S, "interface I {\n/** @default 1 */\na: number }", "interface I {\n"
       "    a: number;\n"
       "}\n"},
      {"default then line break", S, "interface I {\n/** @default\ntrue */\na: boolean }",
       "interface I {\n"
       "    a: boolean;\n"
       "}\n"},
      {"default True", S, "interface I {\n/** @default True */\na: boolean }", "interface I {\n"
       "    a: boolean;\n"
       "}\n"},
      {"default trueish", S, "interface I {\n/** @default trueish */\na: boolean }",
       "interface I {\n"
       "    a: boolean = true;\n"
       "}\n"},
      {"first comment with a value wins", S, "interface I {\n/** @default x */\n/** @default false */\na: boolean }",
       "interface I {\n"
       "    a: boolean = false;\n"
       "}\n"},
      {"type literal", S, "type T = {\n/** @default true */\na: boolean };", "type T = {\n"
       "    a: boolean = true;\n"
       "};\n"},
      {"json field", S, "interface I {\n/** @JSON_FIELD \"user_name\" */\nb: string }",
       "interface I {\n"
       "    b<SerializedName_user_name>: string;\n"
       "}\n"},
      {"json field, two names", S, "interface I {\n/** @JSON_FIELD \"x\" \"y\" */\nb: string }",
       "interface I {\n"
       "    b<SerializedName_x>: string;\n"
       "}\n"},
      {"json field without quotes stops", S,
       "interface I {\n/** @JSON_FIELD x */\n/** @JSON_FIELD \"y\" */\nb: string }",
       "interface I {\n"
       "    b: string;\n"
       "}\n"},
      {"json field on kotlin imports once", K,
       "interface I {\n/** @JSON_FIELD \"x\" */\na: string;\n/** @JSON_FIELD \"y\" */\nb: string }",
       "import SerializedName from \"io.tarvex.zek.gson.annotations.SerializedName\";\n"
       "interface I {\n"
       "    a<SerializedName_x>: string;\n"
       "    b<SerializedName_y>: string;\n"
       "}\n"},
      {"json field on arkts, no import", A, "interface I {\n/** @JSON_FIELD \"x\" */\na: string }",
       "interface I {\n"
       "    a<SerializedName_x>: string;\n"
       "}\n"},
      {"codable", S, "/** @implements {Codable} */\ntype T = { a: number };", "type T:Codable = {\n"
       "    a: number;\n"
       "};\n"},
      {"both tags", S, "/** @implements {JSExport} @implements {Codable} */\ntype T = { a: number };",
       "type T:Codable:JSExport = {\n"
       "    a: number;\n"
       "};\n"},
      {"kotlin ignores implements", K, "/** @implements {Codable} */\ntype T = { a: number };",
       "type T = {\n"
       "    a: number;\n"
       "};\n"},
      {"union alias keeps its name", S, "/** @implements {Codable} */\ntype T = A | B;", "type T = A | B;\n"},
      {"before export", S, "/** @implements {Codable} */\nexport type T = { a: number };",
       "export type T:Codable = {\n"
       "    a: number;\n"
       "};\n"},
      {"between export and type", S, "export /** @implements {JSExport} */ type T = { a: number };",
       "export type T:JSExport = {\n"
       "    a: number;\n"
       "};\n"},
      // The alias rule runs first (the comment at "type"), then the export rule.
      {"both positions", S,
       "/** @implements {Codable} */\nexport /** @implements {JSExport} */ type T = { a: number };",
       "export type T:JSExport:Codable = {\n"
       "    a: number;\n"
       "};\n"},
      {"methods are not read", S, "interface I {\n/** @default true */\nm(): boolean }", "interface I {\n"
       "    m(): boolean;\n"
       "}\n"},
      {"trailing comments are not read", S, "interface I { a: boolean /** @default true */ }",
       "interface I {\n"
       "    a: boolean;\n"
       "}\n"},
  };
  for (const auto& c : cases) {
    // Each row gets its own store, so comments collected from one source cannot attach to the next
    // one.
    CommentStore store;
    // The store has to be passed to parse, as this is where it receives the comments that the
    // annotator reads on the next line.
    auto m = parse(c.src, &store);
    annotate_doc_comments(store, c.target, m.body);
    // The comparison is on printed text, not on a parsed expectation, which is why the expected
    // strings spell out the indentation and the final line break.
    expect_printed(m, c.want, c.name);
  }
}

// The two targets take different branches on this source: Kotlin adds the SerializedName import
// and ignores @implements, while Swift adds no import and extends the alias name with both tags.
TEST(DocCommentAnnotator, Deterministic) {
  for (auto target : {K, S}) {
    expect_deterministic_with_comments(
        "interface I {\n/** @default true */\na: boolean;\n/** @JSON_FIELD \"n\" */\nb: string }\n"
        "/** @implements {Codable} @implements {JSExport} */\ntype T = { a: number };",
        [&](ast::Module& m, CommentStore& store) { annotate_doc_comments(store, target, m.body); }, "doc comments");
  }
}

}  // namespace
}  // namespace zek::transforms
