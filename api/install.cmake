# What `cmake --install` puts in place for programs, and the Debian packages of it
# (`cpack -G DEB`): liblintavor0, the shared library alone, in the multiarch folder, and
# liblintavor-dev, which needs it: the header, the static library, the link name of the
# shared one, the CMake package Lintavor (Lintavor::lintavor, the shared library, and
# Lintavor::lintavor_static) and the pkg-config file lintavor. Each holds the copyright
# file. Every path in the package files is relative to where they are installed, so that
# the tree works wherever it is put.
include(CMakePackageConfigHelpers)
set(LINTAVOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Lintavor)

install(TARGETS lintavor_c_shared EXPORT LintavorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(TARGETS lintavor_c EXPORT LintavorTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/lintavor/lintavor.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lintavor COMPONENT dev)
install(EXPORT LintavorTargets NAMESPACE Lintavor:: DESTINATION ${LINTAVOR_CMAKE_DIR}
  COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/LintavorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/LintavorConfig.cmake INSTALL_DESTINATION ${LINTAVOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LintavorConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LintavorConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/LintavorConfigVersion.cmake DESTINATION ${LINTAVOR_CMAKE_DIR}
  COMPONENT dev)

file(RELATIVE_PATH LINTAVOR_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/lintavor.pc.in ${CMAKE_CURRENT_BINARY_DIR}/lintavor.pc
  @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintavor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)

foreach(component runtime dev)
  set(package liblintavor0)
  if(component STREQUAL dev)
    set(package liblintavor-dev)
  endif()
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME liblintavor)
set(CPACK_PACKAGE_VENDOR "Lintavor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lintavor developers")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME liblintavor0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblintavor-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "liblintavor0 (= ${PROJECT_VERSION})")
set(LINTAVOR_PACKAGE_ABOUT
  "Lintavor covers the triangles of an indexed mesh with triangle strips, growing each\n"
  "strip greedily from a triangle with the fewest free neighbours by one of five selection\n"
  "methods (RN, LNRN, LS, LNLN, LNLS). The C library takes plain 32-bit or 16-bit index\n"
  "buffers and writes the strips as one GPU index buffer, cut by a primitive restart\n"
  "index or joined by degenerate triangles, or apart with a colour each. Its strips are\n"
  "those of the Lintavor module of the Orvu host, index for index.")
string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "triangle strips for indexed meshes - shared library\n" ${LINTAVOR_PACKAGE_ABOUT} "\n"
  "This package holds the shared library liblintavor.so.0.")
string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION
  "triangle strips for indexed meshes - development files\n" ${LINTAVOR_PACKAGE_ABOUT} "\n"
  "This package holds the header lintavor/lintavor.h, the static library, and the CMake\n"
  "package (Lintavor::lintavor, Lintavor::lintavor_static) and pkg-config file\n"
  "(lintavor) to build programs with it.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
