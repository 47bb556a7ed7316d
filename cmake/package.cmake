# The installed package: libqevbank.so and qevbank.h, found by pkg-config
# (qevbank.pc) or by CMake (find_package(qevbank) gives qevbank::qevbank).
include(CMakePackageConfigHelpers)

set(QEV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qevbank)
install(EXPORT qevbankTargets NAMESPACE qevbank:: DESTINATION ${QEV_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qevbankConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qevbankConfig.cmake INSTALL_DESTINATION ${QEV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qevbankConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qevbankConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/qevbankConfigVersion.cmake
  DESTINATION ${QEV_CMAKE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/qevbank.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qevbank.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qevbank.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
