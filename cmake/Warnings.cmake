# Warning flags shared by every target of the project. The presets also set
# CMAKE_COMPILE_WARNING_AS_ERROR, so a warning fails the build; with
# -pedantic-errors and the standard's own -std=c++20 (no extensions, see
# CMakeLists.txt), so does any compiler extension.
add_library(kakolink_warnings INTERFACE)
if(MSVC)
  target_compile_options(kakolink_warnings INTERFACE /W4)
else()
  target_compile_options(kakolink_warnings INTERFACE
    -Wall -Wextra -pedantic-errors -Wshadow -Wconversion -Wsign-conversion
    -Wcast-qual -Wformat=2 -Wundef)
endif()
