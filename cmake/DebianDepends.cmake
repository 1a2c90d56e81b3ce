# Read by cpack (CPACK_PROJECT_CONFIG_FILE) for a .deb of a program built
# for another processor, where dpkg-shlibdeps has no information on the
# target's libc. The program needs the libc6 release that brought the
# newest GLIBC_ symbol version it uses: Debian's libc6 symbols date each
# symbol by that version.
if(CPACK_GENERATOR STREQUAL "DEB")
  execute_process(
    COMMAND ${CPACK_KAKOLINK_READELF} --version-info --wide ${CPACK_KAKOLINK_PROGRAM}
    OUTPUT_VARIABLE _needs
    RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "readelf could not read ${CPACK_KAKOLINK_PROGRAM}")
  endif()
  string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" _versions "${_needs}")
  set(_newest "")
  foreach(_version IN LISTS _versions)
    string(REPLACE "Name: GLIBC_" "" _version "${_version}")
    if(_newest STREQUAL "" OR _version VERSION_GREATER _newest)
      set(_newest ${_version})
    endif()
  endforeach()
  if(_newest STREQUAL "")
    message(FATAL_ERROR "${CPACK_KAKOLINK_PROGRAM} needs no GLIBC_ version: is it linked to libc?")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${_newest})")
endif()
