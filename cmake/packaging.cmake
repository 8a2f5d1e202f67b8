# The Debian packages of everything the install puts in place, made by
# "cpack" in the build folder, one a component, split as Debian splits
# them: the programs (luxo), the library (libluxo1), its development files
# (libluxo-dev), the gdk-pixbuf loader (luxo-pixbuf-loader) and the Python
# module (python3-luxo). They install under /usr; the programs find their
# own files there as under any other prefix, and the library goes to the
# multiarch folder (libluxo/CMakeLists.txt).
#
# Each package is clean for lintian (scripts/check-package.sh): copyright
# and changelog from debian/ in its /usr/share/doc/<package>, gzip'd manual
# pages (install_layout.cmake), hardened optimised builds (hardening.cmake),
# every ELF file stripped as Debian's tools strip them and the dependencies
# found by dpkg-shlibdeps (package_staged.cmake). The desktop and MIME
# databases, gdk-pixbuf's loader cache and the linker's cache are brought up
# to date by triggers: of the packages that own them, and libluxo1's own
# ldconfig trigger, rather than by maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME luxo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The luxo and vorn developers")
set(CPACK_PACKAGE_CONTACT "luxo developers <luxo-dev@lists.luxo-project.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_staged.cmake)

set(CPACK_DEB_COMPONENT_INSTALL ON)
# The programs' install rules name no component: theirs is Unspecified.
set(CPACK_COMPONENTS_ALL Unspecified libluxo1 libluxo-dev luxo-pixbuf-loader python3-luxo)
# A build without gdk-pixbuf has no loader to package.
if(NOT TARGET pixbufloader-luxo)
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL luxo-pixbuf-loader)
endif()
# A package's first description line is its synopsis.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME luxo)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
  "viewer and converter of 576 x 720 black-and-white pictures\n\
luxo shows .MAC pictures in many display modes and vorn turns printer-art\n\
text files into such pictures, both on an emulated colour graphics PC shown\n\
in a window, in the terminal or headless.")

set(CPACK_DEBIAN_LIBLUXO1_PACKAGE_NAME libluxo1)
set(CPACK_DEBIAN_LIBLUXO1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBLUXO1_DESCRIPTION "library of 576 x 720 black-and-white pictures\n\
libluxo decodes the pictures as luxo shows them and writes them as vorn\n\
does, through a small C API.")
# Packages built against libluxo depend on libluxo1 of this version or
# later: its shlibs, and its symbols, made when packaging from the library
# and debian/libluxo1.symbols (package_staged.cmake). The linker's cache is
# updated by dpkg's ldconfig trigger.
set(control_dir ${PROJECT_BINARY_DIR}/package/libluxo1)
file(WRITE ${control_dir}/shlibs
  "libluxo ${LUXO_LIBRARY_SOVERSION} libluxo1 (>= ${PROJECT_VERSION})\n")
file(WRITE ${control_dir}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBLUXO1_PACKAGE_CONTROL_EXTRA
  ${control_dir}/shlibs ${control_dir}/symbols ${control_dir}/triggers)
set(CPACK_LUXO_SYMBOLS_REFERENCE ${PROJECT_SOURCE_DIR}/debian/libluxo1.symbols)
set(CPACK_LUXO_SYMBOLS_FILE ${control_dir}/symbols)
set(CPACK_LUXO_SHLIBS_FILE ${control_dir}/shlibs)

set(CPACK_DEBIAN_LIBLUXO-DEV_PACKAGE_NAME libluxo-dev)
set(CPACK_DEBIAN_LIBLUXO-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBLUXO-DEV_PACKAGE_DEPENDS "libluxo1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBLUXO-DEV_DESCRIPTION "development files of libluxo, for 576 x 720 black-and-white pictures\n\
The header luxo.h, the link and the pkg-config file of libluxo.")

# gdk-pixbuf's own trigger on its loader folder registers the loader.
set(CPACK_DEBIAN_LUXO-PIXBUF-LOADER_PACKAGE_NAME luxo-pixbuf-loader)
set(CPACK_DEBIAN_LUXO-PIXBUF-LOADER_DESCRIPTION "gdk-pixbuf loader of 576 x 720 black-and-white pictures\n\
Lets every GTK program open .MAC pictures and gdk-pixbuf's thumbnailer\n\
make their thumbnails.")

# The module loads libluxo by ctypes: dpkg-shlibdeps cannot see that.
set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_NAME python3-luxo)
set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_DEPENDS "python3, libluxo1 (>= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PYTHON3-LUXO_PACKAGE_SUGGESTS "python3-pil")
set(CPACK_DEBIAN_PYTHON3-LUXO_DESCRIPTION "Python module of 576 x 720 black-and-white pictures\n\
The module luxo decodes and writes the pictures through libluxo and adds\n\
them to Pillow as the format MACPAINT.")

# Every package's copyright and changelog (the programs' are installed).
set(CPACK_LUXO_COPYRIGHT ${PROJECT_SOURCE_DIR}/debian/copyright)
set(CPACK_LUXO_CHANGELOG ${changelog_gz})
include(CPack)
