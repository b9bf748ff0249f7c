# SPDX-License-Identifier: MIT
# Fails when a file of a layer includes a header of a layer that is not its own
# or one below it, or when anything but the terminal backend (the curses
# terminal and the terminfo capabilities it reads) includes curses.
#   cmake -DSRC=<the src directory> -P check_layers.cmake
#
# Each layer and the layers it may include, directly or through those below.
# terminal and printer never see each other.
set(below_base "")
set(below_terminal base)
set(below_printer base)
set(below_records base)
set(below_core base terminal printer records)
set(layers base terminal printer records core)
foreach(upper displays input errors labels review printfile shell)
  list(GET layers -1 previous)
  set(below_${upper} ${below_${previous}} ${previous})
  list(APPEND layers ${upper})
endforeach()
# The list commands stand on the labels layer, beside the layers above it.
set(below_lists ${below_labels} labels)
list(APPEND layers lists)

if(NOT SRC)
  message(FATAL_ERROR "SRC (the src directory) is not set")
endif()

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
