# The Windows build: the libraries that scripts/build-windows made from Debian's sources,
# under the names the rest of the build uses on Linux (PkgConfig::SDL2 and so on).
if(NOT LUNEDRA_WINDOWS_PREFIX)
  message(FATAL_ERROR "LUNEDRA_WINDOWS_PREFIX is not set: build through scripts/build-windows")
endif()
list(APPEND CMAKE_PREFIX_PATH ${LUNEDRA_WINDOWS_PREFIX})
find_package(SDL2 CONFIG REQUIRED)
# SDL2_image reads PNG with its own stb_image, yet its installed configuration still asks
# for libpng; an empty target answers that question.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)   # the tests' reference renderer
find_package(freetype CONFIG REQUIRED)
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::FREETYPE INTERFACE freetype)
find_package(SDL2_mixer CONFIG REQUIRED)
# libintl, from gettext-runtime: the messages in the user's language, as on Linux.
find_package(Intl REQUIRED)

foreach(pair SDL2=SDL2 SDL2_IMAGE=SDL2_image SDL2_TTF=SDL2_ttf SDL2_MIXER=SDL2_mixer)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 package)
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  target_link_libraries(PkgConfig::${name} INTERFACE ${package}::${package})
endforeach()

# The C and C++ runtimes go into each program, so that only our own DLLs and Windows'
# own lie beside them.
add_link_options(-static)

# The programs find their DLLs beside them, in the build tree as in the zip.
file(GLOB LUNEDRA_WINDOWS_DLLS ${LUNEDRA_WINDOWS_PREFIX}/bin/*.dll)
add_custom_target(windows_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${LUNEDRA_WINDOWS_DLLS} ${CMAKE_BINARY_DIR}/bin
  VERBATIM)

# Google Test from Debian's source package, built with the cross compiler.
if(LUNEDRA_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# The programs' resources (icon, version, manifest) are compiled by windres.
enable_language(RC)

# The copyright holder and years, as packaging/copyright gives them for Lunedra's own
# files, for the version resources and the installer.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/copyright LUNEDRA_COPYRIGHT_LINE REGEX "^Copyright: " LIMIT_COUNT 1)
if(NOT LUNEDRA_COPYRIGHT_LINE MATCHES "^Copyright: ([0-9, -]+) (.+)$")
  message(FATAL_ERROR "packaging/copyright: no Copyright line of the form \"YEARS HOLDER\"")
endif()
set(LUNEDRA_COPYRIGHT_YEARS ${CMAKE_MATCH_1})
set(LUNEDRA_COPYRIGHT_HOLDER ${CMAKE_MATCH_2})
set(LUNEDRA_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/windows-resources)
# What the installer says of itself and writes into the uninstall entry
# (packaging/windows/make-packages hands this file to makensis).
file(WRITE ${LUNEDRA_WINDOWS_RESOURCES}/facts.nsh
  "!define PUBLISHER \"${LUNEDRA_COPYRIGHT_HOLDER}\"\n"
  "!define COPYRIGHT \"Copyright ${LUNEDRA_COPYRIGHT_YEARS} ${LUNEDRA_COPYRIGHT_HOLDER}\"\n"
  "!define HOMEPAGE \"${LUNEDRA_HOMEPAGE}\"\n")

# One icon for both programs and the installer, rendered from the window's own SVG.
set(LUNEDRA_ICO ${LUNEDRA_WINDOWS_RESOURCES}/lunedra.ico)
add_custom_command(OUTPUT ${LUNEDRA_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LUNEDRA_WINDOWS_RESOURCES}
  COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/make-ico ${CMAKE_SOURCE_DIR}/assets/art/icon.svg ${LUNEDRA_ICO}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/windows/make-ico ${CMAKE_SOURCE_DIR}/assets/art/icon.svg VERBATIM)
add_custom_target(windows_icon DEPENDS ${LUNEDRA_ICO})

function(lunedra_windows_resources PROGRAM DESCRIPTION)
  set(MANIFEST ${LUNEDRA_WINDOWS_RESOURCES}/${PROGRAM}.manifest)
  set(rc ${LUNEDRA_WINDOWS_RESOURCES}/${PROGRAM}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${LUNEDRA_ICO};${MANIFEST}")
  target_sources(${PROGRAM} PRIVATE ${rc})
  add_dependencies(${PROGRAM} windows_icon)
endfunction()

# Called once the two programs are defined: window programs without a console, started
# through SDL's WinMain.
function(lunedra_windows_programs)
  foreach(program lunedra dawnbell)
    set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
    target_link_libraries(${program} PRIVATE SDL2::SDL2main)
    add_dependencies(${program} windows_dlls)
  endforeach()
  lunedra_windows_resources(lunedra "Lunedra, a desktop clock with daily reminders")
  lunedra_windows_resources(dawnbell "Lunedra's wake-up sound")
  # The zip and the installer (packaging/windows/make-packages).
  add_custom_target(windows_packages
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/make-packages ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
            ${LUNEDRA_WINDOWS_PREFIX} ${CMAKE_STRIP} VERBATIM)
  add_dependencies(windows_packages lunedra dawnbell demo windows_dlls windows_icon)
endfunction()

