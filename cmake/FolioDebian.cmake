# What the desktop and the Debian package add to the installation: menu entries for the preview program
# and the designer with their icon, the folio(1) manual page made from the tool's own help, and `cpack -G DEB` settings.

# The manual page is remade whenever the tool is; gzipped as Debian keeps manual pages.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/man/folio.1.gz
  COMMAND ${CMAKE_COMMAND} -DFOLIO=$<TARGET_FILE:folio> -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${PROJECT_BINARY_DIR}/man/folio.1 -P ${PROJECT_SOURCE_DIR}/cmake/FolioManPage.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/man gzip -9nf folio.1
  DEPENDS folio ${PROJECT_SOURCE_DIR}/cmake/FolioManPage.cmake
  COMMENT "Writing the folio(1) manual page from folio --help")
add_custom_target(folio_manpage ALL DEPENDS ${PROJECT_BINARY_DIR}/man/folio.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/folio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/folio.desktop ${PROJECT_SOURCE_DIR}/packaging/folio-designer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/folio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME folio)
set(CPACK_PACKAGE_VENDOR "Folio")
set(CPACK_PACKAGE_CONTACT "Folio developers <folio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "band-oriented report engine with a print preview")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Folio builds band-oriented reports from definitions or code, previews them, prints them through CUPS "
       "and writes them as PDF, PNG, text or CSV. The package holds the preview program (folio-app), the "
       "report designer (folio-designer), the "
       "command-line tool (folio), the sample reports, and the libraries with their headers, CMake package and "
       "pkg-config file for programs of one's own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs without their debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The programs' shared libraries are found by dpkg-shlibdeps; the rest is what is loaded at run time (the
# SQLite driver, Qt's platform plugins) and what find_package(Folio) looks for when a program is built.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, qt6-base-dev, libcups2-dev, libuemf-dev, libharfbuzz-dev, libdeflate-dev, libfontconfig-dev, libpng-dev, libsqlite3-dev, pkg-config")
include(CPack)
