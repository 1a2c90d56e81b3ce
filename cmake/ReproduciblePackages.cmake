# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS),
# before it copies them out, so that the same sources give the same bytes
# on any file system. CPack puts an archive's entries in the order in which
# the file system lists a folder, and counts a folder's own size (4096
# bytes on ext4, less on tmpfs) into a .deb's Installed-Size. So each zip
# and tarball is made again with its entries in the order of their names,
# and each .deb is built again by dpkg-deb with the Installed-Size that
# dpkg-gencontrol would write. A .deb without Depends stops here.
#
# Names are written as UTF-8 and a zip's times in UTC, whatever the
# caller's locale and time zone.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_epoch $ENV{SOURCE_DATE_EPOCH})
endif()
set(_staging ${CPACK_TEMPORARY_DIRECTORY})
get_filename_component(_parent ${_staging} DIRECTORY)
get_filename_component(_top ${_staging} NAME)
set(_environment ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 TZ=UTC0)

# Stops cpack, and removes the packages first: cpack would still copy them
# out after a failed script.
function(stop)
  file(REMOVE ${CPACK_PACKAGE_FILES})
  message(FATAL_ERROR ${ARGN})
endfunction()

# The program NAME in the variable of that name, or a stop.
function(find_or_stop variable name)
  find_program(${variable} ${name})
  if(NOT ${variable})
    stop("${name} is not found: it remakes the packages")
  endif()
  set(${variable} ${${variable}} PARENT_SCOPE)
endfunction()

# Runs a command, and stops with what it said when it fails.
function(run_or_stop)
  execute_process(${ARGN} RESULTS_VARIABLE _results ERROR_VARIABLE _error)
  foreach(_result IN LISTS _results)
    if(NOT _result EQUAL 0)
      list(JOIN ARGN " " _command)
      stop("${_command}\nfailed (${_results}):\n${_error}")
    endif()
  endforeach()
endfunction()

# Installed-Size as dpkg-gencontrol counts it: each file's size in KiB,
# rounded up, and 1 KiB for every other entry (folders, the package's root
# among them, and symbolic links). A CPack staging folder has no hard links.
function(installed_size out root)
  file(GLOB_RECURSE _entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  list(FILTER _entries EXCLUDE REGEX "^DEBIAN(/|$)")
  set(_kib 1)
  foreach(_entry IN LISTS _entries)
    if(IS_SYMLINK ${root}/${_entry} OR IS_DIRECTORY ${root}/${_entry})
      math(EXPR _kib "${_kib} + 1")
    else()
      file(SIZE ${root}/${_entry} _bytes)
      math(EXPR _kib "${_kib} + (${_bytes} + 1023) / 1024")
    endif()
  endforeach()
  set(${out} ${_kib} PARENT_SCOPE)
endfunction()

foreach(_package IN LISTS CPACK_PACKAGE_FILES)
  if(_package MATCHES "\\.deb$")
    find_or_stop(KAKOLINK_DPKG_DEB dpkg-deb)
    set(_tree ${CPACK_TOPLEVEL_DIRECTORY}/deb-tree)
    file(REMOVE_RECURSE ${_tree})
    run_or_stop(COMMAND ${KAKOLINK_DPKG_DEB} --raw-extract ${_package} ${_tree})
    file(READ ${_tree}/DEBIAN/control _control)
    # CPack leaves Depends out, with a mere note, where dpkg-shlibdeps is
    # missing: such a package would install without the libraries it needs.
    if(NOT _control MATCHES "(^|\n)Depends: [^\n]")
      stop("${_package} names no Depends: dpkg-shlibdeps, of the "
           "dpkg-dev package, finds the libraries the program needs")
    endif()
    if(NOT _control MATCHES "(^|\n)Installed-Size: [0-9]+")
      stop("${_package} has no Installed-Size")
    endif()
    installed_size(_kib ${_tree})
    string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+" "\\1Installed-Size: ${_kib}"
           _control "${_control}")
    file(WRITE ${_tree}/DEBIAN/control "${_control}")
    # The owner is root whoever builds; times are clamped to
    # SOURCE_DATE_EPOCH, and dpkg-deb puts the entries in name order.
    run_or_stop(COMMAND ${_environment} ${KAKOLINK_DPKG_DEB} --root-owner-group -Zgzip
                        --build ${_tree} ${_package}
                OUTPUT_QUIET)
    file(REMOVE_RECURSE ${_tree})
  elseif(_package MATCHES "\\.zip$")
    # Files only: a zip needs no entry for a folder.
    if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY STREQUAL "" OR CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
      set(_base ${_parent})
      set(_under ${_top}/)
    else()
      set(_base ${_staging})
      set(_under "")
    endif()
    file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${_base} ${_base}/${_under}*)
    list(SORT _files)
    list(JOIN _files "\n" _list)
    file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/zip-files "${_list}\n")
    file(REMOVE ${_package})
    # cmake -E tar takes its times from SOURCE_DATE_EPOCH where it is set.
    run_or_stop(COMMAND ${_environment} ${CMAKE_COMMAND} -E tar cf ${_package} --format=zip
                        --files-from=${CPACK_TOPLEVEL_DIRECTORY}/zip-files
                WORKING_DIRECTORY ${_base})
  elseif(_package MATCHES "\\.tar\\.gz$")
    if(DEFINED _epoch)
      set(_mtime --mtime=@${_epoch})
    else()
      set(_mtime "")
    endif()
    if(CPACK_INCLUDE_TOPLEVEL_DIRECTORY STREQUAL "" OR CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
      set(_base ${_parent})
      set(_entries ${_top})
    else()
      set(_base ${_staging})
      set(_entries .)
    endif()
    find_or_stop(KAKOLINK_TAR tar)
    find_or_stop(KAKOLINK_GZIP gzip)
    run_or_stop(COMMAND ${_environment} ${KAKOLINK_TAR} --sort=name --format=gnu
                        --owner=root:0 --group=root:0 ${_mtime} -cf - ${_entries}
                COMMAND ${KAKOLINK_GZIP} -9n
                WORKING_DIRECTORY ${_base}
                OUTPUT_FILE ${_package})
  endif()
endforeach()
