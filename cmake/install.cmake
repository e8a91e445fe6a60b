# Installation and the Debian package: the program, its screensaver hack link, the manual page,
# the screensaver settings file, the desktop entries and the icons.
include(GNUInstallDirs)

install(TARGETS zentrova RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Screensaver daemons look for their hacks in libexec/xscreensaver; a relative link keeps the
# installed tree relocatable and the package's files under one prefix.
install(CODE "
  set(hackdir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\")
  file(MAKE_DIRECTORY \"\${hackdir}\")
  file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\"
       \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentrova\")
  file(CREATE_LINK \"\${target}\" \"\${hackdir}/zentrova\" SYMBOLIC)
  message(STATUS \"Installing: \${hackdir}/zentrova -> \${target}\")
")
install(FILES data/zentrova.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/zentrova.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES data/zentrova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/zentrova-screensaver.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers
        RENAME zentrova.desktop)
foreach(size 48 256)
  install(FILES data/icons/zentrova-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zentrova.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentrova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kinetic art: coloured shapes mirrored over a grid")
set(CPACK_PACKAGE_DESCRIPTION
    "Up to seven coloured shapes drift cell by cell inside their courtyards, mirrored over a grid, every intersection in a colour of its own, steered live from the keyboard. Runs in a window, in a terminal or as a screensaver.")
set(CPACK_PACKAGE_CONTACT "Zentrova developers <zentrova@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
find_program(ZENTROVA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZENTROVA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
