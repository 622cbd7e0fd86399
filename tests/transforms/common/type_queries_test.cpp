/*
 * Checks the read-only questions that other passes ask about types, property names, decorators and
 * statements. Most tests are tables: a short source text is parsed, the node of interest is dug
 * out of the module, and the answer is turned into text so that an absent result reads "none".
 * parse_type supplies the types and type_text prints them back. The expected values record exactly
 * which wrappers (unions, parentheses, optional types, arrays) each query looks through, and the
 * queries differ in this.
 */
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/common/type_queries.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// The type written after `let x:` (the dialect reports intersections but builds them). The
// optional form T? is written only inside tuples, so here a trailing "?" makes the optional
// type of the rest, and "(T?)" the parenthesized optional type of T.
TsType parse_type(std::string_view text) {
  // Only the two ends of the text are examined, so the parentheses must enclose the whole type.
  // For "(string?)", nine characters, substr(1, 6) leaves string. The length check makes sure that
  // something is left between the parentheses and the question mark.
  if (text.size() > 3 && text.front() == '(' && text.ends_with("?)")) {
    TsType inner = parse_type(text.substr(1, text.size() - 3));
    TsType opt = TsOptionalType{SourceSpan(), make_box(std::move(inner))};
    return TsParenthesizedType{SourceSpan(), make_box(std::move(opt))};
  }
  // The mark applies to everything before it: "Cb<X>?" is the optional type of Cb<X>, and "A | B?"
  // would be that of the whole union.
  if (text.ends_with("?")) return TsOptionalType{SourceSpan(), make_box(parse_type(text.substr(0, text.size() - 1)))};
  auto m = parse_allowing("let x: " + std::string(text) + ";", "ZEKIntersectionType");
  // An empty module yields never, which keeps body[0] below from being read and lets the row fail
  // on its expectations instead.
  if (m.body.empty()) return TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsNeverKeyword});
  auto& var = *m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>();
  return *var.decls[0].name.as<BindingIdent>().type_ann->get()->type_ann;
}

// A type as printed, or "none".
std::string type_text(const std::optional<TsType>& t) {
  // The type is printed by putting it into a dummy alias and cutting off the text around it. The
  // print is compact, which is why the expected texts have no spaces, as in (a:number)=>string.
  if (!t) return "none";
  auto m = parse("type T = any;");
  *m.body[0].as<Stmt>().as<Decl>().as<Box<TsTypeAliasDecl>>()->type_ann = *t;
  std::string text = print(m, true);
  std::string_view head = "type T=";
  // The cut below assumes this exact prefix; the check makes a change in the printer's spacing
  // visible here and not as a puzzling mismatch in some row.
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  text = text.substr(head.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == ';')) text.pop_back();
  return text;
}

std::string kind_text(std::optional<TsKeywordKind> k) { return k ? std::string(keyword_text(*k)) : "none"; }

TEST(TypeQueries, Predicates) {
  HygieneHolder h;
  // Function types are found through unions, parentheses and optional types but not through
  // intersections, and constructor types count. Nullable means an optional type or a union with
  // null as a direct member: undefined, a lone null and a null in a nested union do not count. The
  // JSON object is recognized by its undotted name. The keyword is the first one met in written
  // order, so Foo | number | null gives number, and null is the answer only when no other keyword
  // precedes it.
  struct Case {
    const char* type;
    bool fn, nullable, json;
    const char* keyword;
  } cases[] = {
      {"((a: number) => void) | null", true, true, false, "null"},
      {"(() => void) & A", false, false, false, "none"},
      {"new () => X", true, false, false, "none"},
      {"(() => void)?", true, true, false, "none"},
      {"string | null", false, true, false, "string"},
      {"string | undefined", false, false, false, "string"},
      {"(string?)", false, true, false, "string"},
      // The nested union's keyword is its first one, string: not null.
      {"number | (string | null)", false, false, false, "number"},
      {"null", false, false, false, "null"},
      {"Foo | number | null", false, true, false, "number"},
      {"(boolean)?", false, true, false, "boolean"},
      {"ZEKJSONObject | null", false, true, true, "null"},
      {"ZEKJSONObject<T>?", false, true, true, "none"},
      {"a.ZEKJSONObject", false, false, false, "none"},
  };
  for (const auto& c : cases) {
    TsType t = parse_type(c.type);
    EXPECT_EQ(is_function_type(t), c.fn) << c.type;
    EXPECT_EQ(is_nullable_type(t), c.nullable) << c.type;
    EXPECT_EQ(is_json_object_type(t), c.json) << c.type;
    EXPECT_EQ(kind_text(ts_keyword_kind_of(t)), c.keyword) << c.type;
  }
}

