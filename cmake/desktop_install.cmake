# `make install` and `make package`: the program with what a desktop needs to
# show it in its menus (a .desktop entry, icons, AppStream metainfo) and a
# manual page. Everything is made here at build time; no outside art.
include(GNUInstallDirs)

set(DESKTOP_ID io.github.brawlbox.brawlbox)
set(DESKTOP_DIR ${CMAKE_BINARY_DIR}/generated/desktop)

# The icons, drawn by a tool of ours from the game's texture programs.
add_executable(make_icons tools/make_icons.cpp tools/icon_art.cpp)
target_include_directories(make_icons PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(make_icons PRIVATE brawlbox_core)
set(ICON_DIR ${DESKTOP_DIR}/icons)
set(ICON_FILES)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND ICON_FILES ${ICON_DIR}/hicolor/${size}x${size}/apps/brawlbox.png)
endforeach()
add_custom_command(OUTPUT ${ICON_FILES}
  COMMAND make_icons ${ICON_DIR}
  DEPENDS make_icons
  COMMENT "Drawing the icons")

set(METAINFO ${DESKTOP_DIR}/${DESKTOP_ID}.metainfo.xml)
configure_file(assets/${DESKTOP_ID}.metainfo.xml.in ${METAINFO} @ONLY)

# The manual page is the program's own --help, so the two cannot drift apart.
find_program(HELP2MAN help2man REQUIRED)
set(MAN_PAGE ${DESKTOP_DIR}/brawlbox.6)
add_custom_command(OUTPUT ${MAN_PAGE}.gz
  COMMAND ${HELP2MAN} --no-info --section=6 --version-string=${PROJECT_VERSION}
    "--name=physically simulated sumo wrestling"
    --include=${CMAKE_SOURCE_DIR}/assets/brawlbox.h2m
    --output=${MAN_PAGE} $<TARGET_FILE:brawlbox>
  COMMAND gzip -9nf ${MAN_PAGE}
  DEPENDS brawlbox ${CMAKE_SOURCE_DIR}/assets/brawlbox.h2m
  COMMENT "Writing the manual page from --help")

add_custom_target(desktop_files ALL DEPENDS ${ICON_FILES} ${MAN_PAGE}.gz)

install(TARGETS brawlbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES assets/${DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The Debian package. Its dependencies are read off the program's shared
# libraries by dpkg-shlibdeps, and two that no library names: SDL opens
# libGL.so.1 (GLX) itself at run time, as the program links only GLVND's
# libOpenGL, and the font the menu labels ask for is found through fontconfig.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brawlbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brawlbox developers <brawlbox@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physically simulated sumo wrestling game")
# The summary above is the first line; this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two wrestlers, each a figure of fifteen boxes tied by joints, meet in a ring.
Players give commands (walk, turn, crouch, push) and the physics does the
rest. One player against the computer, or two on one keyboard.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-liberation2")
set(CPACK_STRIP_FILES ON)
include(CPack)
