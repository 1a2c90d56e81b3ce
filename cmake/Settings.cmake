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

# The project's address on its forge (https://host/owner/name), set once at
# build time: the release workflow passes the repository's own. The .deb's
# Homepage, the Windows notes, the manual page and the page's footer take
# it from here; its releases are <address>/releases and bug reports go to
# <address>/issues. Empty, the default, names no address: those places
# then say "the project's release page".
set(KAKOLINK_HOMEPAGE "" CACHE STRING
    "The project's address on its forge, https://host/owner/name, or empty")
string(REGEX REPLACE "/+$" "" KAKOLINK_HOMEPAGE_URL "${KAKOLINK_HOMEPAGE}")
if(NOT KAKOLINK_HOMEPAGE_URL STREQUAL "" AND
   NOT KAKOLINK_HOMEPAGE_URL MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~-]+)+$")
  message(FATAL_ERROR
    "KAKOLINK_HOMEPAGE='${KAKOLINK_HOMEPAGE}' is not an https address of the form "
    "https://host/owner/name (letters, digits and . _ ~ - in its parts). Configure "
    "again with such an address, or with -DKAKOLINK_HOMEPAGE= for none.")
endif()
if(KAKOLINK_HOMEPAGE_URL STREQUAL "")
  set(KAKOLINK_RELEASES_URL "")
  set(KAKOLINK_ISSUES_URL "")
  set(KAKOLINK_RELEASES_EN "the project's release page")
  set(KAKOLINK_RELEASES_JA "プロジェクトのリリースページ")
  set(KAKOLINK_ISSUES_EN "the project's issue tracker, beside its release page")
  set(KAKOLINK_ISSUES_JA "プロジェクトの issue トラッカー（リリースページと同じ場所）")
else()
  set(KAKOLINK_RELEASES_URL "${KAKOLINK_HOMEPAGE_URL}/releases")
  set(KAKOLINK_ISSUES_URL "${KAKOLINK_HOMEPAGE_URL}/issues")
  set(KAKOLINK_RELEASES_EN "${KAKOLINK_RELEASES_URL}")
  set(KAKOLINK_RELEASES_JA "${KAKOLINK_RELEASES_URL}")
  set(KAKOLINK_ISSUES_EN "${KAKOLINK_ISSUES_URL}")
  set(KAKOLINK_ISSUES_JA "${KAKOLINK_ISSUES_URL}")
endif()
