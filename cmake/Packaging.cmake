# Packages of the release build. On Windows: a zip for users, with
# kakolink.exe, the usage note in Japanese and a short README.txt. Elsewhere:
# a .deb and a .tar.gz with the program, its manual page, the changelog and
# the copyright file. Installed programs are stripped.
set(CPACK_PACKAGE_NAME kakolink)
set(CPACK_PACKAGE_VENDOR kakolink)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Turns bulletin-board thread addresses into log archive addresses")
# The .deb's extended description; CPack formats it for the control file.
set(CPACK_PACKAGE_DESCRIPTION
    "kakolink reads the addresses of bulletin-board threads from uho.txt in
the working directory, one per line, and writes into yaranaika.txt beside
it, for each, the address under which a log archive site shows that
thread. It composes text only: it fetches nothing and needs no network.

Both files follow the Windows text convention wherever the program runs:
CR LF line ends, and the input ends at its first Ctrl-Z byte. Console
messages are in Japanese.")
set(CPACK_PACKAGE_CONTACT "kakolink maintainers <maintainers@kakolink.invalid>")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  install(FILES packaging/使い方.txt packaging/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kakolink-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  # The changelog (CHANGELOG.md in the form of a Debian changelog) and the
  # manual page are installed compressed, as Debian has them; gzip -n
  # leaves out the name and time, so that the same sources give the same
  # package.
  find_program(GZIP gzip)
  set(_docs ${PROJECT_BINARY_DIR}/packaging)
  if(GZIP)
    add_custom_command(
      OUTPUT ${_docs}/changelog.gz ${_docs}/kakolink.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_docs}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
              -DOUTPUT=${_docs}/changelog -DPACKAGE=kakolink -DVERSION=${PROJECT_VERSION}
              -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
              -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
      COMMAND ${GZIP} -9n -c ${_docs}/changelog > ${_docs}/changelog.gz
      COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/kakolink.1 > ${_docs}/kakolink.1.gz
      DEPENDS CHANGELOG.md docs/kakolink.1 cmake/DebianChangelog.cmake
      VERBATIM)
    add_custom_target(kakolink_docs ALL DEPENDS ${_docs}/changelog.gz ${_docs}/kakolink.1.gz)
    install(FILES ${_docs}/kakolink.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    message(STATUS "gzip not found: the manual page and changelog are installed uncompressed")
    install(FILES docs/kakolink.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME
      "kakolink-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The libraries the program needs, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
