// The census layer of the Swift pass chain: a row leaves a module item out of its pass only
// where walking the item could change nothing, so the chain leaves the same module behind with
// the census on and off, whatever the module holds and whichever optional rows are open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ast/debug.h"
#include "bench/kotlin_module.h"
#include "driver/chain/census/census_chain.h"
#include "driver/targets/swift/swift_passes.h"
#include "tests/support/fixture_text.h"
#include "tests/support/pass_harness.h"
#include "tests/support/swift_option_sets.h"

namespace driver_swift_chain_census_test {

using namespace zek;
using namespace zek::driver;
using swift::SwiftTransformOptions;

// Where two module texts first differ, with the text around that place in each.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at > 300 ? at - 300 : 0;
  return "at " + std::to_string(at) + "\n census off: ..." + a.substr(from, 600) +
         "\n census on:  ..." + b.substr(from, 600);
}

// What the compile entry always sets.
SwiftTransformOptions base_options() {
  SwiftTransformOptions o;
  o.callback_class_name = "ZEKCallback";
  o.json_object_class_name = "ZEKJSONObject";
  return o;
}

// The option sets that open the optional rows, and an app (which opens the app-class row).
std::vector<std::function<void(SwiftTransformOptions&)>> option_sets() {
  auto sets = pass_test::swift_option_sets();
  sets.push_back([](SwiftTransformOptions& o) { o.is_app = true; });
  return sets;
}

// A module with an item for each kind of syntax a Swift pass keys on, each beside items and
// members that hold none of it.
const char* const kSwiftKeyed = R"(
import { Foo as Bar, KivCameraOptions as CamOpts } from "mod";
import { other } from "mod";
import { Other } from "two";
export interface Kiv { id: string; }
export interface Camera extends Kiv { open(): void; }
export abstract class Base { abstract size: number; abstract readonly label: string; abstract run(): void; plain(): number { return 1; } }
export class Impl extends Base implements Ref<number>, Comparable<Impl> { override size: number = 1;
  get label(): string { return "x"; } run() { } other(): number { return 2; } }
class Pair extends Base { get size(): number { return 2; } set size(v: number) { } get label(): string { return ""; } run() { } }
class Worker extends WorkerTaskImpl { constructor() { super(); } }
@struct class P { name: string; age?: number; static made: number = 0; }
@struct class User implements Codable { @SerializedName("user_name") name: string; nick?: string; }
type Person = { name: string; nick?: string };
type Cb = (n: number) => void;
const person = JSON.parse<Person>(text);
const typed: Person = { name: "a" };
export function made(ms: number): Date {
  const d = new Date(ms); const a = new Array(1, 2, 3); const e = new Array<number>(4); const none = new Array();
  return d;
}
function tests(x: any, y: any): boolean { return x instanceof Impl || y instanceof Number || x instanceof Map; }
let klass = Impl;
let flag: Boolean = Boolean(x); let big = Number.MAX_VALUE;
let s: Set<string> = new Set<string>();
let m: Map<any, string> = new Map<any, string>();
switch (big) { case 1: f(); break; }
f(function (a: number) { g(a); });
f(function named(a: number) { return named(a); });
f(v = 1, 2);
async function load(n: number): Promise<number> { const v = await get(n); return v + 1; }
async function name() { return "x"; }
function objects() { return { a: 1 }; }
function run(cb: () => void, later: Cb, maybe?: () => void) { cb(); }
class Holder { cb?: () => void; done!: () => void; plain: number = 1; }
function caught() { try { f(); } catch (e) { log(e); } try { f(); } catch { g(); } finally { h(); } }
function fails(e: NSError): Error { return new Error("x"); }
let o = { m() { f(); }, short, 2() { }, k: 1 };
let re = /ab+c/;
function $dollar($x: number, opt?: string) { $x = 2; $x += 1; return $x; }
dollar(1);
if (typeof x === "string") { f(x); }
for (const k in o) { f(k); }
for (const w of [1, 2]) { f(w); }
for (let i = 0; i < 3; i++) { f(i); }
let u: "a" | "b" | null = null;
let t: { a: number } | undefined;
let flags = 0; flags |= 2; flags ??= 1;
kiv_request("x"); kiv.request("y");
const view = getAndroidView<number>();
function later(xs: Array<number>, f: Function): void { "[weak self]"; const g = () => { "[unowned other]"; return 1; }; }
class Ready { @Available("13") go(): void { } }
let total = 1 / 2;
export default make();
)";

// Classes whose members the passes rewrite from the class (accessors, overrides, initialisers,
// coding members), beside members and classes those rewrites leave alone.
const char* const kSwiftClasses = R"(
export abstract class Shape { abstract area: number; abstract get name(): string; describe(): string { return "s"; } }
export class Square extends Shape { area: number = 4; get name(): string { return "sq"; } side(): number { return 2; }
  static unit(): Square { return new Square(); } }
export class Plain { a = 1; b(): number { return this.a; } }
@struct class Point { x: number; y?: number; static origin: number = 0; }
@struct class Tagged implements Codable { @SerializedName("k\"ey") key: string; static count: number = 0; }
class Task extends WorkerTaskImpl { constructor() { super(); } work(): void { switch (1) { case 1: break; } } }
class Nested { make() { const Inner = class extends Shape { area = 1; get name(): string { return ""; } }; return new Inner(); } }
class Counter { private static _n: number = 0; static get n(): number { return Counter._n; }
  static set n(v: number) { Counter._n = v; } set only(v: string) { } get read(): string { return "r"; } }
