# Fails when a file of a layer includes a header of a layer above it, or when
# anything but the terminal backend (the curses terminal and the terminfo
# capabilities it reads) includes curses.
#   cmake -DSRC=<the src directory> -P check_layers.cmake
set(layers platform core displays input errors labels review printfile shell)

if(NOT SRC)
  message(FATAL_ERROR "SRC (the src directory) is not set")
endif()

set(faults 0)
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} rank)
  file(GLOB files "${SRC}/${layer}/*.hpp" "${SRC}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
        set(target "${CMAKE_MATCH_1}")
        list(FIND layers "${target}" target_rank)
        if(target_rank GREATER rank)
          file(RELATIVE_PATH rel "${SRC}" "${file}")
          message(SEND_ERROR "${rel}: ${layer} includes ${target}, a layer above it: ${line}")
          math(EXPR faults "${faults} + 1")
        endif()
      endif()
      if(line MATCHES "<(n?curses|term)\\.h" AND
         NOT file MATCHES "platform/(curses_terminal|term_caps)\\.cpp$")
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
