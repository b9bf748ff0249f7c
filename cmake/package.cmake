# SPDX-License-Identifier: MIT
# The Debian packages, one a CPack component: `cpack -G DEB` in a build
# directory makes pinewood-tagger (tagger and its manual page) and
# pinewood-tagger-proof (tagger-proof and its page; only when Cairo was found),
# under /usr, each with its copyright file (made from LICENSE) and changelog.
# tools/make-packages builds them the way they are shipped: Debian's build
# flags, the time stamp of the last commit.
include(GNUInstallDirs)
set(TAGGER_PACKAGES tagger proof)
set(TAGGER_PACKAGE_NAME_tagger pinewood-tagger)
set(TAGGER_PACKAGE_NAME_proof pinewood-tagger-proof)

# The DEP-5 copyright file: LICENSE's text after its copyright line, as the
# Expat licence (Debian's name for MIT), one space before every line. The
# year is that of SOURCE_DATE_EPOCH when it is set (the last commit's, in
# tools/make-packages), so the file is the same for every build of a commit.
string(TIMESTAMP year "%Y" UTC)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: Pinewood Tag Composer\n\n"
     "Files: *\n"
     "Copyright: ${year} The Pinewood Tag Composer authors\n"
     "License: Expat\n ${licence}\n")

# tagger_install_command(PACKAGE TARGET PAGE): installs a command and its manual
# page into PACKAGE (tagger or proof); the package's copyright file and
# changelog go in with its first command.
function(tagger_install_command package target page)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${package})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${package})
  get_property(done GLOBAL PROPERTY TAGGER_PACKAGE_DOCS_${package})
  if(NOT done)
    set_property(GLOBAL PROPERTY TAGGER_PACKAGE_DOCS_${package} TRUE)
    install(FILES ${PROJECT_BINARY_DIR}/package/copyright ${PROJECT_SOURCE_DIR}/doc/changelog
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TAGGER_PACKAGE_NAME_${package}}
            COMPONENT ${package})
  endif()
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME pinewood-tagger)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nowhere Labelworks (fictional)")
set(CPACK_PACKAGE_CONTACT "Nowhere Labelworks (fictional) <labels@example.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # NAME_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE pinewood-tagger)

# Each package's name and description (the summary, then lines of the long
# description kept under 80 columns, as Debian wants them).
set(CPACK_DEBIAN_TAGGER_PACKAGE_NAME ${TAGGER_PACKAGE_NAME_tagger})
# tagger loads libcups only when a port leads to a print queue (dlopen), which
# dpkg-shlibdeps cannot see: it is recommended, as most machines that print
# have it.
set(CPACK_DEBIAN_TAGGER_PACKAGE_RECOMMENDS libcups2)
# A queue with a driver gets its labels drawn as pages by tagger-proof, run as
# a program of its own: suggested, so tagger itself never pulls in Cairo.
set(CPACK_DEBIAN_TAGGER_PACKAGE_SUGGESTS ${TAGGER_PACKAGE_NAME_proof})
# The kinds it composes are the kind table's descriptions (src/core/kinds.hpp),
# each once, in the table's order.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/core/kinds.hpp tagger_described
     REGEX "^ *\\.described = \"[^\"]*\",$")
list(TRANSFORM tagger_described REPLACE "^ *\\.described = \"([^\"]*)\",$" "\\1")
list(REMOVE_DUPLICATES tagger_described)
list(POP_BACK tagger_described tagger_last_described)
list(JOIN tagger_described ", " tagger_kinds_text)
string(APPEND tagger_kinds_text " and ${tagger_last_described}")
# The long description's words in lines of at most 72 columns.
set(tagger_text
    "Pinewood Tag Composer (tagger) is a full-screen text-mode program for Linux terminals. It composes ${tagger_kinds_text} labels, previews them, keeps them in plain record files in the working directory and prints them on continuous label stock in a dot-matrix or line printer on a parallel, USB or serial port, or through a raw queue of the system's print spooler (CUPS).")
string(REPLACE " " ";" tagger_words "${tagger_text}")
set(tagger_lines "")
set(tagger_line "")
foreach(word IN LISTS tagger_words)
  string(LENGTH "${tagger_line} ${word}" tagger_length)
  if(tagger_line STREQUAL "")
    set(tagger_line "${word}")
  elseif(tagger_length GREATER 72)
    list(APPEND tagger_lines "${tagger_line}")
    set(tagger_line "${word}")
  else()
    string(APPEND tagger_line " ${word}")
  endif()
endforeach()
list(APPEND tagger_lines "${tagger_line}")
string(JOIN "\n" CPACK_COMPONENT_TAGGER_DESCRIPTION
       "compose, save and print adhesive labels on a line printer" ${tagger_lines})
set(CPACK_DEBIAN_PROOF_PACKAGE_NAME ${TAGGER_PACKAGE_NAME_proof})
set(CPACK_DEBIAN_PROOF_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROOF_PACKAGE_SUGGESTS ${TAGGER_PACKAGE_NAME_tagger})
string(JOIN "\n" CPACK_COMPONENT_PROOF_DESCRIPTION
       "draw Pinewood Tag Composer labels as they will print"
       "tagger-proof draws the labels that tagger prints the way a dot-matrix"
       "printer puts them on continuous label stock: at true scale, in the print"
       "styles the printer is asked for, each label on its own outline. It reads"
       "the program's record files or a captured printer stream and writes a"
       "PDF, PNG or SVG picture.")

# Runs in the staging trees before the packages are made.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-staging.cmake)
