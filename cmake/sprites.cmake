# Reads assets/art/sprites.txt, the one table of the character's sprites, into
#   SPRITE_FILES   the file names in loading order (without .png)
# and writes SPRITE_HEADER, the same table for the program.
set(SPRITE_TABLE ${CMAKE_SOURCE_DIR}/assets/art/sprites.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SPRITE_TABLE})
file(STRINGS ${SPRITE_TABLE} sprite_rows REGEX "^[^#]")
set(SPRITE_FILES)
set(sprite_entries "")
foreach(row ${sprite_rows})
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(LENGTH fields n)
  if(NOT n EQUAL 3)
    message(FATAL_ERROR "${SPRITE_TABLE}: a row needs file, name and states: ${row}")
  endif()
  list(GET fields 0 file)
  list(GET fields 1 name)
  list(GET fields 2 states)
  list(APPEND SPRITE_FILES ${file})
  if(NOT states MATCHES ",")
    string(APPEND states ", -1")
  endif()
  string(APPEND sprite_entries "    {\"image/anime/${file}.png\", \"${name}\", {${states}}},\n")
endforeach()
set(SPRITE_HEADER ${CMAKE_BINARY_DIR}/generated/sprite_table.h)
file(CONFIGURE OUTPUT ${SPRITE_HEADER} CONTENT "// Made by the build from assets/art/sprites.txt; edit that table, not this file.
#pragma once

struct SpriteRow {
    const char* path;   // below the resource root
    const char* name;
    int states[2];      // the states that show it; -1 for none
};

inline constexpr SpriteRow sprite_table[] = {
${sprite_entries}};

inline constexpr int sprite_count = static_cast<int>(sizeof sprite_table / sizeof sprite_table[0]);
" @ONLY)
