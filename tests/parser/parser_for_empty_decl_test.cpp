// `for (let of x)` and the like: whether the word after the declaration keyword begins an
// empty declaration list is found by reading ahead and going back. The reading must leave no
// trace: the errors, the deferred module-mode errors and the comments come from the real
// reading alone. Each case runs as a module and as a script, in TypeScript and TSX.
#include <gtest/gtest.h>

#include <cstring>

#include "ast/debug.h"
#include "common/comments.h"
#include "parser/entries.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

struct ForHeadCase {
  const char* src;
  const char* module_errors;  // error_summary of the module reading
  const char* script_errors;  // error_summary of the script reading
  const char* left;           // the first field of the loop's debug text after `left: `
};

void PrintTo(const ForHeadCase& c, std::ostream* os) { *os << c.src; }

class ForEmptyDecl : public ::testing::TestWithParam<ForHeadCase> {};

std::string left_of(const std::string& debug) {
  size_t at = debug.find("left: ");
  if (at == std::string::npos) return "";
  size_t end = debug.find('(', at);
  return debug.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
}

TEST_P(ForEmptyDecl, ErrorsAndHead) {
  const ForHeadCase& c = GetParam();
  for (const SourceSyntax& syntax : {ts_syntax(), tsx_syntax()}) {
    ParsedModule m = parse_module(c.src, syntax);
    EXPECT_EQ(m.error_summary(), c.module_errors);
    if (m.ok()) {
      EXPECT_EQ(left_of(ast::debug_text(*m.module)), c.left);
    }
    EXPECT_EQ(parse_script(c.src, syntax).error_summary(), c.script_errors);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForEmptyDecl,
    ::testing::Values(ForHeadCase{"for (let of x) ;", "TS1123@8-8", "TS1123@8-8", "VarDecl"},
                      ForHeadCase{"for (const in x) ;", "TS1123@10-10", "TS1123@10-10", "VarDecl"},
                      ForHeadCase{"for (const of of xs) ;", "", "", "VarDecl"},
                      ForHeadCase{"for (let of a, b) ;", "!Expected@12-13", "!Expected@12-13", ""},
                      ForHeadCase{"for (let of (a, b)) ;", "TS1123@8-8", "TS1123@8-8", "VarDecl"},
                      ForHeadCase{"for (let of x of y) ;", "!Expected@12-13", "!Expected@12-13", ""},
                      ForHeadCase{"for (var in x) ;", "TS1123@8-8", "TS1123@8-8", "VarDecl"},
                      ForHeadCase{"for (let of 010) ;", "TS1123@8-8 TS1085@12-15 LegacyOctal@12-15", "TS1123@8-8 TS1085@12-15", "VarDecl"},
                      ForHeadCase{"for (let of '\\07') ;", "TS1123@8-8 LegacyOctal@13-15", "TS1123@8-8", "VarDecl"},
                      ForHeadCase{"for (let of yield) ;", "!Expected@12-17", "TS1123@8-8", ""},
                      ForHeadCase{"for (let of [a", "!Expected@12-13", "!Expected@12-13", ""},
                      ForHeadCase{"a: for (const of x) continue a;", "TS1123@13-13", "TS1123@13-13", "VarDecl"}));

// A comment inside the part read ahead is stored once, where the real reading meets it.
TEST(ForEmptyDecl, CommentReadAheadIsStoredOnce) {
  for (const char* src : {"for (let of /*c*/ x) ;", "for (const in /*c*/ x) ;", "for (const of /*c*/ of xs) ;"}) {
    SourceFile file(SourceName::anon(), src, SourcePos(1));
    std::vector<Error> errors;
    CommentStore comments;
    auto m = parse_module_source(file, ts_syntax(), 9, &comments, errors);
    size_t stored = 0;
    for (uint32_t p = 0; p <= std::strlen(src) + 2; ++p) {
      stored += comments.get_leading(SourcePos(p)).size() + comments.get_trailing(SourcePos(p)).size();
    }
    EXPECT_EQ(stored, 1u) << src;
  }
}

}  // namespace
}  // namespace zek::parser::testing
