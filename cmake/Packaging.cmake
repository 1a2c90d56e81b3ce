# Packages of the release build, each with the licence (LICENSE, MIT) in it.
# On Windows: a zip for users, with one top folder kakolink-<version>-win64/
# holding kakolink.exe, the usage note in Japanese, a short README.txt,
# LICENSE.txt and CHANGELOG.txt. Elsewhere: a .deb and a .tar.gz with the
# program, its manual page, the changelog and the copyright file; the
# tarball's top folder kakolink-<version>-Linux-<processor>/ also holds
# README.md, LICENSE and CHANGELOG.md. Installed programs are stripped.
# The project's address (KAKOLINK_HOMEPAGE, cmake/Settings.cmake) goes
# into the .deb's Homepage, the copyright file, the Windows notes and the
# manual page.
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
if(NOT KAKOLINK_HOMEPAGE_URL STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KAKOLINK_HOMEPAGE_URL})
endif()
set(_docs ${PROJECT_BINARY_DIR}/packaging)

# Text files for Windows: UTF-8 with CR LF line ends (and a BOM where the
# source has one); @NAME@ in a note is replaced by that variable's value.
function(kakolink_windows_text source output)
  configure_file(${source} ${output} @ONLY NEWLINE_STYLE CRLF)
endfunction()

if(WIN32)
  foreach(_note README.txt 使い方.txt)
    kakolink_windows_text(${PROJECT_SOURCE_DIR}/packaging/${_note} ${_docs}/${_note})
  endforeach()
  kakolink_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${_docs}/LICENSE.txt)
  kakolink_windows_text(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${_docs}/CHANGELOG.txt)
  install(FILES ${_docs}/使い方.txt ${_docs}/README.txt ${_docs}/LICENSE.txt ${_docs}/CHANGELOG.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kakolink-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  include(GNUInstallDirs)
  # The changelog (CHANGELOG.md in the form of a Debian changelog) and the
  # manual page are installed compressed, as Debian has them; gzip -n
  # leaves out the name and time, so that the same sources give the same
  # package.
  # The manual page as built: with an address, its last sections name the
  # releases and the issue tracker, where the source names neither.
  file(READ docs/kakolink.1 _manual)
  if(NOT KAKOLINK_HOMEPAGE_URL STREQUAL "")
    string(REPLACE "\nthe project's release page.\n" "\n.Lk ${KAKOLINK_RELEASES_URL} .\n"
           _manual "${_manual}")
    string(REPLACE "\nthe project's issue tracker, beside its release page.\n"
           "\n.Lk ${KAKOLINK_ISSUES_URL} .\n" _manual "${_manual}")
  endif()
  file(CONFIGURE OUTPUT ${_docs}/kakolink.1 CONTENT "${_manual}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS docs/kakolink.1)
  find_program(GZIP gzip)
  if(GZIP)
    add_custom_command(
      OUTPUT ${_docs}/changelog.gz ${_docs}/kakolink.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_docs}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
              -DOUTPUT=${_docs}/changelog -DPACKAGE=kakolink -DVERSION=${PROJECT_VERSION}
              -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
              -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
      COMMAND ${GZIP} -9n -c ${_docs}/changelog > ${_docs}/changelog.gz
      COMMAND ${GZIP} -9n -c ${_docs}/kakolink.1 > ${_docs}/kakolink.1.gz
      DEPENDS CHANGELOG.md ${_docs}/kakolink.1 cmake/DebianChangelog.cmake
      VERBATIM)
    add_custom_target(kakolink_docs ALL DEPENDS ${_docs}/changelog.gz ${_docs}/kakolink.1.gz)
    install(FILES ${_docs}/kakolink.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    message(STATUS "gzip not found: the manual page and changelog are installed uncompressed")
    install(FILES ${_docs}/kakolink.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  # The copyright file in Debian's machine-readable form, the licence's
  # text from LICENSE.
  if(KAKOLINK_HOMEPAGE_URL STREQUAL "")
    set(COPYRIGHT_UPSTREAM "")
  else()
    set(COPYRIGHT_UPSTREAM
        "Upstream-Contact: ${KAKOLINK_ISSUES_URL}\nSource: ${KAKOLINK_HOMEPAGE_URL}\n")
  endif()
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _license)
  list(SUBLIST _license 4 -1 _license)
  set(COPYRIGHT_LICENSE "")
  foreach(_line IN LISTS _license)
    if(_line STREQUAL "")
      set(_line ".")
    endif()
    string(APPEND COPYRIGHT_LICENSE " ${_line}\n")
  endforeach()
  string(STRIP "${COPYRIGHT_LICENSE}" COPYRIGHT_LICENSE)
  string(PREPEND COPYRIGHT_LICENSE " ")
  configure_file(packaging/copyright.in ${_docs}/copyright @ONLY)
  install(FILES ${_docs}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The static program is built for its tarball, which people unpack where
  # they like: its top folder holds what they read first.
  if(KAKOLINK_STATIC)
    install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
  endif()
  # The static program goes into the tarball, for any Linux of its
  # processor; the .deb holds the program linked against Debian's libc.
  if(KAKOLINK_STATIC)
    set(CPACK_GENERATOR TGZ)
  else()
    set(CPACK_GENERATOR DEB)
  endif()
  set(CPACK_PACKAGE_FILE_NAME
      "kakolink-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  if(NOT CMAKE_CROSSCOMPILING)
    # The libraries the program needs, as dpkg-shlibdeps finds them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    # dpkg-shlibdeps knows nothing of the target's libc: the architecture
    # is the target's, and the libc6 release the program needs is read
    # from its symbol versions when cpack runs (cmake/DebianDepends.cmake).
    set(_debian_architectures aarch64 arm64 x86_64 amd64 s390x s390x)
    list(FIND _debian_architectures ${CMAKE_SYSTEM_PROCESSOR} _index)
    if(_index LESS 0)
      message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    math(EXPR _index "${_index} + 1")
    list(GET _debian_architectures ${_index} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    find_program(KAKOLINK_READELF NAMES ${CMAKE_READELF} readelf REQUIRED)
    set(CPACK_KAKOLINK_READELF ${KAKOLINK_READELF})
    set(CPACK_KAKOLINK_PROGRAM ${PROJECT_BINARY_DIR}/kakolink)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake)
  endif()
endif()
# The same sources give the same package: folders are made with the same
# permissions whatever the umask, CPack takes its times from
# SOURCE_DATE_EPOCH where scripts/package.sh sets it, and the packages are
# made again in an order and with sizes that no file system changes.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ReproduciblePackages.cmake)
include(CPack)
