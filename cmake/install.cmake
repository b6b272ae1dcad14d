# Installing Lunedra and packaging it for Debian.
#
# The installed program finds its images and font through the bundle rule of
# platform/paths_linux.cpp: PREFIX/bin/lunedra takes PREFIX/share/lunedra as its resource
# root when PREFIX/share/lunedra/mplus-1p-light.ttf exists. That rule spells out "bin" and
# "share", so the install keeps those two names whatever GNUInstallDirs was told.
#
# The reminder file and the sound folders belong to the user's working folder, never to
# the bundle; the installed copies under share/lunedra/examples are what lunedra-setup
# copies into a new working folder.
include(GNUInstallDirs)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "Lunedra finds its resources in ../share/lunedra beside its bin folder; "
                  "CMAKE_INSTALL_BINDIR=${CMAKE_INSTALL_BINDIR} and CMAKE_INSTALL_DATADIR=${CMAKE_INSTALL_DATADIR} "
                  "break that rule, so the install uses bin and share.")
endif()
set(LUNEDRA_BUNDLE share/lunedra)

# Choices a Debian package makes differently from a plain install; they are off for
# `cmake --install` and scripts/package-deb turns them on.
# Debian wants its manual pages compressed.
option(LUNEDRA_MAN_GZIP "Install the manual pages compressed with gzip -9n" OFF)
# What only the Debian package carries or does: changelog.gz instead of a plain
# changelog, the lintian overrides, and programs stripped as dh_strip strips them.
option(LUNEDRA_DEBIAN "Install the documentation, overrides and stripped programs as a Debian package has them" OFF)
# Software centres key Lunedra by this id (and show LUNEDRA_HOMEPAGE). The project has no
# domain of its own yet, so the id stands in until it has; a packager who knows better
# sets it.
set(LUNEDRA_APPSTREAM_ID "example.lunedra.Lunedra" CACHE STRING "AppStream component id (reverse domain name)")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)


