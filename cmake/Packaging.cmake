# Installing and packaging. The program goes to bin/; what it ships (the prepared database,
# the launcher, the metadata, the icons, the licence) to share/. Every file is installed with
# install(FILES/TARGETS), so a staged install (DESTDIR, cpack) holds all of it.
include(GNUInstallDirs)

# Installing (and so cpack) copies what is built and builds nothing more: the packaging
# test builds the package in the middle of a test run, which must not rebuild the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(KELVORA_APP_ID org.kelvora.kelvora)
set(KELVORA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/kelvora)
set(KELVORA_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

# The program finds the database it ships by this way from its own folder, so an unpacked
# or moved copy of the installed tree finds it too.
file(RELATIVE_PATH KELVORA_SHARE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kelvora)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/shell/DataFolder.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS KELVORA_SHARE_FROM_BIN="${KELVORA_SHARE_FROM_BIN}")

# The database the package ships: always a fresh one from the schema, never the build
# tree's working database with whatever was typed into it.
set(KELVORA_SHIPPED_DIR ${CMAKE_BINARY_DIR}/shipped)
set(KELVORA_SHIPPED_DATABASE ${KELVORA_SHIPPED_DIR}/DB/Kelvora.db)
file(GLOB KELVORA_FILE_SCHEMA CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/db/sqlite/*.sql)
add_custom_command(OUTPUT ${KELVORA_SHIPPED_DATABASE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELVORA_SHIPPED_DIR}
  COMMAND kelvora-makedb ${KELVORA_SHIPPED_DIR}
  DEPENDS kelvora-makedb ${KELVORA_FILE_SCHEMA}
  COMMENT "Preparing the database the package ships")

# The application icon, drawn as SVG, rendered in the usual hicolor sizes.
find_program(KELVORA_RSVG_CONVERT rsvg-convert REQUIRED)
set(KELVORA_ICON_SVG ${KELVORA_DESKTOP_DIR}/${KELVORA_APP_ID}.svg)
set(KELVORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KELVORA_ICON_PNGS)
foreach(size IN LISTS KELVORA_ICON_SIZES)
  set(folder ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
  set(png ${folder}/${KELVORA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KELVORA_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${KELVORA_ICON_SVG}
    DEPENDS ${KELVORA_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} application icon")
  list(APPEND KELVORA_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kelvora_shipped_files ALL DEPENDS ${KELVORA_SHIPPED_DATABASE} ${KELVORA_ICON_PNGS})

install(TARGETS Kelvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KELVORA_SHIPPED_DATABASE} DESTINATION ${KELVORA_SHARE_DIR}/DB)
install(FILES ${KELVORA_DESKTOP_DIR}/${KELVORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KELVORA_DESKTOP_DIR}/${KELVORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KELVORA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Debian's documentation files: the licence in its machine-readable form (the whole GPL is
# in the system's common licences), the changelog and the manual page, compressed as Debian
# wants them (most compression, no time stamp, so that a build gives the same bytes).
set(KELVORA_DEBIAN_DIR ${CMAKE_SOURCE_DIR}/cmake/debian)
set(KELVORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kelvora)
configure_file(${CMAKE_SOURCE_DIR}/docs/Kelvora.1.in ${CMAKE_BINARY_DIR}/man/Kelvora.1 @ONLY)
find_program(KELVORA_GZIP gzip REQUIRED)
set(KELVORA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
set(KELVORA_MANPAGE_GZ ${CMAKE_BINARY_DIR}/man/Kelvora.1.gz)
add_custom_command(OUTPUT ${KELVORA_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${KELVORA_GZIP} -9nc ${KELVORA_DEBIAN_DIR}/changelog > ${KELVORA_CHANGELOG_GZ}
  DEPENDS ${KELVORA_DEBIAN_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_command(OUTPUT ${KELVORA_MANPAGE_GZ}
  COMMAND ${KELVORA_GZIP} -9nc ${CMAKE_BINARY_DIR}/man/Kelvora.1 > ${KELVORA_MANPAGE_GZ}
  DEPENDS ${CMAKE_BINARY_DIR}/man/Kelvora.1
  COMMENT "Compressing the manual page")
add_custom_target(kelvora_debian_docs ALL DEPENDS ${KELVORA_CHANGELOG_GZ} ${KELVORA_MANPAGE_GZ})
install(FILES ${KELVORA_DEBIAN_DIR}/copyright ${KELVORA_CHANGELOG_GZ} DESTINATION ${KELVORA_DOC_DIR})
install(FILES ${KELVORA_MANPAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. The SQLite driver and the platform plugins are loaded at run time,
# so no scan of the executable finds their packages: every package is named here. The
# packaging test checks this list against what the program links and loads.
set(KELVORA_PACKAGE_CONTACT "Kelvora developers <kelvora@example.org>"
  CACHE STRING "Maintainer written into the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELVORA_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Listing manager for small real-estate agencies")
# Debian wants the lines of a description no longer than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "Kelvora keeps the estates a small agency offers for rent and for sale, with
their customers, prices and pictures, and prints listings and monthly reports.
Its data lives in one SQLite file in the user's data folder; several desks of
an office can share one PostgreSQL database instead.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12),\
 libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4),\
 libqt6sql6 (>= 6.4), libqt6sql6-sqlite (>= 6.4), libsqlite3-0 (>= 3.37), libicu72, libcups2 (>= 2.4), libmdb3, libarchive13, libpq5,\
 fonts-liberation2")
# Recommended, so installed unless the installer declines recommendations:
#   qt6-wayland             native windows on a Wayland desktop; without it Qt falls back to X11
#   libqt6sql6-psql         Qt's PostgreSQL driver, for the desks of an office that share one
#                           database server; a single desk keeps its data in its own SQLite file
#   fonts-noto-color-emoji  names and addresses typed with emoji show them, not boxes
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, libqt6sql6-psql (>= 6.4), fonts-noto-color-emoji")
include(CPack)
