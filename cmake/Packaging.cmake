# The Debian package: `cpack -G DEB` in the build folder (after a Release build) writes
# qoxa-json_<version>_<arch>.deb with everything `cmake --install` puts in place, under /usr.
# Its dependencies are worked out from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME qoxa-json)
set(CPACK_PACKAGE_VENDOR "QOXA-JSON")
set(CPACK_PACKAGE_CONTACT "QOXA-JSON developers <qoxa-json@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JSON viewer: access paths and values in four 易语言 JSON libraries")
set(CPACK_PACKAGE_DESCRIPTION
    "Imports JSON into a tree; each value shows its access path in the dialect of one of four JSON libraries and the value that library finds there. Pretty-prints, compacts, searches and decodes escapes; qoxa-json-cli runs the same commands without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries: the window system's plugins Qt draws with, and Qt's Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
