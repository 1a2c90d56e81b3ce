# Cross-compiling for Linux on ARM64 with Debian's g++-aarch64-linux-gnu.
# The programs run under qemu-user, with the target's libraries from the
# cross toolchain's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(_triple aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
