# Puts the page together: page.html with its style, its script, the
# worker's source (worker.js, then the WebAssembly's JavaScript with the
# WebAssembly inside it) and the example's bytes put in where it names them.
#   cmake -DSOURCE=... -DENGINE=... -DEXAMPLE=... -DVERSION=... -DOUTPUT=... -P page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE}/page.html page)
file(READ ${SOURCE}/page.css style)
file(READ ${SOURCE}/page.js script)
file(READ ${SOURCE}/worker.js worker)
file(READ ${ENGINE} engine)
# The example as hex, so that its bytes (CR LF among them) reach the page
# as they are: HTML would turn CR LF into LF.
file(READ ${EXAMPLE} example HEX)
string(APPEND worker "\n" "${engine}")
# Script text ends at the first "</script"; "<!--" in it changes how it is
# read. The parts hold neither.
foreach(part style script worker)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" end)
  string(FIND "${lower}" "<!--" comment)
  string(FIND "${lower}" "</style" styleEnd)
  if(NOT end EQUAL -1 OR NOT comment EQUAL -1 OR NOT styleEnd EQUAL -1)
    message(FATAL_ERROR "the page's ${part} holds text that would end it early")
  endif()
endforeach()
foreach(part style script worker example)
  string(TOUPPER "@${part}@" mark)
  string(FIND "${page}" "${mark}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no ${mark}")
  endif()
  string(REPLACE "${mark}" "${${part}}" page "${page}")
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
