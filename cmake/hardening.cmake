# The hardening Debian asks of packaged programs, for the optimised builds
# a package is made from: fortified C library calls (which need the
# optimiser), and relocations read-only and resolved at load time. The
# sanitizer and fuzz builds keep their own instrumentation and are
# unoptimised, so they are left as they are; so is the browser build.
if(NOT LUXO_SANITIZE AND NOT LUXO_FUZZ AND NOT EMSCRIPTEN)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
endif()
