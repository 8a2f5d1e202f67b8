# The programs' loadable modules (engine/host/program_module.h): the window
# (SDL), the terminal (curses) and PNG (libpng, zlib). Each is opened only by
# a run that needs it, so those libraries cost the other runs nothing.
#
# A display module links its own copy of the engine code it uses rather than
# calling back into the program: the programs link the engine as static
# libraries, which leave out whatever a program does not use itself, so
# symbols exported by the program would be a different, incomplete set in
# each of them, and a module missing one would only fail when loaded. Its own
# copy makes the module complete at link time, the same for every program.
# The two copies never meet: a module's symbols are all local but its entry
# points (the version script `export_map`), and the programs export none.

# The C++ runtime (libstdc++, libgcc) linked into the programs and their
# modules: loading and relocating the shared libstdc++ costs a short batch run
# (one --export) more than its own work. On by default with GCC; a packager
# who wants the shared runtime turns it off. Sanitizer and fuzz builds always
# keep the shared runtime their tools expect.
option(LUXO_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc into the programs and modules" ON)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR LUXO_SANITIZE OR LUXO_FUZZ OR EMSCRIPTEN)
  set(LUXO_STATIC_CXX_RUNTIME OFF)
endif()

function(luxo_static_cxx_runtime target)
  if(LUXO_STATIC_CXX_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# Whatever runs from the build tree (the programs, the tests, the fuzz
# targets) needs the modules built beside it: it depends on this target.
add_custom_target(program_modules)

function(luxo_program_module target export_map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${export_map} -Wl,--as-needed)
  # Every symbol resolved at link time; a sanitizer build leaves the
  # sanitizer's own to the program.
  if(NOT LUXO_SANITIZE AND NOT LUXO_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    LINK_DEPENDS ${export_map}
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  luxo_static_cxx_runtime(${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${LUXO_MODULE_INSTALL_DIR})
  add_dependencies(program_modules ${target})
endfunction()

