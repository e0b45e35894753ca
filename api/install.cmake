# What `cmake --install` puts in place for programs, and the Debian package of it
# (`cpack -G DEB`): the header, both libraries, the CMake package Lintavor
# (Lintavor::lintavor, the shared library, and Lintavor::lintavor_static) and the pkg-config
# file lintavor. Every path in the package files is relative to where they are installed,
# so that the tree works wherever it is put.
include(CMakePackageConfigHelpers)
set(LINTAVOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Lintavor)

install(TARGETS lintavor_c lintavor_c_shared EXPORT LintavorTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/lintavor/lintavor.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lintavor)
install(EXPORT LintavorTargets NAMESPACE Lintavor:: DESTINATION ${LINTAVOR_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/LintavorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/LintavorConfig.cmake INSTALL_DESTINATION ${LINTAVOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LintavorConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LintavorConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/LintavorConfigVersion.cmake DESTINATION ${LINTAVOR_CMAKE_DIR})

file(RELATIVE_PATH LINTAVOR_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/lintavor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/lintavor.pc
  @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintavor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME liblintavor-dev)
set(CPACK_PACKAGE_VENDOR "Lintavor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Triangle strips for indexed meshes: the Lintavor engine as a C library")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lintavor developers")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# The C library's files only: orvu installs as a component of its own.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Lintavor;Unspecified;/")
include(CPack)
