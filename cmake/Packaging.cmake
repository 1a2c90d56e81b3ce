# Packages of the release build. On Windows: a zip for users, with
# kakolink.exe, the usage note in Japanese and a short README.txt. Elsewhere:
# a .deb and a .tar.gz with the program and its manual page. Installed
# programs are stripped.
set(CPACK_PACKAGE_NAME kakolink)
set(CPACK_PACKAGE_VENDOR kakolink)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Turns bulletin-board thread addresses into log archive addresses")
set(CPACK_PACKAGE_CONTACT "kakolink maintainers <maintainers@kakolink.invalid>")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  install(FILES packaging/使い方.txt packaging/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "kakolink-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME
      "kakolink-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The libraries the program needs, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
