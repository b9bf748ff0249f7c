# SPDX-License-Identifier: MIT
# CPack pre-build script, run on the staging trees of every package: gzips the
# manual pages and changelogs as Debian keeps them (gzip -9n: best compression,
# no name or time stamp, so the same page always gives the same bytes), takes
# the compilers' notes (.comment) out of the commands as Debian's own packages
# do (CPack has stripped them already), gives every staged directory and
# command mode 0755 and every other file 0644 whatever the builder's umask,
# and, when SOURCE_DATE_EPOCH is set, gives every staged file and directory
# that time, so that two builds of one commit make the same packages.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/.*[^z]$" OR file MATCHES "/share/doc/[^/]+/changelog$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file} failed")
    endif()
  endif()
  if(file MATCHES "/bin/[^/]+$")
    execute_process(COMMAND strip --remove-section=.comment "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip ${file} failed")
    endif()
  endif()
endforeach()
foreach(mode_and_test IN ITEMS "0755;-type;d" "0755;-type;f;-perm;-u+x" "0644;-type;f;!;-perm;-u+x")
  list(POP_FRONT mode_and_test mode)
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${mode_and_test} -exec chmod
                          ${mode} {} + RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "setting the modes of the staged files failed")
  endif()
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec touch -h -d
                          "@$ENV{SOURCE_DATE_EPOCH}" {} + RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "setting the time stamps of the staged files failed")
  endif()
endif()
