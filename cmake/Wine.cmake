# Running the cross-built Windows programs under Wine: every test target gets
# wine-run.sh as its emulator. The Wine prefix lives inside the build folder.
find_program(WINE wine REQUIRED)
find_program(WINESERVER wineserver REQUIRED)
set(KAKOLINK_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
# Wine starts with address-space randomization off (wine-run.sh.in says
# why): the wrapper starts itself under setarch -R, where the system lets a
# process turn it off, and refuses to start Wine at a randomized layout.
find_program(SETARCH setarch)
set(KAKOLINK_WINE_FIXED_LAYOUT "")
if(SETARCH)
  execute_process(COMMAND ${SETARCH} -R true RESULT_VARIABLE _setarch_status
                  OUTPUT_QUIET ERROR_QUIET)
  if(_setarch_status EQUAL 0)
    set(KAKOLINK_WINE_FIXED_LAYOUT "${SETARCH} -R")
  endif()
endif()
if(NOT KAKOLINK_WINE_FIXED_LAYOUT)
  message(STATUS "setarch -R is not allowed here: Wine runs stop at once "
                 "unless the kernel randomizes no addresses")
endif()
# The kernel's own setting; the wrapper's test reads another file.
set(KAKOLINK_RANDOMIZE_SETTING /proc/sys/kernel/randomize_va_space)
configure_file(cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