TEST(TypeQueries, FnTypeOrAlias) {
  HygieneHolder h;
  // The destructured second parameter is there to be dropped: the expected signature of Cb keeps
  // only a.
  auto decls = parse("type Cb = (a: number, [b]: B) => string;");
  ModuleNameTables tables;
  collect_module_names(tables, decls);
  // A reference into tables, which therefore has to outlive the queries below.
  const FnAliasTable& aliases = tables.fn_type_aliases;
  struct Case {
    // An alias is looked up by its plain name, so ns.Cb does not match Cb, while unions,
    // parentheses, optional marks and type arguments do not hinder the lookup. A constructor type
    // counts as a function but yields no signature, so callers cannot take is_fn as a promise that
    // there is one.
    const char* type;
    bool is_fn;
    const char* sig;  // the signature as a function type, or none
  } cases[] = {
      {"Cb", true, "(a:number)=>string"},
      {"Cb<X>?", true, "(a:number)=>string"},
      {"ns.Cb", false, "none"},
      {"Other | (Cb)", true, "(a:number)=>string"},
      {"(x: T, {y}: Y) => void", true, "(x:T)=>void"},
      {"new (x: T) => C", true, "none"},
      {"Cb & X", false, "none"},
      {"string", false, "none"},
  };
  for (const auto& c : cases) {
    TsType t = parse_type(c.type);
    EXPECT_EQ(is_fn_type_or_alias(t, aliases), c.is_fn) << c.type;
    auto sig = fn_signature_of_type(t, aliases);
    std::optional<TsType> as_type;
    if (sig) {
      // Either step can come back empty, and both cases read "none" in the comparison.
      if (auto fn = fn_type_from_params(sig->params, &sig->return_type))
        as_type = TsType(TsFnOrConstructorType(std::move(*fn)));
    }
    EXPECT_EQ(type_text(as_type), c.sig) << c.type;
  }
  // Without a table entry the name Cb is just a reference; nothing in its spelling makes it a
  // function.
  EXPECT_FALSE(is_fn_type_or_alias(parse_type("Cb"), FnAliasTable{}));
}

TEST(TypeQueries, TypeReferences) {
  HygieneHolder h;
  // Unwrapping removes one array layer only: Array<Foo>[] gives Array<Foo>, and string[][] gives
  // string[]. Without it, bracket arrays are no references at all and yield none. In a union the
  // first reference wins, so (Bar) | Baz gives Bar. Array without arguments has nothing to unwrap
  // and is returned itself.
  struct Case {
    const char* type;
    const char* unwrapped;  // find_type_ref with unwrapping
    const char* plain;      // find_type_ref without
    const char* array;      // find_array_type
    // Stricter than the other columns. It looks through an optional type but not through a union
    // around the array, so Bar[]? gives Bar and Foo[] | null gives none. A union as the element is
    // searched, and a dotted element name such as a.B gives none.
    const char* elem_name;  // array_elem_type_name
  } cases[] = {
      {"Array<Foo>", "Foo", "Array<Foo>", "Array<Foo>", "Foo"},
      {"ZEKArray<Foo[]>", "none", "ZEKArray<Foo[]>", "ZEKArray<Foo[]>", "none"},
      {"Foo[]", "Foo", "none", "Foo[]", "Foo"},
      {"Array<Foo>[]", "Array<Foo>", "none", "Array<Foo>[]", "Array"},
      {"Foo[] | null", "Foo", "none", "Foo[]", "none"},
      {"Array", "Array", "Array", "Array", "none"},
      // (The printer writes null first in a union.)
      {"Array<Foo | null>", "Foo", "Array<null|Foo>", "Array<null|Foo>", "Foo"},
      {"(Bar) | Baz", "Bar", "Bar", "none", "none"},
      {"Bar[]?", "Bar", "none", "Bar[]", "Bar"},
      {"string | a.B<C>", "a.B<C>", "a.B<C>", "none", "none"},
      {"A & B", "none", "none", "none", "none"},
      {"ZEKArray<a.B>", "a.B", "ZEKArray<a.B>", "ZEKArray<a.B>", "none"},
      {"string[][]", "string[]", "none", "string[][]", "none"},
  };
  for (const auto& c : cases) {
    TsType t = parse_type(c.type);
    EXPECT_EQ(type_text(find_type_ref(t, true)), c.unwrapped) << c.type;
    EXPECT_EQ(type_text(find_type_ref(t, false)), c.plain) << c.type;
    EXPECT_EQ(type_text(find_array_type(t)), c.array) << c.type;
    auto name = array_elem_type_name(t);
    EXPECT_EQ(name ? name->to_string() : "none", c.elem_name) << c.type;
  }
}

