# The two built-in host values. Each is pasted verbatim into every record,
# so each must be a host name: labels of 1-63 letters, digits and '-', not
# starting or ending with '-', joined by single dots; the archive host may
# end in ':port', 1-65535.
set(KAKOLINK_ARCHIVE_HOST "archive.example" CACHE STRING
    "Host name (optionally :port) of the log archive site")
set(KAKOLINK_BOARD_DOMAIN "bbs.example" CACHE STRING
    "Domain under which the bulletin-board servers are named")

include(${CMAKE_CURRENT_LIST_DIR}/HostName.cmake)
foreach(setting KAKOLINK_ARCHIVE_HOST KAKOLINK_BOARD_DOMAIN)
  set(allow_port FALSE)
  if(setting STREQUAL "KAKOLINK_ARCHIVE_HOST")
    set(allow_port TRUE)
  endif()
  kakolink_host_name_problem(problem "${${setting}}" ${allow_port})
  if(NOT problem STREQUAL "")
    message(FATAL_ERROR
      "${setting}='${${setting}}' is not a host name: ${problem}. Configure "
      "again with a host name (-D${setting}=...), or with `cmake --fresh` "
      "for the default.")
  endif()
endforeach()

configure_file(src/common/settings.h.in
               ${PROJECT_BINARY_DIR}/generated/common/settings.h @ONLY)
