# Reads assets/art/sprites.txt, the one table of the character's sprites, into
#   SPRITE_FILES   the file names in loading order (without .png)
# and writes SPRITE_HEADER, the same table for the program.
include(${CMAKE_CURRENT_LIST_DIR}/art_table.cmake)
set(SPRITE_TABLE ${CMAKE_SOURCE_DIR}/assets/art/sprites.txt)
art_table(${SPRITE_TABLE} "file;name;states" sprite)
set(SPRITE_FILES ${sprite_file})
set(sprite_entries "")
foreach(file name states IN ZIP_LISTS sprite_file sprite_name sprite_states)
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
