# Hardening of the Linux program, the same as Debian gives the packages it
# builds with hardening=+all, set here so that a build off Debian has it
# too: stack protector, stack-clash protection, control-flow protection
# (x86: CET; ARM64: branch protection), fortified libc calls where the
# code is optimized, full RELRO with immediate binding, and PIE. Each flag
# is used only where the compiler takes it for the target. The Windows
# program gets the stack protector and fortified calls (below).
add_library(kakolink_hardening INTERFACE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXCompilerFlag)
  include(CheckLinkerFlag)
  include(CheckPIESupported)

  # A flag the compiler takes but ignores for this target (clang with
  # another processor's flag, say) warns: that counts as not taken.
  set(CMAKE_REQUIRED_FLAGS -Werror)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection=full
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

  # The program is marked for shadow stacks (SHSTK), where the libc it
  # loads is too: the marks of the files linked in are and-ed, and Debian
  # 12's start files (Scrt1.o, crti.o, crtn.o) have none, though their code
  # only calls and returns. It is not marked for IBT: their entry points
  # (_start, _init, _fini) have no landing pad. A static program holds a
  # libc built without CET (setjmp, longjmp): it stays unmarked, as on
  # ARM64, where a BTI mark makes a BTI processor fault at _start.
  if(KAKOLINK_HAS_fcf_protection_full AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
     AND NOT KAKOLINK_STATIC)
    check_linker_flag(CXX "LINKER:-z,shstk" KAKOLINK_HAS_SHSTK_MARK)
    if(KAKOLINK_HAS_SHSTK_MARK)
      target_link_options(kakolink_hardening INTERFACE "LINKER:-z,shstk")
    endif()
  endif()

  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
elseif(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # MinGW-w64: the stack protector, and fortified calls of its C runtime's
  # headers where the code is optimized. Their checks are in libssp,
  # linked statically with the rest.
  target_compile_options(kakolink_hardening INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(kakolink_hardening INTERFACE -fstack-protector-strong)
  target_link_libraries(kakolink_hardening INTERFACE ssp)
endif()
