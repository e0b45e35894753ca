# Cross build of the 32-bit Windows module with mingw-w64. The posix-threads compiler
# variant gives std::thread to the tests; every runtime (libgcc, libstdc++, winpthread) is
# linked statically, so the DLL and the test programs need only the system DLLs of Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(LINTAVOR_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${LINTAVOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LINTAVOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LINTAVOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LINTAVOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2, which every processor that runs a current 32-bit Windows has: the engine compares
# four vertex indices at a time with it.
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# ctest runs the test programs (and gtest_discover_tests lists them) under Wine.
find_program(LINTAVOR_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LINTAVOR_WINE})
