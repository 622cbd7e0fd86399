# Third-party libraries: Debian packages, found through their CMake or pkg-config files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
find_package(fmt REQUIRED)
find_package(absl REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(tsl-ordered-map REQUIRED)
find_package(TBB REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)
find_path(GMP_INCLUDE_DIR gmp.h REQUIRED)
add_library(GMP::gmp UNKNOWN IMPORTED)
set_target_properties(GMP::gmp PROPERTIES IMPORTED_LOCATION ${GMP_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${GMP_INCLUDE_DIR})
# SHA-1 of printed code (the content hash of outputs and manifests) comes from libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
