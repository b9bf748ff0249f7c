# SPDX-License-Identifier: MIT
# CPack pre-build script: gzips every manual page in the staging tree, as
# Debian keeps them (gzip -9n: best compression, no name or time stamp, so the
# same page always gives the same bytes). Pages installed by any target are
# covered, whoever added their install rule.
file(GLOB_RECURSE pages LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/*")
foreach(page IN LISTS pages)
  if(page MATCHES "\\.gz$")
    continue()
  endif()
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()
