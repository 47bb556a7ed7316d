# Finds libsodium (Debian's libsodium-dev, its multiarch packages when
# cross-building, or a build for the Android NDK named by SODIUM_ROOT) and
# makes the imported target Sodium::Sodium.
#
# SODIUM_ROOT is searched first and as it is: the NDK's toolchain file
# confines every search to its own sysroot (CMAKE_FIND_ROOT_PATH_MODE_* ONLY),
# which would otherwise re-root a prefix outside it and never find it.
if(SODIUM_ROOT)
  find_path(SODIUM_INCLUDE_DIR sodium.h PATHS ${SODIUM_ROOT}/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(SODIUM_LIBRARY NAMES sodium libsodium PATHS ${SODIUM_ROOT}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
find_path(SODIUM_INCLUDE_DIR sodium.h)
find_library(SODIUM_LIBRARY NAMES sodium libsodium)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Sodium REQUIRED_VARS SODIUM_LIBRARY SODIUM_INCLUDE_DIR)
if(Sodium_FOUND AND NOT TARGET Sodium::Sodium)
  add_library(Sodium::Sodium UNKNOWN IMPORTED)
  set_target_properties(Sodium::Sodium PROPERTIES
    IMPORTED_LOCATION "${SODIUM_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${SODIUM_INCLUDE_DIR}")
endif()
mark_as_advanced(SODIUM_INCLUDE_DIR SODIUM_LIBRARY)
