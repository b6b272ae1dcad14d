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
find_package(SDL2_ttf CONFIG REQUIRED)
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

# Called once the two programs are defined: window programs without a console, started
# through SDL's WinMain.
function(lunedra_windows_programs)
  foreach(program lunedra dawnbell)
    set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
    target_link_libraries(${program} PRIVATE SDL2::SDL2main)
    add_dependencies(${program} windows_dlls)
  endforeach()
  # The zip and the installer (packaging/windows/make-packages).
  add_custom_target(windows_packages
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/make-packages ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
            ${LUNEDRA_WINDOWS_PREFIX} ${CMAKE_STRIP} VERBATIM)
  add_dependencies(windows_packages lunedra dawnbell demo windows_dlls)
endfunction()

