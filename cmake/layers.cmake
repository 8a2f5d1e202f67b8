# Layers as libraries. Every layer of the engine and every program library
# makes only its own folder visible to the targets that link it: the folder
# is linked into a per-library include root in the build tree
# (layers/<target>/<folder>), and that root is the library's only public
# include directory. An #include of a header from a layer that the library
# does not link is then a compile error ("No such file"), so a dependency
# can only run the way the libraries are linked. The roots do not see a
# relative include ("../display/kernels.h") or a header no source includes;
# the CTest check includes_keep_to_the_layer_rule (cmake/check_layers.cmake)
# reads every #include against the table in cmake/layer_rules.cmake and
# names the rule a violation breaks.
function(luxo_public_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# A static library of the engine: position-independent, because the display
# modules link the engine code they use into themselves
# (cmake/program_modules.cmake). Nothing outside the module can replace an
# engine function at run time, so GCC may inline and bind them as in a
# program of its own.
function(luxo_engine_layer target folder)
  add_library(${target} STATIC ${ARGN})
  luxo_public_folder(${target} ${folder})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
endfunction()
