// Module registration: creates the exported functions on the module's exports.
#include <napi.h>

namespace zek::binding {

static Napi::Value get_target_triple(const Napi::CallbackInfo& info) {
  // The host compares this text to pick its prebuilt artefacts.
  return Napi::String::New(info.Env(), "x86_64-unknown-linux-musl");
}

Napi::Object init(Napi::Env env, Napi::Object exports) {
  exports.Set("getTargetTriple", Napi::Function::New(env, get_target_triple, "getTargetTriple"));
  return exports;
}

}  // namespace zek::binding

static Napi::Object ZekInit(Napi::Env env, Napi::Object exports) { return zek::binding::init(env, exports); }
NODE_API_MODULE(zek, ZekInit)
