# Reads assets/art/pictures.txt, the one table of the pictures beside the sprites, into
#   PICTURE_SOURCES  their SVG sources below assets/art/
#   PICTURE_FILES    their images below image/, in the same order
# and writes PICTURE_HEADER, where the program finds each image's path by its name.
include(${CMAKE_CURRENT_LIST_DIR}/art_table.cmake)
set(PICTURE_TABLE ${CMAKE_SOURCE_DIR}/assets/art/pictures.txt)
art_table(${PICTURE_TABLE} "source;file;name" picture)
set(PICTURE_SOURCES ${picture_source})
set(PICTURE_FILES ${picture_file})
set(picture_entries "")
foreach(file name IN ZIP_LISTS picture_file picture_name)
  string(APPEND picture_entries "inline constexpr const char* ${name} = \"image/${file}\";\n")
endforeach()
set(PICTURE_HEADER ${CMAKE_BINARY_DIR}/generated/picture_table.h)
file(CONFIGURE OUTPUT ${PICTURE_HEADER} CONTENT "// Made by the build from assets/art/pictures.txt; edit that table, not this file.
#pragma once

// Each picture's path below the resource root, by the name the program calls it.
namespace picture_path {
${picture_entries}}  // namespace picture_path
" @ONLY)
