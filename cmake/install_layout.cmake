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

# The licence, where Debian keeps a package's copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/luxo
  RENAME copyright)
