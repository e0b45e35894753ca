# Cross build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu: the engine and the
# C library with their tests (LINTAVOR_LIBRARY_ONLY), which ctest runs under qemu-user
# against the target's own C and C++ libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(LINTAVOR_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${LINTAVOR_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LINTAVOR_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${LINTAVOR_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(LINTAVOR_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LINTAVOR_QEMU} -L /usr/${LINTAVOR_CROSS_TRIPLE})
