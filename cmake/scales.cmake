# The scales the window can be drawn at, and so the scales the art is rendered for:
# each but 1 gets a folder of its own below image/, named after it ("image/2x").
# Written into SCALES_HEADER for the program, which reads this list and no other.
set(LUNEDRA_ART_SCALES 1 1.25 1.5 1.75 2 2.5 3)
set(scale_values "")
set(scale_folders "")
foreach(s ${LUNEDRA_ART_SCALES})
  string(APPEND scale_values "${s}, ")
  if(s STREQUAL "1")
    string(APPEND scale_folders "\"\", ")
  else()
    string(APPEND scale_folders "\"${s}x\", ")
  endif()
endforeach()
set(SCALES_HEADER ${CMAKE_BINARY_DIR}/generated/scales.h)
file(CONFIGURE OUTPUT ${SCALES_HEADER} CONTENT "// Made by the build from cmake/scales.cmake; edit that list, not this file.
#pragma once

// The scales, smallest first, and the folder below image/ that holds each one's art.
inline constexpr double art_scales[] = {${scale_values}};
inline constexpr const char* art_scale_folders[] = {${scale_folders}};
inline constexpr int art_scale_count = static_cast<int>(sizeof art_scales / sizeof art_scales[0]);
" @ONLY)