# The menu icon, rendered from the same drawing as the window icon, at every size that
# panels, menus and software centres ask for, and the drawing itself for the rest.
set(LUNEDRA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_files)
foreach(size ${LUNEDRA_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/lunedra.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${CMAKE_SOURCE_DIR}/assets/art/icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/icon.svg VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${icon_files})
install(FILES ${CMAKE_SOURCE_DIR}/assets/art/icon.svg DESTINATION share/icons/hicolor/scalable/apps RENAME lunedra.svg)

install(TARGETS lunedra dawnbell RUNTIME DESTINATION bin)
# lunedra-setup's helper, found from its own place as ../libexec/lunedra.
install(TARGETS lunedra-reminders RUNTIME DESTINATION libexec/lunedra)
if(LUNEDRA_DEBIAN)
  # As dh_strip does: no symbols, and neither the compiler's .comment nor .note.
  find_program(LUNEDRA_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
  install(CODE "
    foreach(program bin/lunedra bin/dawnbell libexec/lunedra/lunedra-reminders)
      execute_process(COMMAND \"${LUNEDRA_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip \${program} failed\")
      endif()
    endforeach()")
endif()
# The launcher learns its version here, from the one place the version is written.
configure_file(${CMAKE_SOURCE_DIR}/packaging/lunedra-setup ${CMAKE_BINARY_DIR}/lunedra-setup @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/lunedra-setup DESTINATION bin)

# The bundle: every picture the build renders, in the layout the program asks for.
install(DIRECTORY ${DEMO}/image DESTINATION ${LUNEDRA_BUNDLE} FILES_MATCHING PATTERN "*.png")
# The font is our own build (M+ 1 Light with the characters of Shift_JIS it lacks
# merged in from Noto Sans CJK JP Light, assets/merge-font), so every install, the
# package included, carries it; no Debian package holds the same file.
install(FILES ${DEMO}/mplus-1p-light.ttf DESTINATION ${LUNEDRA_BUNDLE})

install(FILES ${DEMO}/リマインダーテキスト.csv DESTINATION ${LUNEDRA_BUNDLE}/examples)
install(DIRECTORY ${DEMO}/sound1 ${DEMO}/sound2 ${DEMO}/dawnbell DESTINATION ${LUNEDRA_BUNDLE}/examples)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/lunedra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The AppStream entry, with its releases taken from the changelog.
include(${CMAKE_SOURCE_DIR}/cmake/changelog_releases.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
lunedra_changelog_releases(${CMAKE_SOURCE_DIR}/packaging/changelog LUNEDRA_RELEASES)
configure_file(${CMAKE_SOURCE_DIR}/packaging/lunedra.metainfo.xml.in ${CMAKE_BINARY_DIR}/lunedra.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lunedra.metainfo.xml DESTINATION share/metainfo)

# Licences and changes. The copyright file goes with every install, since a plain
# install carries our font, made from M+ and Noto fonts, and the OFL wants its licence
# beside it.
set(LUNEDRA_DOCDIR share/doc/lunedra)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${LUNEDRA_DOCDIR})
if(LUNEDRA_DEBIAN)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${LUNEDRA_DOCDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME lunedra)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/changelog DESTINATION ${LUNEDRA_DOCDIR})
endif()
# The page is written in UTF-8; installed, its Japanese is spelled as groff escapes, so
# that it formats the same without preconv and whatever the reader's locale. The pages
# of lunedra-setup and dawnbell point to it, in each language: `.so` names the page
# below the language's own folder, so man/ja/man1/dawnbell.1 leads to the Japanese one.
find_program(PRECONV preconv REQUIRED)
set(man ${CMAKE_BINARY_DIR}/man)
set(man_pages ${man}/lunedra.1 ${man}/lunedra-setup.1 ${man}/dawnbell.1)
# The Japanese page, for readers whose locale is Japanese (man looks in man/ja first).
set(man_ja ${man}/ja/lunedra.1 ${man}/ja/lunedra-setup.1 ${man}/ja/dawnbell.1)
set(man_commands
  COMMAND ${CMAKE_COMMAND} -E make_directory ${man} ${man}/ja
  COMMAND ${PRECONV} -r -e UTF-8 ${CMAKE_SOURCE_DIR}/packaging/lunedra.1 > ${man}/lunedra.1
  COMMAND ${PRECONV} -r -e UTF-8 ${CMAKE_SOURCE_DIR}/packaging/lunedra.ja.1 > ${man}/ja/lunedra.1
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/lunedra-setup.1 ${CMAKE_SOURCE_DIR}/packaging/dawnbell.1 ${man}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/lunedra-setup.1 ${CMAKE_SOURCE_DIR}/packaging/dawnbell.1 ${man}/ja)
if(LUNEDRA_MAN_GZIP)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  foreach(page ${man_pages} ${man_ja})
    list(APPEND man_commands COMMAND ${GZIP_PROGRAM} -9nf ${page})
  endforeach()
  list(TRANSFORM man_pages APPEND .gz)
  list(TRANSFORM man_ja APPEND .gz)
endif()
add_custom_command(OUTPUT ${man_pages} ${man_ja} ${man_commands}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/lunedra.1 ${CMAKE_SOURCE_DIR}/packaging/lunedra.ja.1
          ${CMAKE_SOURCE_DIR}/packaging/lunedra-setup.1 ${CMAKE_SOURCE_DIR}/packaging/dawnbell.1
  VERBATIM)
add_custom_target(manpages ALL DEPENDS ${man_pages} ${man_ja})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${man_ja} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)

# The Debian package: scripts/package-deb configures with /usr, Debian's build flags,
# LUNEDRA_MAN_GZIP=ON and LUNEDRA_DEBIAN=ON, then runs cpack -G DEB.
set(LUNEDRA_MAINTAINER "Lunedra maintainers <maintainers@users.noreply.c-seed-b82b1a82.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lunedra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lunedra")
set(CPACK_PACKAGE_CONTACT "${LUNEDRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop clock with daily reminders")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped by the install rules instead (LUNEDRA_DEBIAN), as Debian strips.
set(CPACK_STRIP_FILES OFF)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# lunedra-setup speaks the user's language through gettext.sh, shows start-up failures
# through notify-send, opens folders with xdg-open and the desktop's text editor with
# gio, follows the saves of an editor with inotifywait and finds a ringing dawnbell with
# pgrep; it works, in English, on standard error only, by looking once a second and
# without the restart, without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gettext-base, inotify-tools, libglib2.0-bin, libnotify-bin, procps, xdg-utils")
# CPack puts the summary above this and indents it as a control field wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Lunedra shows the date and time in a small fixed window, with a character
that is awake between the wake-up time and bedtime, and a board of reminders
read from a Shift_JIS CSV file in its working folder. A reminder chimes when
it appears and is acknowledged with a click; at the wake-up time the
companion program dawnbell plays a wake-up clip.

lunedra-setup prepares a working folder from the installed examples, starts
Lunedra at login, and checks and edits the reminder file as UTF-8.")
include(CPack)
