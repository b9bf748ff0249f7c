# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build directory packages whatever
# `cmake --install` installs there, under /usr (the commands in bin/, their
# manual pages in share/man/man1, gzipped as Debian keeps them). The version
# is project()'s; the library dependencies are found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinewood-tagger)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nowhere Labelworks (fictional)")
set(CPACK_PACKAGE_CONTACT "Nowhere Labelworks (fictional) <labels@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compose, save and print adhesive labels on a line printer")
# Lines of the long description, kept under 80 columns as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Pinewood Tag Composer (tagger) is a full-screen text-mode program for"
       "Linux terminals. It composes address, freestyle, software diskette and"
       "video cassette labels, previews them, keeps them in plain record files"
       "in the working directory and prints them on continuous label stock in a"
       "dot-matrix or line printer on a parallel, USB or serial port.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Runs in the staging tree before the package is made.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/gzip-man-pages.cmake)

include(CPack)
