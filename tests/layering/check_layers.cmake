# SPDX-License-Identifier: MIT
# Fails when a file of a layer includes a header of a layer that is not its own
# or one below it, or when anything but the terminal backend (the curses
# terminal and the terminfo capabilities it reads) includes curses.
#   cmake -DSRC=<the src directory> -P check_layers.cmake
#
# The layer graph is src/layers.cmake, the one the build links by: a layer may
# include the layers it stands on and, through them, every layer below.
if(NOT SRC)
  message(FATAL_ERROR "SRC (the src directory) is not set")
endif()
include(${SRC}/layers.cmake)
foreach(layer IN LISTS tagger_layers)
  set(below_${layer} "")
  foreach(on IN LISTS tagger_on_${layer})
    list(APPEND below_${layer} ${on} ${below_${on}})
  endforeach()
  list(REMOVE_DUPLICATES below_${layer})
endforeach()
set(layers ${tagger_layers})

set(faults 0)
foreach(layer IN LISTS layers)
  file(GLOB files "${SRC}/${layer}/*.hpp" "${SRC}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(target "${CMAKE_MATCH_1}")
        list(FIND below_${layer} "${target}" allowed)
        list(FIND layers "${target}" known)
        if(NOT target STREQUAL layer AND known GREATER -1 AND allowed EQUAL -1)
          file(RELATIVE_PATH rel "${SRC}" "${file}")
          message(SEND_ERROR "${rel}: ${layer} includes ${target}, which is not below it: ${line}")
          math(EXPR faults "${faults} + 1")
        endif()
      endif()
      if(line MATCHES "<(n?curses|term)\\.h" AND
         NOT file MATCHES "terminal/(curses_terminal|term_caps)\\.cpp$")
        file(RELATIVE_PATH rel "${SRC}" "${file}")
        message(SEND_ERROR "${rel}: only the terminal backend includes curses: ${line}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layering")
endif()
message(STATUS "Every layer includes only its own and the layers below it")
