# The same commit gives the same program, wherever and whenever it is
# built: no build folder in an optimized program (file names in assertions
# and debug information are written relative to the project; debug builds
# keep whole paths, for the debugger), and no link time in a Windows
# program's header. Times in packages come from SOURCE_DATE_EPOCH
# (scripts/package.sh).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-ffile-prefix-map=a=b KAKOLINK_HAS_FILE_PREFIX_MAP)
  if(KAKOLINK_HAS_FILE_PREFIX_MAP)
    add_compile_options(
      $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>
      $<$<NOT:$<CONFIG:Debug>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>)
  endif()
endif()
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