TEST(TypeQueries, ReferenceNames) {
  HygieneHolder h;
  // Both queries look through unions, parentheses and optional types, but not into arrays. They
  // part on dotted names: find_type_ref_ident joins a.b.C into one identifier, and
  // type_ref_name_and_args gives no answer.
  struct Case {
    const char* type;
    const char* ident;  // find_type_ref_ident: name and argument count
    const char* plain;  // type_ref_name_and_args
  } cases[] = {
      {"Map<K, V> | null", "Map/2", "Map/2"},
      {"a.b.C<T>", "a.b.C/1", "none"},
      {"(Foo)?", "Foo/-", "Foo/-"},
      {"(Foo?)", "Foo/-", "Foo/-"},
      {"Foo[]", "none", "none"},
      {"number", "none", "none"},
  };
  // A dash marks a reference without an argument list, which keeps it distinct from a list with a
  // count.
  auto count = [](const Opt<Box<TsTypeParamInstantiation>>& args) {
    return args ? std::to_string(args->get()->params.size()) : std::string("-");
  };
  for (const auto& c : cases) {
    TsType t = parse_type(c.type);
    auto id = find_type_ref_ident(t);
    EXPECT_EQ(id ? id->ident.sym.to_string() + "/" + count(id->type_args) : "none", c.ident) << c.type;
    auto named = type_ref_name_and_args(t);
    EXPECT_EQ(named ? named->name.to_string() + "/" + count(named->type_args) : "none", c.plain) << c.type;
  }
  // A dotted name is joined into an identifier with the empty span.
  auto id = find_type_ref_ident(parse_type("a.b.C"));
  // Stops the test here when there is no result, since the next line dereferences it.
  ASSERT_TRUE(id);
  EXPECT_EQ(id->ident.span, SourceSpan());
}

TEST(TypeQueries, Texts) {
  HygieneHolder h;
  // A key has a text when it is an identifier, a string, or a string directly in brackets.
  // Parentheses inside the brackets already defeat it, and so do numbers, bigints and computed
  // identifiers, whose value the query does not work out.
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {
      {"a", "a"}, {"'b c'", "b c"}, {"[\"a\"]", "a"}, {"[(\"a\")]", "none"},
      {"1", "none"}, {"1n", "none"}, {"[k]", "none"}, {"''", ""},
  };
  for (const auto& c : cases) {
    auto m = parse("let o = {" + std::string(c.key) + ": 1};");
    const auto& var = *m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>();
    const auto& obj = var.decls[0].init->get()->as<ObjectLit>();
    // The path follows the wrapper source let o = {key: 1}: first declaration, its initializer,
    // its only property.
    const auto& kv = obj.props[0].as<Box<Prop>>()->as<KeyValueProp>();
    auto text = prop_name_to_string(kv.key);
    EXPECT_EQ(text ? *text : "none", c.want) << c.key;
  }
  for (const char* name : {"a", "a.b.c", "kotlin.Pair"}) {
    TsType t = parse_type(name);
    EXPECT_EQ(entity_name_text(t.as<TsTypeRef>().type_name), name);
  }
}

