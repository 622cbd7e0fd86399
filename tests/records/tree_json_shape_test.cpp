// Properties every written tree has, whatever its nodes: well-formed compact JSON, "type" first
// in every node object, no key twice in one object; and depth that does not grow the stack.
#include <gtest/gtest.h>


#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "ast/reflect.h"
#include "tests/support/run_on_stack.h"
#include "tree_json_support.h"

namespace zek::tree_json_test {
namespace records_tree_json_shape_test {

// Checks one JSON text: parses, every object's keys are distinct, and every object starts
// with "type" unless it is one of the untagged records (span, argument, function).
std::string shape_fault(const std::string& text) {
  struct Open {
    std::set<std::string> keys;
    bool first = true;
  };
  std::vector<Open> open;
  std::string fault;
  auto cb = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (event == E::object_start) open.push_back({});
    if (event == E::object_end) open.pop_back();
    if (event == E::key && fault.empty()) {
      std::string key = parsed.get<std::string>();
      Open& o = open.back();
      if (!o.keys.insert(key).second) fault = "key written twice: " + key;
      if (o.first && key != "type" && key != "start" && key != "spread" && key != "params")
        fault = "object starting with " + key;
      o.first = false;
    }
    return true;
  };
  try {
    nlohmann::json parsed = nlohmann::json::parse(text, cb);
    if (!parsed.is_object() && !parsed.is_array()) return "not a JSON object";
  } catch (const std::exception& e) {
    return std::string("not JSON: ") + e.what();
  }
  if (text.find_first_of(" \n\t\r") != std::string::npos) return "whitespace in compact output";
  return fault;
}

TEST(TreeJsonShape, EveryNodeKindWithDefaults) {
  size_t kinds = 0;
  for_each_node_type([&](auto tag) {
    using T = typename decltype(tag)::type;
    T node{};
    std::string text = json(node);
    SCOPED_TRACE(std::string(NodeTraits<T>::name) + ": " + text);
    EXPECT_EQ(shape_fault(text), "");
    ++kinds;
  });
  EXPECT_GT(kinds, 150u);
}

TEST(TreeJsonShape, EveryVariantOfTheNodeEnums) {
  // Each variant of each choice type, with the variant's default payload.
  for_each_node_type([&](auto tag) {
    using T = typename decltype(tag)::type;
    if constexpr (NodeTraits<T>::is_enum) {
      auto each = [&]<typename... Ps>(TypeList<void, Ps...>) {
        (
            [&] {
              T node{Ps{}};
              std::string text = json(node);
              SCOPED_TRACE(std::string(NodeTraits<T>::name) + "::" + std::string(node.variant_name()) + ": " + text);
              EXPECT_EQ(shape_fault(text), "");
              // A choice never adds a level: the enum writes exactly what its payload writes.
              std::string payload_text;
              node.visit([&](const auto& p) {
                using P = std::remove_cvref_t<decltype(p)>;
                if constexpr (is_box<P>::value) payload_text = json(*p);
                else payload_text = json(p);
              });
              EXPECT_EQ(text, payload_text);
            }(),
            ...);
      };
      each(typename T::Payloads{});
    }
  });
}

Expr chain(int depth) {
  Expr e = Ident{S, Atom("leaf"), false};
  for (int i = 0; i < depth; ++i) {
    e = i % 2 ? Expr(ParenExpr{S, Box<Expr>(std::move(e))})
              : Expr(BinExpr{S, BinaryOperator::Add, S, Box<Expr>(std::move(e)), Box<Expr>(Expr(I("r")))});
  }
  return e;
}

TEST(TreeJsonShape, DeepChainDoesNotGrowTheStack) {
  const int depth = 200000;
  Expr e = chain(depth);
  std::string text = json(e);
  std::string span = R"({"start":1,"end":2,"ctxt":0})";
  std::string ident_r = golden("@r");
  std::string paren_open = R"({"type":"ParenthesisExpression","span":)" + span + R"(,"expression":)";
  std::string bin_open = R"({"type":"BinaryExpression","span":)" + span + R"(,"operator":"+","opSpan":)" + span + R"(,"left":)";
  std::string expected;
  for (int i = depth - 1; i >= 0; --i) expected += i % 2 ? paren_open : bin_open;
  expected += golden("@leaf");
  for (int i = 0; i < depth; ++i) expected += i % 2 ? "}" : ",\"right\":" + ident_r + "}";
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);
}

TEST(TreeJsonShape, DeeplyNestedBlocksAndLists) {
  // Each block holds an if-statement whose body is the next block: lists nested 2 * depth
  // deep. (The boxed if-body keeps the tree's own teardown of the nest flat.)
  const int depth = 100000;
  Stmt s = EmptyStmt{S};
  for (int i = 0; i < depth; ++i) {
    List<Stmt> stmts;  // built by moves: a braced list would copy the whole nest each time
    stmts.push_back(IfStmt{S, E("c"), Box<Stmt>(std::move(s))});
    stmts.push_back(EmptyStmt{S});
    s = BlockStmt{S, std::move(stmts)};
  }
  std::string text = json(s);
  size_t blocks = 0;
  for (size_t at = text.find("BlockStatement"); at != std::string::npos; at = text.find("BlockStatement", at + 1)) ++blocks;
  EXPECT_EQ(blocks, static_cast<size_t>(depth));
  EXPECT_EQ(text.substr(text.size() - 3), "}]}");
}

TEST(TreeJsonShape, AppendsToTheGivenText) {
  std::string out = "prefix:";
  records::serialize_module(Module{S}, out);
  EXPECT_EQ(out, golden(R"(prefix:{"type":"Module","span":$S,"body":[],"package":null})"));
}

