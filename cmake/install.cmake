# Installation: the programs, the launch-word setting, desktop entries, icons and manual pages
# under the usual places of the prefix; CPack makes a Debian package of the same.
include(GNUInstallDirs)

install(TARGETS Mesker Camrelay sealcheck winmsg camfeed camcaptions RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/mesker-open DESTINATION ${CMAKE_INSTALL_BINDIR})
# Mesker finds its launch word at ../share/mesker/launch-word from its own folder.
install(FILES ${CMAKE_BINARY_DIR}/share/mesker/launch-word DESTINATION ${CMAKE_INSTALL_DATADIR}/mesker)
install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/mesker.desktop ${PROJECT_SOURCE_DIR}/docs/desktop/camrelay.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/mesker.svg ${PROJECT_SOURCE_DIR}/docs/desktop/camrelay.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/docs/man/Mesker.1 ${PROJECT_SOURCE_DIR}/docs/man/Camrelay.1
              ${PROJECT_SOURCE_DIR}/docs/man/sealcheck.1 ${PROJECT_SOURCE_DIR}/docs/man/winmsg.1
              ${PROJECT_SOURCE_DIR}/docs/man/camcaptions.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorin-tamblex)
set(CPACK_PACKAGE_VENDOR "Quorin Tamblex")
set(CPACK_PACKAGE_CONTACT "Quorin Tamblex developers <dev@quorin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mesker, the recording seal tool, and Camrelay, the camera export service")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The library packages come from what the programs are linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-wqy-microhei")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
