# SPDX-License-Identifier: MIT
# The program's version comes from project() alone: the code reads it from a
# generated header (#include "tagger_version.hpp"), the package from
# PROJECT_VERSION. Included before any target, so every target sees the header.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
               ${PROJECT_BINARY_DIR}/generated/tagger_version.hpp @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
