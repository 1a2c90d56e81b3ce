# What the page's tests need, made where it is missing: the native program
# (the release build's, built here; another one named by the build is
# asked for), and the npm packages of package-lock.json in MODULES.
#   cmake -DSOURCE=... -DPROGRAM=... -DPACKAGES=... -DMODULES=... -P needs.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS ${PROGRAM})
  if(NOT PROGRAM STREQUAL "${SOURCE}/build/release/kakolink")
    message(FATAL_ERROR "no native program at ${PROGRAM}: build it first")
  endif()
  message(STATUS "building the release program, which the page's results are held against")
  execute_process(COMMAND ${CMAKE_COMMAND} --preset release WORKING_DIRECTORY ${SOURCE}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_COMMAND} --build build/release --target kakolink
                  WORKING_DIRECTORY ${SOURCE} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()

file(MAKE_DIRECTORY ${MODULES})
file(SHA256 ${PACKAGES}/package-lock.json want)
set(installed "")
if(EXISTS ${MODULES}/installed.sha256)
  file(READ ${MODULES}/installed.sha256 installed)
endif()
if(NOT installed STREQUAL want)
  find_program(NPM npm)
  if(NOT NPM)
    message(FATAL_ERROR "the page's tests need npm (apt-get install npm)")
  endif()
  file(COPY ${PACKAGES}/package.json ${PACKAGES}/package-lock.json DESTINATION ${MODULES})
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${MODULES} COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE ${MODULES}/installed.sha256 ${want})
endif()
