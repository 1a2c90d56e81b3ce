# Running the cross-built Windows programs under Wine: every test target gets
# wine-run.sh as its emulator. The Wine prefix lives inside the build folder.
find_program(WINE wine REQUIRED)
find_program(WINESERVER wineserver REQUIRED)
set(KAKOLINK_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
configure_file(cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
