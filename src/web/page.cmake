# Puts the page together: page.html with its style, its script, the
# worker's source (worker.js, then the engine's JavaScript), the two forms
# of the WebAssembly and the example's bytes put in where it names them.
#   cmake -DSOURCE=... -DSIMD=... -DPORTABLE=... -DEXAMPLE=... -DVERSION=... -DOUTPUT=...
#         [-DSITE=ON] -P page.cmake
# SIMD and PORTABLE are the two engines' JavaScript, each beside its .wasm.
# With SITE, the page of the site folder (its index.html): the site's part
# of the script and of the style follow the page's own (site/), its head
# names the manifest and the icons, and its policy lets it load those and
# its service worker, all from its own address and nothing else.
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE}/page.css STYLE)
# The page's script: its modules in order, each using those before it
# (view.js shows, store.js keeps the records, reading.js reads the input,
# page.js runs them), and with SITE the site's part after them.
set(SCRIPT "")
foreach(module view store reading page)
  file(READ ${SOURCE}/${module}.js moduleText)
  string(APPEND SCRIPT "${moduleText}\n")
endforeach()
file(READ ${SOURCE}/worker.js WORKER)
# The single file loads nothing: scripts and styles are in it, the worker
# and any image come from the page itself (blob:, data:).
set(POLICY "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval' blob:; worker-src blob:; style-src 'unsafe-inline'; img-src data:")
set(SITE_HEAD "")
if(SITE)
  set(POLICY "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval' blob:; worker-src 'self' blob:; style-src 'unsafe-inline'; img-src 'self' data:; manifest-src 'self'")
  file(READ ${SOURCE}/site/site.css siteStyle)
  file(READ ${SOURCE}/site/site.js siteScript)
  file(READ ${SOURCE}/site/head.html SITE_HEAD)
  string(APPEND STYLE "\n" "${siteStyle}")
  string(APPEND SCRIPT "\n" "${siteScript}")
  string(STRIP "${SITE_HEAD}" SITE_HEAD)
  string(PREPEND SITE_HEAD "\n")
endif()
# Both forms are built with the same settings, so their JavaScript is the
# same but for the file name of their WebAssembly, which nothing fetches:
# the page carries one copy.
file(READ ${SIMD} ENGINE)
file(READ ${PORTABLE} portableEngine)
get_filename_component(simdName ${SIMD} NAME_WE)
get_filename_component(portableName ${PORTABLE} NAME_WE)
string(REPLACE "${portableName}" "${simdName}" portableEngine "${portableEngine}")
if(NOT ENGINE STREQUAL portableEngine)
  message(FATAL_ERROR "the two forms' JavaScript differ: the page carries only one")
endif()
string(APPEND WORKER "\n" "${ENGINE}")
# Bytes as hex, so that they reach the page as they are: HTML would turn
# the example's CR LF into LF.
string(REGEX REPLACE "\\.js$" ".wasm" simdWasm ${SIMD})
string(REGEX REPLACE "\\.js$" ".wasm" portableWasm ${PORTABLE})
file(READ ${simdWasm} SIMD_WASM HEX)
file(READ ${portableWasm} PORTABLE_WASM HEX)
file(READ ${EXAMPLE} EXAMPLE HEX)
# Script text ends at the first "</script"; "<!--" in it changes how it is
# read. The parts hold neither.
foreach(part STYLE SCRIPT WORKER)
  string(TOLOWER "${${part}}" lower)
  string(FIND "${lower}" "</script" end)
  string(FIND "${lower}" "<!--" comment)
  string(FIND "${lower}" "</style" styleEnd)
  if(NOT end EQUAL -1 OR NOT comment EQUAL -1 OR NOT styleEnd EQUAL -1)
    message(FATAL_ERROR "the page's ${part} holds text that would end it early")
  endif()
endforeach()
configure_file(${SOURCE}/page.html ${OUTPUT} @ONLY)
