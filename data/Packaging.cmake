# `cmake --build build --target package` makes lumidex_<version>_amd64.deb, with both programs
# under /usr and its library dependencies found from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumidex)
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of picture thumbnails in a database")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Lumidex keeps the thumbnails of pictures in a catalogue: one database file
 or a PostgreSQL server that a team shares. Its window browses the records
 one at a time, filters them to one picture or one thumbnail size, stores the
 thumbnail of a picture at a chosen size, deletes records and compacts the
 catalogue. The companion command lumidex-catalogue creates, fills, copies,
 checks and lists catalogues from the command line.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvane Lumidex developers <lumidex@korvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the plugins that read TIFF, WebP and the other formats at run time; no binary names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
# Qt's own translations, for the buttons of message boxes and the file dialog in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
