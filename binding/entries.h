/*
 * Declares functions with Node-API's callback signature, so each can be registered as a JavaScript
 * function as it stands. The bundle entries hand their options to a task and resolve later, while
 * get_target_triple returns its string directly.
 */
#pragma once
// The host callbacks of the module's functions, one source file each.
#include <node_api.h>

namespace zek::binding {

napi_value bundle_arkts(napi_env env, napi_callback_info info);
napi_value bundle_kotlin(napi_env env, napi_callback_info info);
napi_value bundle_swift(napi_env env, napi_callback_info info);
napi_value parse(napi_env env, napi_callback_info info);
napi_value to_arkts(napi_env env, napi_callback_info info);
napi_value to_arkts_code(napi_env env, napi_callback_info info);
napi_value to_cpp(napi_env env, napi_callback_info info);
napi_value to_cpp_code(napi_env env, napi_callback_info info);
napi_value to_kotlin(napi_env env, napi_callback_info info);
napi_value to_kotlin_code(napi_env env, napi_callback_info info);
napi_value to_swift(napi_env env, napi_callback_info info);
napi_value to_swift_code(napi_env env, napi_callback_info info);
// Reads no arguments; returns nullptr after throw_call_error when the string can't be created.
napi_value get_target_triple(napi_env env, napi_callback_info info);

}  // namespace zek::binding
