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
include(CPack)
