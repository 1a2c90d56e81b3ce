# The page's toolchain: Debian's emscripten. Its tools are Node.js programs
# that need the machine's own Node.js modules (acorn); they are found through
# NODE_PATH, set here for the configure checks and for every link.
set(KAKOLINK_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${KAKOLINK_NODE_PATH})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=${KAKOLINK_NODE_PATH}")
