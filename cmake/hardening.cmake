# Debian's hardening flags in every normal build and so in the package: code
# that is position independent (PIE), relocations read-only after start with
# every symbol bound at once (full RELRO, BIND_NOW), the stack protector on
# functions with arrays or addresses of locals, and the C library's checked
# string and memory functions (_FORTIFY_SOURCE=2, which needs optimisation).
# Sanitizer and fuzzing builds bring their own instrumentation and go without.
option(ENCONTRO_HARDEN "Build with the hardening flags (PIE, full RELRO, stack protector, FORTIFY)" ON)
set(ENCONTRO_HARDENED OFF)
if(ENCONTRO_HARDEN AND NOT ENCONTRO_SANITIZE AND NOT ENCONTRO_TSAN AND NOT ENCONTRO_FUZZ)
  set(ENCONTRO_HARDENED ON)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Newer Debian releases add these two where the compiler has them: stack
  # probes against a stack that jumps its guard page, and the processor's
  # control-flow protection (x86).
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ENCONTRO_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
    endif()
  endforeach()
  # NOTE: a compiler may define _FORTIFY_SOURCE itself (some at level 3);
  # the level is set here, and only where the build optimises.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
