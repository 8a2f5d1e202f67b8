# Where an install puts things, by the GNU conventions (GNUInstallDirs):
# programs in bindir, the window module in libdir/luxo, the help file and
# the samples in datadir/luxo, man pages in mandir/man1, and the desktop
# files where freedesktop and bash-completion look, all under datadir.
#
# The programs find the module and the data folder from their own folder,
# by the relative path from bindir computed here, so that moving the whole
# prefix keeps them working.
include(GNUInstallDirs)

set(LUXO_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/luxo)
set(LUXO_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/luxo)

function(luxo_path_from_bindir out_var dir)
  if(IS_ABSOLUTE "${dir}")
    set(full "${dir}")
  else()
    set(full "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  file(RELATIVE_PATH relative "${CMAKE_INSTALL_FULL_BINDIR}" "${full}")
  if(relative STREQUAL "")
    set(relative ".")
  endif()
  set(${out_var} "${relative}" PARENT_SCOPE)
endfunction()

luxo_path_from_bindir(LUXO_MODULE_DIR_FROM_BIN ${LUXO_MODULE_INSTALL_DIR})
luxo_path_from_bindir(LUXO_DATA_DIR_FROM_BIN ${LUXO_DATA_INSTALL_DIR})

# Files installed gzip'd (manual pages, the changelog), without the name
# and time stamp that would make each build's copy differ: `gzipped(out in)`
# makes `in`.gz in the build tree, built with everything, and names it in
# `out`.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(luxo_gzipped out_var input)
  get_filename_component(name ${input} NAME)
  set(output ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gzipped
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${GZIP_EXECUTABLE} ${input} ${output}
    DEPENDS ${input} VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()

# The copyright (machine-readable, naming the licences Debian keeps in
# /usr/share/common-licenses) and the changelog, where Debian keeps a
# package's.
set(LUXO_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/luxo)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${LUXO_DOC_INSTALL_DIR})
luxo_gzipped(changelog_gz ${PROJECT_SOURCE_DIR}/debian/changelog)
install(FILES ${changelog_gz} DESTINATION ${LUXO_DOC_INSTALL_DIR})
