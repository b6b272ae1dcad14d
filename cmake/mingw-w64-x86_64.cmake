# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (posix thread model,
# so that std::thread and friends work). LUNEDRA_WINDOWS_PREFIX is where
# scripts/build-windows installs the libraries that it builds from Debian's sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

if(NOT LUNEDRA_WINDOWS_PREFIX AND DEFINED ENV{LUNEDRA_WINDOWS_PREFIX})
  set(LUNEDRA_WINDOWS_PREFIX $ENV{LUNEDRA_WINDOWS_PREFIX})
endif()
# Passed on to try_compile projects, which otherwise would not see the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUNEDRA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${LUNEDRA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the Windows libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${LUNEDRA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Tests and probes of the cross-built programs run through Wine, in the build's own
# Wine prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run)
