# The two built-in host values. Each must be a plain host name, since it is
# pasted verbatim into every record.
set(KAKOLINK_ARCHIVE_HOST "archive.example" CACHE STRING
    "Host name (optionally :port) of the log archive site")
set(KAKOLINK_BOARD_DOMAIN "bbs.example" CACHE STRING
    "Domain under which the bulletin-board servers are named")

set(_kakolink_host_pattern "^[A-Za-z0-9.-]+$")
if(NOT KAKOLINK_ARCHIVE_HOST MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
  message(FATAL_ERROR
    "KAKOLINK_ARCHIVE_HOST='${KAKOLINK_ARCHIVE_HOST}' is not a plain host "
    "name: use only letters, digits, '-' and '.', with an optional ':port'.")
endif()
if(NOT KAKOLINK_BOARD_DOMAIN MATCHES "${_kakolink_host_pattern}")
  message(FATAL_ERROR
    "KAKOLINK_BOARD_DOMAIN='${KAKOLINK_BOARD_DOMAIN}' is not a plain host "
    "name: use only letters, digits, '-' and '.'.")
endif()

configure_file(src/common/settings.h.in
               ${PROJECT_BINARY_DIR}/generated/common/settings.h @ONLY)
