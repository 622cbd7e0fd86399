// Module registration: the thirteen functions, in their fixed order, then the twelve task
// classes. The classes carry no behaviour: their constructors only throw. Loading the module
// changes nothing of the process's own settings.
#include <node_api.h>

#include <string>

#include "binding/entries.h"
#include "binding/host/late_frees.h"
#include "binding/napi_support.h"
#include "common/kept_memory.h"
#include "records/task_support.h"

namespace zek::binding {

namespace {

struct FunctionEntry {
  const char* js_name;
  const char* internal_name;
  napi_callback callback;
};

constexpr FunctionEntry kFunctions[] = {
    {"bundleArkTS", "bundle_arkts", bundle_arkts},
    {"bundleKotlin", "bundle_kotlin", bundle_kotlin},
    {"bundleSwift", "bundle_swift", bundle_swift},
    {"parse", "parse", parse},
    {"toArkTS", "to_arkts", to_arkts},
    {"toArkTSCode", "to_arkts_code", to_arkts_code},
    {"toCpp", "to_cpp", to_cpp},
    {"toCppCode", "to_cpp_code", to_cpp_code},
    {"toKotlin", "to_kotlin", to_kotlin},
    {"toKotlinCode", "to_kotlin_code", to_kotlin_code},
    {"toSwift", "to_swift", to_swift},
    {"toSwiftCode", "to_swift_code", to_swift_code},
    {"getTargetTriple", "get_target_triple", get_target_triple},
};

// Internal names; the JavaScript name is derived (Pascal case).
constexpr const char* kClasses[] = {
    "BundleArkTSTask", "BundleKotlinTask", "BundleSwiftTask", "ParseTask",
    "ArkTSTask",       "ArkTSCodeTask",    "CppTask",         "CppCodeTask",
    "KotlinTask",      "KotlinCodeTask",   "SwiftTask",       "SwiftCodeTask",
};

napi_value no_constructor(napi_env env, napi_callback_info) {
  napi_throw_error(env, nullptr, "Class contains no `constructor`, can not new it!");
  return nullptr;
}

}  // namespace

napi_value init(napi_env env, napi_value exports) {
  // A call that frees much of the C library's heap in the middle of its work has it trimmed
  // there, on its worker, before the rest of its work takes its peak (see trim_heap_soon).
  set_heap_trimmer(trim_now);
  watch_environment(env);
  // A failed entry is reported by a thrown error; the others are still registered.
  for (const auto& f : kFunctions) {
    napi_value fn = nullptr;
    napi_status st = napi_create_function(env, f.js_name, NAPI_AUTO_LENGTH, f.callback, nullptr, &fn);
    if (st != napi_ok) {
      throw_call_error(env, CallError{static_cast<int>(st),
                                      std::string("Failed to register function `") + f.internal_name + "`"});
      continue;
    }
    st = napi_set_named_property(env, exports, f.js_name, fn);
    if (st != napi_ok) {
      throw_call_error(env, CallError{static_cast<int>(st),
                                      std::string("Failed to register export `") + f.js_name + "`"});
    }
  }
  for (const char* internal : kClasses) {
    std::string js_name = pascal_case(internal);
    auto failed = [&](napi_status st) {
      throw_call_error(env, CallError{static_cast<int>(st), "Failed to register class `" + js_name +
                                                                "` generate by struct `" + internal + "`"});
    };
    napi_value cls = nullptr;
    napi_status st = napi_define_class(env, js_name.c_str(), js_name.size(), no_constructor, nullptr,
                                       0, nullptr, &cls);
    if (st != napi_ok) {
      failed(st);
      continue;
    }
    napi_ref ref = nullptr;  // kept for the life of the environment
    napi_create_reference(env, cls, 1, &ref);
    st = napi_set_named_property(env, exports, js_name.c_str(), cls);
    if (st != napi_ok) failed(st);
  }
  return exports;
}

}  // namespace zek::binding

NAPI_MODULE_INIT() { return zek::binding::init(env, exports); }
