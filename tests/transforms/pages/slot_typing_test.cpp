// Slot data typing over small modules: the module's slot-data classes (and a seeded qualified
// one, mod.GenQDefaultSlotData) form the slot table, the `components` properties of its classes
// the component table, and each function named `render` is the render function of the
// component GenP: its renderSlot calls and its child components' slot functions get typed.
#include <gtest/gtest.h>

#include <string>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/pages/slot_data_table.h"
#include "transforms/pages/slot_typing.h"

namespace zek::kotlin_pass_test {
namespace transforms_pages_slot_typing_test {

Pass render_slots() {
  return [](ast::Module& m) {
    pages::SlotDataTable slots;
    slots.insert({"mod.GenQDefaultSlotData", HygieneContext()});
    pages::find_slot_data_classes(m.body, slots);
    pages::ComponentPrefixTable components;
    for (ast::ModuleItem& item : m.body) {
      auto* s = item.get_if<ast::Stmt>();
      auto* decl = s ? s->get_if<ast::Decl>() : nullptr;
      if (!decl) continue;
      if (auto* cls = decl->get_if<ast::ClassDecl>()) pages::find_component_names(*cls->class_, components);
      auto* fn = decl->get_if<ast::FnDecl>();
      if (!fn || fn->ident.sym.str() != "render") continue;
      pages::type_render_slot_calls(*fn->function, "GenP", slots);
      pages::rewrite_render_slots(slots, *fn->function, components);
    }
  };
}

TEST(KvueSlotTyping, ChildComponentSlots) {
  expect_table(
      {
          // Named slots take the child's slot-data class; the body's own declarations, and every
          // read of the typed parameter by a key that is a name, read string-keyed members with
          // dot access. A slot without a class stays as written.
          {"class GenFooDefaultSlotData extends SlotData(1) {}\nclass GenFooHeaderSlotData extends SlotData(1) {}\n"
           "function render() { const _c = resolveEasyComponent(\"foo\", GenFooClass);\n"
           "return _cV(_c, null, _zM({ default: withScopedSlotCtx(withScopedSlotCtx(((p) => { const m = p[\"msg\"]; const n = p[k]; "
           "log(p[\"x\"]); return m; }))), header: ({ title }) => { const t = x[\"y\"]; return title; }, "
           "'footer': (f) => { const g = f[\"z\"]; return g; } })); }",
           "class GenFooDefaultSlotData extends SlotData(1) {\n}\nclass GenFooHeaderSlotData extends SlotData(1) {\n}\n"
           "function render() {\n    const _c = resolveEasyComponent(\"foo\", GenFooClass);\n"
           "    return _cV(_c, null, _zM({\n        default: withScopedSlotCtx(withScopedSlotCtx(((p: GenFooDefaultSlotData)=>{\n"
           "            const m = p.msg;\n            const n = p[k];\n            log(p.x);\n            return m;\n        }))),\n"
           "        header: ({ title  }: GenFooHeaderSlotData)=>{\n            const t = x.y;\n            return title;\n        },\n"
           "        'footer': (f)=>{\n            const g = f[\"z\"];\n            return g;\n        }\n    }));\n}\n"},
          // Slots named at run time take untyped data as a map; a renamed parameter is declared
          // again in the body (an expression body becomes a block), a destructured one is typed.
          {"function render() { const _c = resolveEasyComponent(\"foo\", GenFooClass);\n"
           "return _cV(_c, null, _zM({ [name]: (d) => { return d.a; }, [other]: ({ a }) => a, [third]: (e) => e.b, "
           "[2]: (a, b) => { return a; } })); }",
           "function render() {\n    const _c = resolveEasyComponent(\"foo\", GenFooClass);\n    return _cV(_c, null, _zM({\n"
           "        [name]: (__d: any)=>{\n            const d = slotDataToMap(__d);\n            return d.a;\n        },\n"
           "        [other]: ({ a  }: any)=>a,\n"
           "        [third]: (__e: any)=>{\n            const e = slotDataToMap(__e);\n            return e.b;\n        },\n"
           "        [2]: (__a: any, __b: any)=>{\n            const b = slotDataToMap(__b);\n            const a = slotDataToMap(__a);\n"
           "            return a;\n        }\n    }));\n}\n"},
          // unref(XClass) names X wherever the returned tree uses XClass; `new` and createSlots
          // slots; a plain object is no slots argument; a seeded qualified class is found by suffix.
          {"class GenFooDefaultSlotData extends SlotData(1) {}\nclass GenFooHeaderSlotData extends SlotData(1) {}\n"
           "function render() { return h(_cV(unref(GenFooClass), null, new Map({ default: (p) => p })), "
           "_cV(GenFooClass, null, createSlots(_zM({ default: (q) => q }), [{ name: \"header\", fn: withScopedSlotCtx((r) => r) }, "
           "{ fn: withScopedSlotCtx((s) => { return s; }), name: \"header\" }, c ? { name: `header`, fn: withScopedSlotCtx((t) => { return t; }) } : null])), "
           "_cV(GenFooClass, null, { default: (u) => u }), _cV(unref(GenQClass), null, _zM({ default: (v) => v }))); }",
           "class GenFooDefaultSlotData extends SlotData(1) {\n}\nclass GenFooHeaderSlotData extends SlotData(1) {\n}\n"
           "function render() {\n    return h(_cV(unref(GenFooClass), null, new Map({\n        default: (p: GenFooDefaultSlotData)=>p\n    })), "
           "_cV(GenFooClass, null, createSlots(_zM({\n        default: (q: GenFooDefaultSlotData)=>q\n    }), [\n        {\n"
           "            name: \"header\",\n            fn: withScopedSlotCtx((r: GenFooHeaderSlotData)=>r)\n        },\n        {\n"
           "            fn: withScopedSlotCtx((__s: any)=>{\n                const s = slotDataToMap(__s);\n                return s;\n"
           "            }),\n            name: \"header\"\n        },\n        c ? {\n            name: `header`,\n"
           "            fn: withScopedSlotCtx((__t: any)=>{\n                const t = slotDataToMap(__t);\n                return t;\n"
           "            })\n        } : null\n    ])), _cV(GenFooClass, null, {\n        default: (u)=>u\n    }), "
           "_cV(unref(GenQClass), null, _zM({\n        default: (v: mod.GenQDefaultSlotData)=>v\n    })));\n}\n"},
          // resolveComponent names are looked up in the class's components as written, in
          // camel case, then in Pascal case; an unknown component is not typed.
          {"class GenFooDefaultSlotData extends SlotData(1) {}\n"
           "class GenP { static components = _zM([[\"FooBar\", GenFooClass], [\"bad\", Other], [k, GenXClass]]); }\n"
           "function render() { const c = resolveComponent(\"foo-bar\"); const d = resolveComponent(\"bad\");\n"
           "return h(_cV(c, null, _zM({ default: (p) => p })), _cV(d, null, _zM({ default: (q) => q }))); }",
           "class GenFooDefaultSlotData extends SlotData(1) {\n}\nclass GenP {\n    static components = _zM([\n        [\n"
           "            \"FooBar\",\n            GenFooClass\n        ],\n        [\n            \"bad\",\n            Other\n        ],\n"
           "        [\n            k,\n            GenXClass\n        ]\n    ]);\n}\n"
           "function render() {\n    const c = resolveComponent(\"foo-bar\");\n    const d = resolveComponent(\"bad\");\n"
           "    return h(_cV(c, null, _zM({\n        default: (p: GenFooDefaultSlotData)=>p\n    })), _cV(d, null, _zM({\n"
           "        default: (q)=>q\n    })));\n}\n"},
      },
      render_slots(), ts_after);
}

TEST(KvueSlotTyping, RenderSlotData) {
  expect_table(
      {
          // Pairs and object entries become the fields of the slot's class; keys that are not
          // names are left out, and a computed value is kept whole.
          {"class GenPHeaderSlotData extends SlotData(1) {}\n"
           "function render() { return h(renderSlot(this.$slots, \"header\", _zM([[\"title\", t], [\"n\", a + 1], [k, v], x])), "
           "renderSlot(this.$slots, \"header\", new Map({ t, n: a + b, \"s\": 1, ...r })), "
           "renderSlot(this.$slots, \"missing\", _zM([[\"a\", 1]])), renderSlot(this.$slots, \"header\", other), "
           "renderSlot(this.$slots, name, _zM([]))); }",
           "class GenPHeaderSlotData extends SlotData(1) {\n}\nfunction render() {\n"
           "    return h(renderSlot(this.$slots, \"header\", {\n        title: t,\n        n: a + 1\n    } as GenPHeaderSlotData), "
           "renderSlot(this.$slots, \"header\", {\n        t: t,\n        n: (a + b)\n    } as GenPHeaderSlotData), "
           "renderSlot(this.$slots, \"missing\", _zM([\n        [\n            \"a\",\n            1\n        ]\n    ])), "
           "renderSlot(this.$slots, \"header\", other), renderSlot(this.$slots, name, _zM([])));\n}\n"},
      },
      render_slots(), ts_after);
}

TEST(KvueSlotTyping, Deterministic) {
  pass_test::expect_deterministic(
      "class GenFooDefaultSlotData extends SlotData(1) {}\nclass GenPHeaderSlotData extends SlotData(1) {}\n"
      "function render() { const c = resolveEasyComponent('foo', GenFooClass);\n"
      "return h(renderSlot(this.$slots, 'header', { a, b: 1 }), _cV(c, null, createSlots(_zM({ default: (p) => p }), "
      "[{ name: 'x', fn: withScopedSlotCtx((q) => q) }, { fn: withScopedSlotCtx((r) => r) }]))); }",
      render_slots(), "slot typing");
}

TEST(KvueSlotTyping, Names) {
  EXPECT_EQ(pages::strip_class_suffix("FooBarClass"), "FooBar");
  EXPECT_FALSE(pages::strip_class_suffix("FooBar").has_value());
  pages::ComponentPrefixTable table{{"foo-bar", "A"}, {"fooBar", "B"}, {"Baz", "C"}};
  EXPECT_EQ(pages::lookup_component_class("foo-bar", table), "A");
  EXPECT_EQ(pages::lookup_component_class("baz", table), "C");
  EXPECT_FALSE(pages::lookup_component_class("qux", table).has_value());
  pages::SlotDataTable slots{{"a.GenXDefaultSlotData", HygieneContext()}};
  EXPECT_FALSE(pages::slot_data_type_ann(slots, "header", "GenX").has_value());
  EXPECT_TRUE(pages::slot_data_type_ann(slots, "default", "GenX").has_value());
}

}  // namespace transforms_pages_slot_typing_test
}  // namespace zek::kotlin_pass_test
