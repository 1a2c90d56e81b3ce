# Hardening of the Linux program, the same as Debian gives the packages it
# builds with hardening=+all, set here so that a build off Debian has it
# too: stack protector, stack-clash protection, control-flow protection
# (x86: CET; ARM64: branch protection), fortified libc calls where the
# code is optimized, full RELRO with immediate binding, and PIE. Each flag
# is used only where the compiler takes it for the target.
add_library(kakolink_hardening INTERFACE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  include(CheckPIESupported)

  # A flag the compiler takes but ignores for this target (clang with
  # another processor's flag, say) warns: that counts as not taken.
  set(CMAKE_REQUIRED_FLAGS -Werror)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
               -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "KAKOLINK_HAS${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
      # Given at the link too: optimized across files, the code is
      # generated there.
      target_compile_options(kakolink_hardening INTERFACE ${flag})
      target_link_options(kakolink_hardening INTERFACE ${flag})
    endif()
  endforeach()
  unset(CMAKE_REQUIRED_FLAGS)

  # Fortification needs optimization, and the sanitizers' own checks of the
  # same calls are bypassed by it.
  if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    target_compile_options(kakolink_hardening INTERFACE
      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()

  check_linker_flag(CXX "LINKER:-z,relro,-z,now" KAKOLINK_HAS_BIND_NOW)
  if(KAKOLINK_HAS_BIND_NOW)
    target_link_options(kakolink_hardening INTERFACE "LINKER:-z,relro,-z,now")
  endif()

  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
