# Reads assets/art/pictures.txt, the one table of the pictures beside the sprites, into
#   PICTURE_SOURCES  their SVG sources below assets/art/
#   PICTURE_FILES    their images below image/, in the same order
# and writes PICTURE_HEADER, where the program finds each image's path by its name.
set(PICTURE_TABLE ${CMAKE_SOURCE_DIR}/assets/art/pictures.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PICTURE_TABLE})
file(STRINGS ${PICTURE_TABLE} picture_rows REGEX "^[^#]" ENCODING UTF-8)
set(PICTURE_SOURCES)
set(PICTURE_FILES)
set(picture_entries "")
foreach(row ${picture_rows})
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(LENGTH fields n)
  if(NOT n EQUAL 3)
    message(FATAL_ERROR "${PICTURE_TABLE}: a row needs source, file and name: ${row}")
  endif()
  list(GET fields 0 source)
  list(GET fields 1 file)
  list(GET fields 2 name)
  list(APPEND PICTURE_SOURCES ${source})
  list(APPEND PICTURE_FILES ${file})
  string(APPEND picture_entries "inline constexpr const char* ${name} = \"image/${file}\";\n")
endforeach()
set(PICTURE_HEADER ${CMAKE_BINARY_DIR}/generated/picture_table.h)
file(CONFIGURE OUTPUT ${PICTURE_HEADER} CONTENT "// Made by the build from assets/art/pictures.txt; edit that table, not this file.
#pragma once

// Each picture's path below the resource root, by the name the program calls it.
namespace picture_path {
${picture_entries}}  // namespace picture_path
" @ONLY)
