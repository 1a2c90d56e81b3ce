# Cross-compiling for Linux on IBM Z (s390x, big-endian) with Debian's
# g++-s390x-linux-gnu. The programs run under qemu-user, with the target's
# libraries from the cross toolchain's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(_triple s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