TEST(TypeQueries, Decorators) {
  HygieneHolder h;
  // A label comes from the first argumentLabel call with exactly one string argument. An
  // identifier argument is passed over and the search goes on, two arguments do not qualify, and
  // a.argumentLabel matches by its last name. The fallback does not stand in for a missing
  // decorator: that row stays none. has_ident_named accepts the bare @throws, not the call
  // @throws().
  struct Case {
    const char* decorators;
    const char* label;     // find_argument_label
    const char* label_or;  // argument_label_or with the fallback "fb"
    bool has_ident;        // has_ident_named "throws"
  } cases[] = {
      {"@argumentLabel('') @argumentLabel('x')", "", "fb", false},
      {"@argumentLabel('x') @argumentLabel('')", "x", "x", false},
      {"@argumentLabel(x) @a.argumentLabel('y')", "y", "y", false},
      {"@argumentLabel('a', 'b') @throws", "none", "none", true},
      {"@throws() @other", "none", "none", false},
  };
  for (const auto& c : cases) {
    auto m = parse(std::string(c.decorators) + " class C {}");
    const auto& cls = *m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_;
    auto label = find_argument_label(cls.decorators);
    EXPECT_EQ(label ? *label : "none", c.label) << c.decorators;
    auto label_or = argument_label_or(cls.decorators, "fb");
    EXPECT_EQ(label_or ? *label_or : "none", c.label_or) << c.decorators;
    EXPECT_EQ(has_ident_named(cls.decorators, "throws"), c.has_ident) << c.decorators;
  }
}

TEST(TypeQueries, Jumps) {
  HygieneHolder h;
  // One jump on any path is enough, so an if without else counts. return and throw count at any
  // depth of blocks, loops, switches and try parts. continue stops counting inside a nested loop,
  // where it belongs to that loop, even with a switch between them. break counts even inside a
  // nested loop, as the second row shows. Bodies of nested functions, arrows and class methods are
  // not entered.
  struct Case {
    const char* body;  // statements inside a loop's case, read as a case body
    bool want;
  } cases[] = {
      {"for (;;) { continue; }", false},
      {"for (;;) { break; }", true},
      {"l: { continue; }", true},
      {"function g() { return 1; }", false},
      {"if (c) { break; } call();", true},
      {"if (c) a(); else if (d) b(); else throw e;", true},
      {"while (c) { if (d) continue; }", false},
      {"do { switch (x) { case 1: continue; } } while (c);", false},
      {"switch (x) { case 1: a(); default: return; }", true},
      {"try { a(); } catch (e) { b(); } finally { continue; }", true},
      {"try { a(); } catch { return; }", true},
      {"const f = () => { return 1; }; class K { m() { return; } }", false},
      {"for (const k in o) { for (const v of k) { return; } }", true},
      {"a(); ;", false},
  };
  for (const auto& c : cases) {
    // A case body inside a loop inside a function, so that continue and return parse.
    auto m = parse("function f() { for (;;) { switch (s) { case 0: " + std::string(c.body) + " } } }");
    // Walks down the wrapper to the statements of case 0: function body, for loop, switch, first
    // case.
    const auto& fn = *m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function;
    const auto& loop = fn.body->stmts[0].as<ForStmt>();
    const auto& sw = loop.body->as<BlockStmt>().stmts[0].as<SwitchStmt>();
    EXPECT_EQ(stmts_contain_jump(sw.cases[0].cons), c.want) << c.body;
  }
  // A continue inside a loop's body is no jump out of it; at the top it is.
  auto m = parse("for (;;) { continue; }");
  const auto& body = m.body[0].as<Stmt>().as<ForStmt>().body->as<BlockStmt>();
  // The second argument says whether the block is already inside a loop, in which case its
  // continue is ignored.
  EXPECT_FALSE(block_contains_jump(body, true));
  EXPECT_TRUE(block_contains_jump(body, false));
}

TEST(TypeQueries, ComponentBaseClass) {
  using TL = TargetLanguage;
  // Any element name other than the native one, or none at all, gives the ordinary base class,
  // whose name depends on the target.
  EXPECT_EQ(component_base_class_name(TL::Kotlin, std::nullopt), "ViewComponent");
  EXPECT_EQ(component_base_class_name(TL::Swift, "Other"), "KivViewComponent");
  EXPECT_EQ(component_base_class_name(TL::Kotlin, "KivNativeViewElementImpl"), "KivNativeViewComponent");
  // The native element name is decided before the target is looked at: ArkTS gets an answer here
  // and yet aborts below, where no name is given.
  EXPECT_EQ(component_base_class_name(TL::ArkTS, "KivNativeViewElementImpl"), "KivNativeViewComponent");
  for (TL t : {TL::ArkTS, TL::TypeScript, TL::Cpp})
    expect_abort([&] { component_base_class_name(t, std::nullopt); },
                 "not implemented: target language not supported", "unsupported target");
}

}  // namespace
}  // namespace zek::transforms
