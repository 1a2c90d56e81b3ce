# Writes CHANGELOG.md (Keep a Changelog) as a Debian changelog, the form a
# package's changelog.gz must have. Run in script mode:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=kakolink
#         -DVERSION=1.0.0 "-DMAINTAINER=Name <mail>" -P DebianChangelog.cmake
# Each "## [version] - yyyy-mm-dd" section becomes one entry; its "###"
# headings become "[ Heading ]" lines and its list items "*" items. Stops
# with an error when the newest version is not VERSION, so that the package
# never ships a changelog of another release.

foreach(name INPUT OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "DebianChangelog.cmake needs -D${name}=...")
  endif()
endforeach()

# "Mon, 14 Dec 2026 00:00:00 +0000" for 2026-12-14, by GNU date, in the C
# locale whatever the caller's.
function(rfc2822_date out day)
  execute_process(COMMAND env LC_ALL=C date -u -R -d "${day}"
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${date}" PARENT_SCOPE)
endfunction()

file(STRINGS "${INPUT}" lines)
set(text "")
set(trailer "")
set(newest "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(version ${CMAKE_MATCH_1})
    if(newest STREQUAL "")
      set(newest ${version})
    endif()
    rfc2822_date(date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
    if(NOT trailer STREQUAL "")
      string(APPEND text "${trailer}\n")
    endif()
    string(APPEND text "${PACKAGE} (${version}) unstable; urgency=medium\n")
    set(trailer "\n -- ${MAINTAINER}  ${date}\n")
  elseif(newest STREQUAL "")
    # The preamble, and any section without a version, is not an entry.
  elseif(line MATCHES "^### (.*)$")
    string(APPEND text "\n  [ ${CMAKE_MATCH_1} ]\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.+)$")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()

if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR
    "The newest entry of ${INPUT} is '${newest}', but the project version is "
    "${VERSION}: add an entry for ${VERSION}.")
endif()
file(WRITE "${OUTPUT}" "${text}${trailer}")
