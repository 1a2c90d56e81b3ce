cmake_minimum_required(VERSION 3.25)
# The host-name check of the build settings, one row per value:
#   cmake -P host_names.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/HostName.cmake)

string(REPEAT "a" 63 label63)
string(REPEAT "a" 64 label64)
# value | port allowed | accepted
set(rows
  "archive.example|TRUE|TRUE"
  "bbs.example|FALSE|TRUE"
  "localhost|FALSE|TRUE"
  "a-b.c0.example|FALSE|TRUE"
  "${label63}.example|FALSE|TRUE"
  "logs.example:8080|TRUE|TRUE"
  "logs.example:1|TRUE|TRUE"
  "logs.example:65535|TRUE|TRUE"
  "logs.example:8080|FALSE|FALSE"  # a port only where one is allowed
  "logs.example:65536|TRUE|FALSE"
  "logs.example:99999|TRUE|FALSE"
  "logs.example:0|TRUE|FALSE"
  "logs.example:080|TRUE|FALSE"
  "logs.example:|TRUE|FALSE"
  ":99|TRUE|FALSE"
  "|FALSE|FALSE"
  "...|FALSE|FALSE"
  "-|FALSE|FALSE"
  ".bbs.example|FALSE|FALSE"
  "bbs.example.|FALSE|FALSE"
  "bbs..example|FALSE|FALSE"
  "-bbs.example|FALSE|FALSE"
  "bbs-.example|FALSE|FALSE"
  "${label64}.example|FALSE|FALSE"
  "bbs_x.example|FALSE|FALSE"
  "bbs.example/x|FALSE|FALSE"
  "a b.example|FALSE|FALSE")

set(failures 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 value)
  list(GET fields 1 allow_port)
  list(GET fields 2 accepted)
  kakolink_host_name_problem(problem "${value}" ${allow_port})
  if(problem STREQUAL "")
    set(got TRUE)
  else()
    set(got FALSE)
  endif()
  if(NOT got STREQUAL accepted)
    message("FAIL: '${value}' (port allowed: ${allow_port}): accepted ${got}, want ${accepted}; ${problem}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} host names judged wrongly")
endif()
message(STATUS "host_names: every row passed")
