# Run by CPack on the staged install, one folder a component, before the
# packages are made (CPACK_PRE_BUILD_SCRIPTS in packaging.cmake).
#
# Every package gets the copyright and the changelog in its own
# /usr/share/doc/<package>. Every ELF file is stripped as Debian's packaging
# tools strip them, with the .comment and .note sections (compiler
# identification) that a plain strip keeps. libluxo1's symbols file is made
# by dpkg-gensymbols from the staged library and debian/libluxo1.symbols,
# and fails the packaging when the library's symbols are not those. Each
# package's dependencies are then those dpkg-shlibdeps finds for its ELF
# files, with libluxo resolved to libluxo1 through its shlibs and symbols.
#
# CPack's own dpkg-shlibdeps run stays off: it would also add ldconfig calls
# to the maintainer scripts for the programs' modules under /usr/lib/luxo,
# which are plug-ins, not libraries on the linker's path, and would not know
# libluxo1's symbols.
find_program(STRIP_EXECUTABLE strip REQUIRED)
find_program(SHLIBDEPS_EXECUTABLE dpkg-shlibdeps REQUIRED)
find_program(GENSYMBOLS_EXECUTABLE dpkg-gensymbols REQUIRED)
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")

function(package_name out_var component)
  string(TOUPPER "${component}" upper)
  set(${out_var} "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}" PARENT_SCOPE)
endfunction()

# The ELF files of a folder, symbolic links left out.
function(elf_files out_var dir)
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${dir}/*")
  set(found)
  foreach(file ${files})
    if(IS_SYMLINK "${file}")
      continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND found "${file}")
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed
    OUTPUT_VARIABLE output ERROR_VARIABLE complaints)
  if(failed)
    list(GET ARGN 0 tool)
    get_filename_component(tool "${tool}" NAME)
    message(FATAL_ERROR "${tool} failed: ${output}${complaints}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# dpkg-gensymbols and dpkg-shlibdeps want a debian/control in the folder
# they run in.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")

foreach(component ${CPACK_COMPONENTS_ALL})
  package_name(package ${component})
  set(doc "${staging}/${component}${prefix}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")
  file(COPY_FILE "${CPACK_LUXO_COPYRIGHT}" "${doc}/copyright")
  file(COPY_FILE "${CPACK_LUXO_CHANGELOG}" "${doc}/changelog.gz")
  elf_files(elf "${staging}/${component}")
  foreach(file ${elf})
    run(${STRIP_EXECUTABLE} --remove-section=.comment --remove-section=.note --strip-unneeded
        "${file}")
  endforeach()
  set(elf_${component} "${elf}")
endforeach()

# libluxo1 as dpkg-shlibdeps finds a package being built: its files under a
# root whose DEBIAN folder holds its shlibs and symbols. The staged folder
# itself must not get a DEBIAN folder, which would go into the package.
file(GLOB library "${staging}/libluxo1${prefix}/lib/*libluxo.so.*"
  "${staging}/libluxo1${prefix}/lib/*/libluxo.so.*")
list(LENGTH library count)
if(count EQUAL 0)
  message(FATAL_ERROR "no libluxo.so in the staged libluxo1")
endif()
set(library_root "${work}/libluxo1")
foreach(file ${library})
  file(RELATIVE_PATH relative "${staging}/libluxo1" "${file}")
  get_filename_component(dir "${library_root}/${relative}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${file}" DESTINATION "${dir}")
endforeach()
file(MAKE_DIRECTORY "${library_root}/DEBIAN")
run(${GENSYMBOLS_EXECUTABLE} -plibluxo1 "-v${CPACK_PACKAGE_VERSION}" "-P${library_root}"
    "-I${CPACK_LUXO_SYMBOLS_REFERENCE}" "-O${CPACK_LUXO_SYMBOLS_FILE}" -c4)
file(COPY_FILE "${CPACK_LUXO_SYMBOLS_FILE}" "${library_root}/DEBIAN/symbols")
file(COPY_FILE "${CPACK_LUXO_SHLIBS_FILE}" "${library_root}/DEBIAN/shlibs")

foreach(component ${CPACK_COMPONENTS_ALL})
  if(NOT elf_${component})
    continue()
  endif()
  run(${SHLIBDEPS_EXECUTABLE} -O "-S${library_root}" ${elf_${component}})
  if(NOT output MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies for ${component}")
  endif()
  string(TOUPPER "${component}" upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endforeach()
