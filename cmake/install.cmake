# Installation: the programs, the launch-word setting, desktop entries, icons, Mesker's AppStream
# metainfo, bash completions and manual pages under the usual places of the prefix, and the
# client library for controlling applications. Three components, which the Debian packages of
# debian/ take apart: programs, library, development (header, pkg-config and CMake package).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Whatever names no component belongs to the programs' package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

install(TARGETS Mesker Camrelay sealcheck winmsg camfeed camcaptions camexport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/mesker-open DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
# Mesker finds its launch word at ../share/mesker/launch-word from its own folder.
install(FILES ${CMAKE_BINARY_DIR}/share/mesker/launch-word DESTINATION ${CMAKE_INSTALL_DATADIR}/mesker
        COMPONENT programs)
# Its signing setting beside it, when the build was given one (MESKER_SIGN_KEY).
if(MESKER_SIGN_KEY)
  install(FILES ${CMAKE_BINARY_DIR}/share/mesker/sign-key DESTINATION ${CMAKE_INSTALL_DATADIR}/mesker COMPONENT programs)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/mesker.desktop ${PROJECT_SOURCE_DIR}/docs/desktop/camrelay.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/mesker.svg ${PROJECT_SOURCE_DIR}/docs/desktop/camrelay.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/desktop/invalid.quorin.mesker.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT programs)
# Completions of the command-line tools, found by bash-completion when a command is first completed.
install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/sealcheck ${PROJECT_SOURCE_DIR}/docs/completion/camcaptions
              ${PROJECT_SOURCE_DIR}/docs/completion/camexport ${PROJECT_SOURCE_DIR}/docs/completion/winmsg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT programs)

# Compressed as Debian wants them: gzip at its best, without a name or a time stamp inside.
set(COMPRESSED_DIR ${CMAKE_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${COMPRESSED_DIR}/man1)
function(gzip_for_debian source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# Every page under docs/man, each program's and tool's: a page added there is installed
# compressed without a line of its own.
file(GLOB MANUAL_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(COMPRESSED_FILES)
foreach(page ${MANUAL_PAGES})
  get_filename_component(name ${page} NAME)
  gzip_for_debian(${page} ${COMPRESSED_DIR}/man1/${name}.gz)
  list(APPEND COMPRESSED_FILES ${COMPRESSED_DIR}/man1/${name}.gz)
  install(FILES ${COMPRESSED_DIR}/man1/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
endforeach()

# The client library: the shared object in its own package, the rest for building against it.
install(TARGETS camrelay_client EXPORT CamrelayClientTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/client/include/camrelay/client.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/camrelay COMPONENT development)
# pkg-config's file names the prefix installed into, as written at install time: /usr gives
# -I/usr/include and -L/usr/lib/<triplet>, which pkg-config leaves out as the system's own.
install(CODE "
  set(PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(PC_VERSION \"${PROJECT_VERSION}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_pc.cmake\")
  install_pc(\"${PROJECT_SOURCE_DIR}/client/camrelay-client.pc.in\")
" COMPONENT development)
set(CLIENT_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/CamrelayClient)
install(EXPORT CamrelayClientTargets NAMESPACE CamrelayClient:: DESTINATION ${CLIENT_CMAKE_PACKAGE_DIR}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/client/CamrelayClientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/client/CamrelayClientConfig.cmake INSTALL_DESTINATION ${CLIENT_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/client/CamrelayClientConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/client/CamrelayClientConfig.cmake
              ${CMAKE_BINARY_DIR}/client/CamrelayClientConfigVersion.cmake
        DESTINATION ${CLIENT_CMAKE_PACKAGE_DIR} COMPONENT development)

add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED_FILES})
