# `cpack -G DEB` in the build folder: one Debian package of everything `cmake --install` puts
# in place. dpkg-shlibdeps names the packages of the linked libraries; Debian 12's libqt6gui6
# brings the X11 platform plugin and fontconfig a font, so nothing else is needed to start.
set(CPACK_PACKAGE_NAME karvel)
set(CPACK_PACKAGE_VENDOR Karvel)
set(CPACK_PACKAGE_CONTACT "Karvel developers <karvel-modding@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "texture importer and exporter for Deus Ex 2 and Thief 3 under Wine")
set(CPACK_PACKAGE_DESCRIPTION
    "Karvel lists, previews, exports and imports the textures of the resource databases of Deus Ex 2: Invisible War and Thief 3: Deadly Shadows, converts pictures to DDS, and tweaks the settings of Deus Ex 2. karvel-cli runs the same operations for scripts; libpixwell.so is its texture library.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