TEST(TreeJsonShape, ConcurrentWritersAgree) {
  Module m{S};
  for (int i = 0; i < 200; ++i) {
    m.body.push_back(ModuleItem(Stmt(ExprStmt{S, Box<Expr>(chain(20))})));
    m.body.push_back(ModuleItem(Stmt(Decl(ClassDecl{I("C"), false, Box<Class>(Class{S})}))));
  }
  std::string reference;
  records::serialize_module(m, reference);
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) threads.emplace_back([&m, &r] { records::serialize_module(m, r); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_TRUE(r == reference);
  EXPECT_EQ(shape_fault(reference), "");
}


// The writer nests objects on the stack up to a fixed depth and queues what lies deeper; the
// text must not depend on where that happens. Arrays with elements after the nested one and
// binary expressions with a key after it, alternating, at depths around multiples of the
// limit.
TEST(TreeJsonShape, NestingPastTheStackDepthKeepsTheOrder) {
  const std::string span = R"({"start":1,"end":2,"ctxt":0})";
  const std::string array_open =
      R"({"type":"ArrayExpression","span":)" + span + R"(,"elements":[{"spread":null,"expression":)";
  const std::string array_close = R"(},null,{"spread":null,"expression":)" + golden("@x") + "}]}";
  const std::string bin_open =
      R"({"type":"BinaryExpression","span":)" + span + R"(,"operator":"+","opSpan":)" + span + R"(,"left":)";
  const std::string bin_close = ",\"right\":" + golden("@r") + "}";
  for (int depth : {1, 2, 150, 199, 200, 201, 202, 399, 400, 401, 1000, 5001}) {
    SCOPED_TRACE(depth);
    Expr e = E("leaf");
    for (int i = 0; i < depth; ++i) {
      if (i % 2 == 0) {
        List<Opt<ExprOrSpread>> elems;
        elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(std::move(e))});
        elems.push_back(std::nullopt);
        elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(E("x"))});
        e = Expr(ArrayLit{S, std::move(elems)});
      } else {
        e = Expr(BinExpr{S, BinaryOperator::Add, S, Box<Expr>(std::move(e)), Box<Expr>(E("r"))});
      }
    }
    std::string expected;
    for (int i = depth - 1; i >= 0; --i) expected += i % 2 == 0 ? array_open : bin_open;
    expected += golden("@leaf");
    for (int i = 0; i < depth; ++i) expected += i % 2 == 0 ? array_close : bin_close;
    std::string text = json(e);
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
  }
}

// Flags and keys that follow a nested child (an arrow's flags after its body, a parameter
// list before it) are written the same at any depth, whether the child was written on the
// stack or queued: the text of a nest is the text of one level repeated around the leaf.
TEST(TreeJsonShape, FlagsAfterANestedChildAtAnyDepth) {
  auto arrow = [](Expr body, bool flag) {
    List<Pat> params;
    params.push_back(Pat(B("p")));
    return Expr(ArrowExpr{S, std::move(params), Box<ArrowBody>(ArrowBody(Box<Expr>(std::move(body)))), flag, !flag, flag});
  };
  const std::string leaf = json(E("leaf"));
  std::string open[2], close[2];
  for (int f = 0; f < 2; ++f) {
    std::string one = json(arrow(E("leaf"), f == 1));
    size_t at = one.find(leaf);
    ASSERT_NE(at, std::string::npos);
    open[f] = one.substr(0, at);
    close[f] = one.substr(at + leaf.size());
    ASSERT_NE(close[f].find(f == 1 ? "\"async\":true" : "\"async\":false"), std::string::npos) << close[f];
  }
  for (int depth : {2, 199, 200, 201, 400, 401, 1500}) {
    SCOPED_TRACE(depth);
    Expr e = E("leaf");
    for (int i = 0; i < depth; ++i) e = arrow(std::move(e), i % 3 == 0);
    std::string expected;
    for (int i = depth - 1; i >= 0; --i) expected += open[i % 3 == 0];
    expected += leaf;
    for (int i = 0; i < depth; ++i) expected += close[i % 3 == 0];
    EXPECT_TRUE(json(e) == expected);
  }
}

// Long lists of deep elements: each element is queued separately once the stack depth is
// reached inside the first one.
TEST(TreeJsonShape, ListOfDeepElements) {
  Module m{S};
  for (int i = 0; i < 50; ++i) m.body.push_back(ModuleItem(Stmt(ExprStmt{S, Box<Expr>(chain(i * 13))})));
  std::string text;
  records::serialize_module(m, text);
  std::string expected = golden(R"({"type":"Module","span":$S,"body":[)");
  for (int i = 0; i < 50; ++i) {
    if (i) expected += ',';
    expected += golden(R"({"type":"ExpressionStatement","span":$S,"expression":)") + json(chain(i * 13)) + "}";
  }
  expected += "],\"package\":null}";
  EXPECT_TRUE(text == expected);
  EXPECT_EQ(shape_fault(text), "");
}


// The writer's own nesting on the stack is bounded: a deep tree is written on a thread with a
// small stack (1 MB, room for sanitizer builds; the worker threads usually have 8 MB).
TEST(TreeJsonShape, DeepTreesFitASmallThreadStack) {
  Expr e = chain(100000);
  std::string reference = json(e);
  std::string out;
  zek::testing::run_on_stack(1024 * 1024, [&] { records::serialize_node(e, out); });
  EXPECT_TRUE(out == reference);
}

}  // namespace records_tree_json_shape_test
}  // namespace zek::tree_json_test
