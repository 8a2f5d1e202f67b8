# A Debian package of everything the install puts in place, made by
# "cpack" in the build folder. The package installs under /usr; the
# programs find their own files there as under any other prefix. Its
# dependencies come from the libraries the programs and the modules link.
# The desktop and MIME databases are brought up to date by the triggers of
# the packages that own them.
#
# The package is clean for lintian (scripts/check-package.sh): copyright and
# changelog from debian/, gzip'd manual pages (install_layout.cmake),
# hardened optimised builds (hardening.cmake), and every ELF file stripped
# as Debian's tools strip them, its dependencies found by dpkg-shlibdeps and
# no ldconfig in the maintainer scripts (package_staged.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME luxo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The luxo and vorn developers")
set(CPACK_PACKAGE_CONTACT "luxo developers <luxo-dev@lists.luxo-project.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "viewer and converter of 576 x 720 black-and-white pictures")
set(CPACK_PACKAGE_DESCRIPTION
  "luxo shows .MAC pictures in many display modes and vorn turns printer-art\n\
text files into such pictures, both on an emulated colour graphics PC shown\n\
in a window, in the terminal or headless.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staged.cmake)

# -DLUXO_DEB_SPLIT=ON makes one package a component, as Debian splits them:
# the programs (luxo), the library (libluxo1), its development files
# (libluxo-dev), the gdk-pixbuf loader (luxo-pixbuf-loader) and the Python
# module (python3-luxo). gdk-pixbuf's own trigger on its loader folder
# registers the loader; the library's package runs ldconfig by its trigger.
option(LUXO_DEB_SPLIT "Make one Debian package a component" OFF)
if(LUXO_DEB_SPLIT)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified libluxo1 libluxo-dev gdk-pixbuf python3-luxo)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME luxo)
  set(CPACK_DEBIAN_LIBLUXO1_PACKAGE_NAME libluxo1)
  set(CPACK_DEBIAN_LIBLUXO1_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBLUXO1_DESCRIPTION "library of 576 x 720 black-and-white pictures\n\
libluxo decodes the pictures as luxo shows them and writes them as vorn\n\
does, through a small C API.")
  set(CPACK_DEBIAN_LIBLUXO-DEV_PACKAGE_NAME libluxo-dev)
  set(CPACK_DEBIAN_LIBLUXO-DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_LIBLUXO-DEV_PACKAGE_DEPENDS "libluxo1 (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_LIBLUXO-DEV_DESCRIPTION "development files of libluxo, for 576 x 720 black-and-white pictures\n\
The header luxo.h, the link and the pkg-config file of libluxo.")
  set(CPACK_DEBIAN_GDK-PIXBUF_PACKAGE_NAME luxo-pixbuf-loader)
  set(CPACK_DEBIAN_GDK-PIXBUF_PACKAGE_DEPENDS "libluxo1 (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_GDK-PIXBUF_DESCRIPTION "gdk-pixbuf loader of 576 x 720 black-and-white pictures\n\
Lets every GTK program open .MAC pictures and gdk-pixbuf's thumbnailer\n\
make their thumbnails.")
  set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_NAME python3-luxo)
  set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_DEPENDS "python3, libluxo1 (>= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_SUGGESTS "python3-pil")
  set(CPACK_DEBIAN_PYTHON3-LUXO_DESCRIPTION "Python module of 576 x 720 black-and-white pictures\n\
The module luxo decodes and writes the pictures through libluxo and adds\n\
them to Pillow as the format MACPAINT.")
  # Packages built against libluxo depend on libluxo1 of this version or later.
  set(shlibs ${PROJECT_BINARY_DIR}/package/libluxo1/shlibs)
  file(WRITE ${shlibs} "libluxo ${LUXO_LIBRARY_SOVERSION} libluxo1 (>= ${PROJECT_VERSION})\n")
  set(CPACK_DEBIAN_LIBLUXO1_PACKAGE_CONTROL_EXTRA ${shlibs})
  # Each package's first description line is its summary: the common one
  # goes to the programs' package alone.
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
include(CPack)
