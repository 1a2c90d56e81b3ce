# Host names as the build settings take them: labels of 1-63 letters,
# digits and '-', not starting or ending with '-', joined by single dots,
# and where a port is allowed, ':port' with a port from 1 to 65535.

# Sets `out` to what is wrong with `value` as a host name (with a port
# when `allow_port` is true), or to "" when nothing is.
function(kakolink_host_name_problem out value allow_port)
  set(host "${value}")
  set(problem "")
  if(allow_port AND host MATCHES "^(.*):([^:]*)$")
    set(host "${CMAKE_MATCH_1}")
    set(port "${CMAKE_MATCH_2}")
    if(NOT port MATCHES "^[1-9][0-9]?[0-9]?[0-9]?[0-9]?$" OR port GREATER 65535)
      set(problem "the port '${port}' is not a number from 1 to 65535")
    endif()
  endif()
  if(problem STREQUAL "" AND host STREQUAL "")
    set(problem "it is empty")
  elseif(problem STREQUAL "")
    # A trailing dot gives an empty last label, as a leading or doubled one
    # gives an empty label of its own.
    string(REPLACE "." ";" labels "${host}")
    if(host MATCHES "\\.$")
      list(APPEND labels "")
    endif()
    foreach(label IN LISTS labels)
      string(LENGTH "${label}" length)
      if(length EQUAL 0)
        set(problem "it has an empty label (a leading, trailing or doubled dot)")
      elseif(length GREATER 63)
        set(problem "the label '${label}' is longer than 63 characters")
      elseif(NOT label MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?$")
        set(problem "the label '${label}' is not letters, digits and '-' with no '-' at either end")
      endif()
      if(NOT problem STREQUAL "")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()
