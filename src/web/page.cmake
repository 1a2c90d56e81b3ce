# Puts the page together: page.html with its style, its script, the
# worker's source (worker.js, then the engine's JavaScript), the two forms
# of the WebAssembly and the example's bytes put in where it names them.
#   cmake -DSOURCE=... -DSIMD=... -DPORTABLE=... -DEXAMPLE=... -DVERSION=... -DOUTPUT=...
#         [-DHOMEPAGE=https://...] [-DSITE=ON] -P page.cmake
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
# The single file loads nothing: its script and styles are in it, named in
# its policy by their SHA-256 (SCRIPTS and STYLES, put in below), and the
# worker and any image come from the page itself (blob:, data:). No <base>
# and no form goes anywhere: a share comes to the site from the browser,
# not from a form of the page.
set(policyTail "base-uri 'none'; form-action 'none'")
set(POLICY "default-src 'none'; script-src @SCRIPTS@ 'wasm-unsafe-eval' blob:; worker-src blob:; style-src @STYLES@; img-src data:; ${policyTail}")
# The single file's icon, drawn in it (the site's link, white on blue); the
# site's head names its own icon files instead.
set(SITE_HEAD "\n<link rel=\"icon\" href=\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><rect width='100' height='100' rx='22' fill='%230b5cad'/><g fill='none' stroke='%23fff' stroke-width='5.5'><rect x='14.8' y='50.8' width='45.5' height='23.4' rx='11.7' transform='rotate(-45 37.5 62.5)'/><rect x='39.8' y='25.8' width='45.5' height='23.4' rx='11.7' transform='rotate(-45 62.5 37.5)'/></g></svg>\">")
if(SITE)
  set(POLICY "default-src 'none'; script-src @SCRIPTS@ 'wasm-unsafe-eval' blob:; worker-src 'self' blob:; style-src @STYLES@; img-src 'self' data:; manifest-src 'self'; ${policyTail}")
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

# The base64 of the bytes whose hex is `hex` (lower case, as file(READ ...
# HEX) and string(SHA256) give it), in `out`.
function(base64Of hex out)
  set(digits "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  math(EXPR bytes "${length} / 2")
  # Three bytes (six hex digits) give four digits of base64; a last byte
  # or two give two or three, and "=" to make four.
  math(EXPR rest "${length} % 6")
  if(NOT rest EQUAL 0)
    math(EXPR fill "6 - ${rest}")
    string(REPEAT "0" ${fill} zeros)
    string(APPEND hex "${zeros}")
  endif()
  string(REGEX MATCHALL "[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]" groups "${hex}")
  set(base64 "")
  foreach(group IN LISTS groups)
    math(EXPR value "0x${group}")
    set(four "")
    foreach(shift 18 12 6 0)
      math(EXPR digit "(${value} >> ${shift}) & 63")
      string(SUBSTRING "${digits}" ${digit} 1 char)
      string(APPEND four "${char}")
    endforeach()
    string(APPEND base64 "${four}")
  endforeach()
  math(EXPR kept "(${bytes} * 8 + 5) / 6")
  string(SUBSTRING "${base64}" 0 ${kept} base64)
  math(EXPR padding "(4 - ${kept} % 4) % 4")
  if(padding GREATER 0)
    string(REPEAT "=" ${padding} equals)
    string(APPEND base64 "${equals}")
  endif()
  set(${out} "${base64}" PARENT_SCOPE)
endfunction()

# Bytes as base64, so that they reach the page as they are (HTML would
# turn the example's CR LF into LF), in a third less than hex.
string(REGEX REPLACE "\\.js$" ".wasm" simdWasm ${SIMD})
string(REGEX REPLACE "\\.js$" ".wasm" portableWasm ${PORTABLE})
file(READ ${simdWasm} hex HEX)
base64Of("${hex}" SIMD_WASM)
file(READ ${portableWasm} hex HEX)
base64Of("${hex}" PORTABLE_WASM)
file(READ ${EXAMPLE} hex HEX)
base64Of("${hex}" EXAMPLE)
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
# Where new versions and bug reports go: links under HOMEPAGE, the
# project's address (checked when the build was configured), or words
# that name no address.
if(HOMEPAGE)
  foreach(language EN JA)
    set(RELEASES_${language} "<a href=\"${HOMEPAGE}/releases\">${HOMEPAGE}/releases</a>")
    set(ISSUES_${language} "<a href=\"${HOMEPAGE}/issues\">${HOMEPAGE}/issues</a>")
  endforeach()
else()
  set(RELEASES_EN "the project's release page")
  set(ISSUES_EN "the project's issue tracker, beside its release page")
  set(RELEASES_JA "プロジェクトのリリースページ")
  set(ISSUES_JA "プロジェクトの issue トラッカー（リリースページと同じ場所）")
endif()

# "'sha256-<base64>'" of `text`, as a content security policy names an
# inline script or style: the hash of its text as the browser reads it
# (UTF-8, with a CR LF or a lone CR read as LF).
function(policyHash text out)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\r" "\n" text "${text}")
  string(SHA256 hex "${text}")
  base64Of("${hex}" base64)
  set(${out} "'sha256-${base64}'" PARENT_SCOPE)
endfunction()

# The hashes of every inline element `tag` (script or style) of `html`
# that the browser runs or applies, in `out`: a script of a data type
# (text/plain) is never run and needs none.
function(policyHashes html tag out)
  set(hashes "")
  while(TRUE)
    string(FIND "${html}" "<${tag}" start)
    if(start EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${html}" ${start} -1 html)
    string(FIND "${html}" ">" tagEnd)
    string(SUBSTRING "${html}" 0 ${tagEnd} attributes)
    math(EXPR textStart "${tagEnd} + 1")
    string(SUBSTRING "${html}" ${textStart} -1 html)
    string(FIND "${html}" "</${tag}" textEnd)
    string(SUBSTRING "${html}" 0 ${textEnd} text)
    string(SUBSTRING "${html}" ${textEnd} -1 html)
    if(attributes MATCHES "type=\"text/plain\"")
      continue()
    endif()
    if(attributes MATCHES " src=" OR
       (attributes MATCHES " type=" AND NOT attributes MATCHES " type=\"module\""))
      message(FATAL_ERROR "the page's <${tag}${attributes}> is not one its policy allows")
    endif()
    policyHash("${text}" hash)
    # Found as text: a hash's base64 may hold "+", which a pattern misreads.
    string(FIND "${hashes} " " ${hash} " known)
    if(known EQUAL -1)
      string(APPEND hashes " ${hash}")
    endif()
  endwhile()
  if(hashes STREQUAL "")
    message(FATAL_ERROR "the page holds no inline ${tag}")
  endif()
  string(STRIP "${hashes}" hashes)
  set(${out} "${hashes}" PARENT_SCOPE)
endfunction()

# The policy names the scripts and styles by their hashes, taken from the
# page as it is written, whatever its parts are made of.
file(READ ${SOURCE}/page.html template)
string(CONFIGURE "${template}" page @ONLY)
policyHashes("${page}" script SCRIPTS)
policyHashes("${page}" style STYLES)
string(CONFIGURE "${POLICY}" POLICY @ONLY)
configure_file(${SOURCE}/page.html ${OUTPUT} @ONLY)
