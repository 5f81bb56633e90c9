# At install time: pkg-config's file from its template for the prefix being installed into
# (CMAKE_INSTALL_PREFIX as `cmake --install --prefix` gives it), below DESTDIR. The template
# takes @PC_PREFIX@, @PC_LIBDIR@, @PC_INCLUDEDIR@ and @PC_VERSION@.
macro(install_pc template)
  set(PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  get_filename_component(pc_name "${template}" NAME_WLE)
  set(pc_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PC_LIBDIR}/pkgconfig/${pc_name}")
  message(STATUS "Installing: ${pc_file}")
  configure_file("${template}" "${pc_file}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${pc_file}")
endmacro()
