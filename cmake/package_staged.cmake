# Run by CPack on the staged install, before the package is made
# (CPACK_PRE_BUILD_SCRIPTS in packaging.cmake).
#
# Every ELF file is stripped as Debian's packaging tools strip them, with
# the .comment and .note sections (compiler identification) that a plain
# strip keeps. The package's dependencies are then those dpkg-shlibdeps
# finds for them. CPack's own dpkg-shlibdeps run stays off: it would also
# add ldconfig calls to the maintainer scripts for the modules under
# /usr/lib, which are the programs' plug-ins, not libraries on the linker's
# path.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
find_program(STRIP_EXECUTABLE strip REQUIRED)
find_program(SHLIBDEPS_EXECUTABLE dpkg-shlibdeps REQUIRED)
set(elf_files)
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  list(APPEND elf_files "${file}")
  execute_process(
    COMMAND ${STRIP_EXECUTABLE} --remove-section=.comment --remove-section=.note
            --strip-unneeded "${file}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${file}")
  endif()
endforeach()

# dpkg-shlibdeps wants a debian/control in the folder it runs in.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")
execute_process(
  COMMAND ${SHLIBDEPS_EXECUTABLE} -O -S${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${elf_files}
  WORKING_DIRECTORY "${work}"
  RESULT_VARIABLE failed
  OUTPUT_VARIABLE found
  ERROR_VARIABLE complaints)
if(failed OR NOT found MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${complaints}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
