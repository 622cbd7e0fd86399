// Objective-C exposure of a plugin module, printed as Swift.
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/objc_members.h"

namespace zek::swift {
namespace {

using namespace zek::ast;

// The pass with the prefix PfxMod and the exported names given; top-level functions whose name
// starts with "throwing" or ends in "ThrowsByJs" are marked throwing first (the parser marks
// none).
pass_test::Pass objc(std::initializer_list<const char*> exported) {
  transforms::AtomSet names;
  for (const char* n : exported) names.insert(Atom(n));
  return pass_test::Pass([names](Module& m) {
    for (ModuleItem& item : m.body) {
      auto* s = item.get_if<Stmt>();
      auto* d = s ? s->get_if<Decl>() : nullptr;
      auto* fn = d ? d->get_if<FnDecl>() : nullptr;
      if (fn && fn->ident.sym.str().ends_with("ThrowsByJs")) fn->function->is_throws = true;
    }
    expose_to_objc(m, {"PfxMod", names});
  });
}

const pass_test::Road kSwift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};

const pass_test::Row kForwarders[] = {
    {"an exported wrapper gets a static forwarder in IndexSwift",
     "function fooByJs(a: number, b: string) {}",
     "func fooByJs(_ a: NSNumber, _ b: String) {}\n"
     "@objc(PfxModIndexSwift)\n"
     "@objcMembers\n"
     "class PfxModIndexSwift : NSObject {\n"
     "    static func s_fooByJs(_ a: NSNumber, _ b: String) {\n"
     "        return fooByJs(a, b)\n"
     "    }\n"
     "}\n"},
    {"defaults stay; a parameter named after the wrapper is renamed",
     "function fooByJs(fooByJs: number, b: number = 1) {}",
     "func fooByJs(_ fooByJs: NSNumber, _ b: NSNumber = 1) {}\n"
     "@objc(PfxModIndexSwift)\n"
     "@objcMembers\n"
     "class PfxModIndexSwift : NSObject {\n"
     "    static func s_fooByJs(_ fooByJs$1: NSNumber, _ b: NSNumber = 1) {\n"
     "        return fooByJs(fooByJs$1, b)\n"
     "    }\n"
     "}\n"},
    {"async and throwing wrappers",
     "async function fooByJs(a: number) {}\nfunction barThrowsByJs(): number { return 1 }\n"
     "async function bazThrowsByJs() {}",
     "func fooByJs(_ a: NSNumber) async {}\n"
     "func barThrowsByJs() throws -> NSNumber {\n"
     "    return 1\n"
     "}\n"
     "func bazThrowsByJs() async throws {}\n"
     "@objc(PfxModIndexSwift)\n"
     "@objcMembers\n"
     "class PfxModIndexSwift : NSObject {\n"
     "    static func s_fooByJs(_ a: NSNumber) async {\n"
     "        return await fooByJs(a)\n"
     "    }\n"
     "    static func s_barThrowsByJs() throws -> NSNumber {\n"
     "        return try barThrowsByJs()\n"
     "    }\n"
     "    static func s_bazThrowsByJs() async throws {\n"
     "        return try await bazThrowsByJs()\n"
     "    }\n"
     "}\n"},
    {"no forwarder: not exported, another suffix, an export declaration",
     "function otherByJs() {}\nfunction fooByJS() {}\nfunction foobyjs() {}\nexport function barByJs() {}",
     "func otherByJs() {}\nfunc fooByJS() {}\nfunc foobyjs() {}\nfunc barByJs() {}\n"},
};

const pass_test::Row kClasses[] = {
    {"a class gets NSObject and its runtime name", "class user {}",
     "@objc(PfxModUser)\n"
     "@objcMembers\n"
     "class user : NSObject {\n"
     "}\n"},
    {"a base stays; @objcMembers already there keeps the decorators",
     "class A extends B {}\n@objcMembers class C {}",
     "@objc(PfxModA)\n"
     "@objcMembers\n"
     "class A : B {\n"
     "}\n"
     "@objcMembers\n"
     "class C : NSObject {\n"
     "}\n"},
    {"a generic ZEKObject gets the model conversion; other generics and exported classes stay",
     "class Box<T> implements ZEKObject {}\nclass Pair<T> {}\nexport class D {}",
     "class Box<T> : ZEKObject {\n"
     "    @objc\n"
     "    public func txZEK_modelToJSONObject() -> Map<String, Any> {\n"
     "        return ZEKObjectTransformer.transformObj2Map(self)\n"
     "    }\n"
     "}\n"
     "class Pair<T> {\n"
     "}\n"
     "class D {\n"
     "}\n"},
    {"a class of the source named IndexSwift", "class IndexSwift {}",
     "@objc(PfxModIndexSwift)\n"
     "@objcMembers\n"
     "class PfxModIndexSwift : NSObject {\n"
     "}\n"},
};

TEST(SwiftObjcMembers, Forwarders) {
  pass_test::expect_rows(kForwarders, {objc({"foo", "barThrows", "bazThrows", "bar", "other2"})}, kSwift);
}

TEST(SwiftObjcMembers, NoExportedNamesNoForwarders) {
  const pass_test::Row rows[] = {{"an empty name set", "function fooByJs() {}", "func fooByJs() {}\n"}};
  pass_test::expect_rows(rows, {objc({})}, kSwift);
}

TEST(SwiftObjcMembers, Classes) { pass_test::expect_rows(kClasses, {objc({})}, kSwift); }

// A labelled parameter keeps its decorator and is passed as label = name (the label pass makes
// the Swift label); printed as TypeScript, where the assignment shows.
TEST(SwiftObjcMembers, LabelledParameter) {
  pass_test::expect_pass("function fooByJs(@argumentLabel('to') b: string) {}",
                         "function fooByJs(@argumentLabel('to') b: string) {}\n"
                         "@objc(PfxModIndexSwift) @objcMembers class PfxModIndexSwift extends NSObject {\n"
                         "  static s_fooByJs(@argumentLabel('to') b: string) { return fooByJs(to = b); }\n"
                         "}",
                         objc({"foo"}), {.loose = true});
}

// Destructured parameters are forwarded in their places under names of their own; printed as
// TypeScript, since the Swift print refuses the wrapped function's own patterns.
TEST(SwiftObjcMembers, DestructuredParametersForwardedInPlace) {
  pass_test::expect_pass("function fooByJs(a: number, { x, y }: P, [c]: Q = q, d: number) {}",
                         "function fooByJs(a: number, { x , y  }: P, [c]: Q = q, d: number) {}\n"
                         "@objc(PfxModIndexSwift) @objcMembers class PfxModIndexSwift extends NSObject {\n"
                         "  static s_fooByJs(a: number, _arg1: P, _arg2: Q = q, d: number) { return fooByJs(a, _arg1, _arg2, d); }\n"
                         "}",
                         objc({"foo"}), {.loose = true});
}

// Swift has no way to pass an array on as the arguments of a variadic parameter: a wrapper
// with a rest parameter gets no forwarder and is an error at that parameter; the others of
// the module are still forwarded.
TEST(SwiftObjcMembers, ARestParameterCannotBeForwarded) {
  pass_test::run_in_hygiene_scope([] {
    const std::string src = "function fooByJs(a: number, ...rest: number[]) {}\nfunction barByJs() {}";
    Module m = pass_test::parse_module(src);
    transforms::AtomSet names;
    names.insert(Atom("foo"));
    names.insert(Atom("bar"));
    std::vector<Diagnostic> errors = expose_to_objc(m, {"PfxMod", names});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first_message(), "fooByJs: a function with a rest parameter cannot be exposed to Objective-C");
    auto span = errors[0].span.primary_span();
    ASSERT_TRUE(span);
    EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), "...rest: number[]");
    const std::string out = pass_test::print_module(m);
    EXPECT_EQ(out.find("s_fooByJs"), std::string::npos) << out;
    EXPECT_NE(out.find("s_barByJs"), std::string::npos) << out;
  });
}

}  // namespace
}  // namespace zek::swift
