# Installation: the programs, the launch-word setting, desktop entries, icons and manual pages
# under the usual places of the prefix, and the client library for controlling applications.
# CPack makes Debian packages of the same: the programs, the client library, and its
# development files (header, pkg-config and CMake package).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Whatever names no component belongs to the programs' package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

set(PROGRAMS_PACKAGE quorin-tamblex)
set(LIBRARY_PACKAGE libcamrelay-client1)
set(DEV_PACKAGE libcamrelay-client-dev)

install(TARGETS Mesker Camrelay sealcheck winmsg camfeed camcaptions RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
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
file(RELATIVE_PATH PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" PC_TO_PREFIX "${PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/client/camrelay-client.pc.in ${CMAKE_BINARY_DIR}/client/camrelay-client.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/client/camrelay-client.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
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

# Each package's copyright (the licence) and changelog; the packaging lives in the source, so the
# packages are native ones and their changelog is changelog.gz.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${COMPRESSED_DIR}/changelog @ONLY)
gzip_for_debian(${COMPRESSED_DIR}/changelog ${COMPRESSED_DIR}/changelog.gz)
list(APPEND COMPRESSED_FILES ${COMPRESSED_DIR}/changelog.gz)
foreach(pair "programs;${PROGRAMS_PACKAGE}" "library;${LIBRARY_PACKAGE}" "development;${DEV_PACKAGE}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${COMPRESSED_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${COMPRESSED_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROGRAMS_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Quorin Tamblex")
set(CPACK_PACKAGE_CONTACT "Quorin Tamblex developers <dev@quorin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SOURCE ${PROGRAMS_PACKAGE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The library packages come from what the programs are linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# dpkg-shlibdeps runs in each package's staging folder; camfeed's client library is found in the
# library package's, beside it (the dependency on that package is the component's own).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../library${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_COMPONENTS_ALL programs library development)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${PROGRAMS_PACKAGE})
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-wqy-microhei")
set(CPACK_COMPONENT_PROGRAMS_DEPENDS library)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
"Mesker, the recording seal tool, and Camrelay, the camera export service
Two programs that serve a video recording application on a recording station.
Camrelay writes camera recordings into AVI files (MPEG-4 Part 2 video and a
caption stream) for up to 32 cameras, driven through window messages and small
exchange files. Mesker appends a 56-byte CRC-32 seal to a batch of AVI files,
verifies seals and shows each file's state; sealcheck does the same on the
command line. Also winmsg, which sends window messages to both, camfeed, a
sample controlling application, and camcaptions, which prints a recording's
captions as subtitles.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${LIBRARY_PACKAGE})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/ldconfig_trigger.cmake)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
"client library for driving Camrelay, the camera export service
A controlling application uses it to reach the Camrelay window of its user and
to open a camera's recording, write frames and captions and close it, each
request reading back what Camrelay stored.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"development files of the Camrelay client library
The header <camrelay/client.h> with the camera messages, the exchange files'
layouts and the client API, and the files that find the library: pkg-config's
camrelay-client and CMake's CamrelayClient package.")
include(CPack)
