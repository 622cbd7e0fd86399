# The Node-API module. Headers come from the npm packages node-addon-api and
# node-api-headers (installed by `npm ci`); Node symbols resolve at load time.
set(ZEK_NODE_MODULES ${CMAKE_SOURCE_DIR}/node_modules)
if(NOT EXISTS ${ZEK_NODE_MODULES}/node-addon-api/napi.h)
  message(FATAL_ERROR "node_modules missing: run `npm ci` first (the scripts in scripts/ do it)")
endif()
file(GLOB addon_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/binding/*.cpp)
zek_batch_sources(addon_srcs)
add_library(zek_addon MODULE ${addon_srcs})
target_include_directories(zek_addon PRIVATE
  ${ZEK_NODE_MODULES}/node-addon-api
  ${ZEK_NODE_MODULES}/node-api-headers/include)
target_compile_definitions(zek_addon PRIVATE NAPI_VERSION=8 NAPI_CPP_EXCEPTIONS NODE_ADDON_API_DISABLE_DEPRECATED)
target_link_libraries(zek_addon PRIVATE zek_binding_host)
set_target_properties(zek_addon PROPERTIES PREFIX "" SUFFIX ".node" OUTPUT_NAME "zek"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(zek_addon PRIVATE -Wl,--unresolved-symbols=ignore-in-object-files -static-libstdc++ -static-libgcc
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/addon_exports.map)
set_property(TARGET zek_addon APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/addon_exports.map)