interface Listener { on(e: any, n: number): void; off(e?: any | null): void; }
class Ear implements Listener { on(e: any, n: number): void { } off(e?: any | null): void { } other(e: any): void { } }
class Deaf { on(e: any): void { } }
class Parts { a = 1; spread(...xs: number[]): number { return xs.length; } @ZEKiOS.available("13") ios(): void { }
  @ZEKAndroid.keep droid(): void { } handler = class { run() { } }; obj = { m() { return 1; }, n: 2 };
  typed(m: Map, s: Set): void { } check(v: any): boolean { return v instanceof Array; } cb?: () => void;
  plain(): number { return this.a; } }
function outer(n: number): void { let plain = n; const inner = (...rest: string[]) => rest; const o = { k() { } };
  const d = new Date(n); plain = 2; }
)";

// Statements and members holding what the rows from the regular-expression lowering on key on,
// beside ones holding none of it: the passes walk parts from their items and alone, and the
// rows after them read the census their rows left.
const char* const kSwiftLateParts = R"(
export function parts(a: number, $b: string, xs: Set<any>, cb: () => void): Boolean {
  const plain = 1;
  const re = /x+/g;
  let flag: Boolean = true;
  const n: Number = Number(a);
  a = a + 1;
  f(function (v: number) { return v + 1; });
  g(label = 2);
  for (let i = 0; i < 2; i++) { h(() => i); }
  for (const k of xs) { h(k); }
  let bits = 1; bits |= 2; bits ??= 3;
  const half = a / 2;
  let m: Map<any, string> = new Map<any, string>();
  if (typeof a === "boolean" || typeof $b !== "string") { h(a); }
  try { h(1); } catch (e) { h(e); }
  return flag;
}
export class Parts { plain = 1; $tag = "t"; rate = 1 / 4; untyped = 5;
  async fetch(n: number): Promise<number> { const v = await get(n); return v; }
  keep(cb: (e: NSError) => void, list: Array<RegExp>): void { cb(err); }
  static make(): Parts { return new Parts(); }
  other(): number { return this.plain; }
  loop(xs: number[]): number { let s = 0; for (var j = 0; j < xs.length; j++) { s += j; } return s + j; } }
async function top(): Promise<void> { await Promise.resolve(1); }
function quiet(): number { return 2; }
const later = ZEKPromise.resolve(2);
class Job extends WorkerTaskImpl { constructor() { super(); } run(): void { } }
const s2: Symbol = Symbol("x"); const e2 = new Error("e"); const ss = new Set<unknown>();
const direct: ZEKMap<unknown, number> = new ZEKMap<unknown, number>();
@struct class Bare implements Codable { note = "n"; }
)";

// What the object-literal lowering types with no object literal in the item: the array literal
// of a typed declarator or property, a JSON-object build cast to a type, and an array declared
// in one item that another pushes onto.
const char* const kSwiftObjectLits = R"(
class Sq { side = 1; }
class Box { items: Sq[] = [new Sq()]; }
const squares: Sq[] = Array.of(new Sq());
function grow(): void { squares.push({ side: 2 }); }
type Pair = { a: number };
function built(x: Pair) { const y = ZEKJSONObject.assign(x) as Pair; return y; }
)";

// The chain leaves a module item out of a pass only where walking it could change nothing: with
// the census on and off, every pass leaves the same module behind (or fails the same way), over
// the parser's corpora, the example and benchmark sources and the modules above, under the option
// sets that open the optional rows. The census is checked against a fresh count before every
// pass it steers.
TEST(SwiftPassChain, TheCensusLeavesOutOnlyItemsAPassCannotChange) {
  const std::string sources[] = {
      kSwiftKeyed,
      kSwiftClasses,
      kotlin_module(2'000),
      pass_test::fixture_text("../../examples/counter.zek"),
      pass_test::fixture_text("parser/typical_module.ts"),
      pass_test::fixture_text("parser/valid_corpus.ts"),
      kSwiftLateParts,
      kSwiftObjectLits,
  };
  const auto sets = option_sets();
  for (const auto& source : sources) {
    ASSERT_FALSE(source.empty());
    for (const auto& set : sets) {
      std::string texts[2];
      for (bool census : {false, true}) {
        pass_test::run_in_hygiene_scope([&] {
          ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
          SwiftTransformOptions o = base_options();
          set(o);
          swift::DeclIndex index;
          ASSERT_TRUE(build_swift_prepare_chain(index).run(m));
          CensusChain chain = build_swift_pass_chain(swift::SwiftPassChain(std::move(o), std::move(index)));
          chain.use_census(census);
          chain.check_after_each_pass(true);
          auto r = chain.run(m);
          // The modules made for this test go through every pass under the defaults.
          if (&source <= &sources[1] && &set == &sets[0]) { EXPECT_TRUE(r) << r.error().render(); }
          texts[census] = r ? ast::debug_text(m) : r.error().render();
        });
      }
      EXPECT_TRUE(texts[false] == texts[true])
          << source.substr(0, 80) << "\n" << first_difference(texts[false], texts[true]);
    }
  }
}

}  // namespace driver_swift_chain_census_test
