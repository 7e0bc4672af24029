# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Debian package of everything `cmake --install` puts in place (scripts/package builds it):
#   cpack -G DEB  ->  cinequill3d_<version>_<arch>.deb
# dpkg-shlibdeps finds the libraries the programs link; the packages below are what they load
# only at run time, which no linker sees: QML modules, Qt plugins, the OpenGL driver and fonts.

set(CPACK_PACKAGE_NAME cinequill3d)
set(CPACK_PACKAGE_VENDOR "Korvana")
set(CPACK_PACKAGE_CONTACT "Korvana <cinequill3d@korvana.studio>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plan a home cinema room in live 3D")
# CPack puts the summary first and a space before each line: lines of at most 79 columns stay
# inside Debian's 80, and an empty line parts two paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Cinequill 3D shows a dedicated theater room in live 3D: a projection screen,
a laser projector with its light cone, a 7.1.4 speaker layout with height
speakers and a row of motorized recliners. Set the screen size and the seating
distance, calibrate to the THX 40 degree reference, check every seat of a real
room to scale and print its mounting sheet, share the room as a code and
export a vertical HEVC showcase reel.

The package also holds korvana, the suite kit's command-line tool.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as dh_strip does (CPack's own stripping keeps the .comment section).
set(CPACK_STRIP_FILES OFF)
set(CPACK_KORVANA_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_package_files.cmake)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvana.studio/cinequill3d")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(_cinequill_runtime_packages
  # QML modules the window imports, with those they import (QtQml and QtQuick.Window through
  # QtQuick, QtQml.Models and QtQml.WorkerScript through QtQml).
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-quick3d qml6-module-quick3d-helpers qml6-module-quick3d-assetutils
  # The icon engine for the window's SVG icon; the OpenGL driver (Mesa also renders in software).
  libqt6svg6 libgl1-mesa-dri
  # The symbol font of the toolbar and the buttons, and the text font.
  fonts-material-design-icons-iconfont fonts-dejavu-core)
list(JOIN _cinequill_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Room models in glTF, Wayland sessions, a speech engine for the voice kit, and the GTK
# desktop's own file dialog for the Plan panel's Browse… button where no desktop portal offers
# one (Qt's widget dialog, in libqt6widgets6, is there either way).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-quick3d-assetimporters-plugin, qt6-wayland, qt6-speech-flite-plugin, qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "avahi-daemon")

# What Debian wants beside the programs in /usr/share/doc/<package>: the machine-readable
# copyright file and the changelog (Debian's format, gzip -9n). The changelog's newest entry
# is the version being built.
set(_cinequill_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
file(STRINGS ${PROJECT_SOURCE_DIR}/app/data/debian/changelog _cinequill_changelog_top LIMIT_COUNT 1)
if(NOT _cinequill_changelog_top MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "app/data/debian/changelog begins with \"${_cinequill_changelog_top}\"; "
    "its newest entry must be version ${PROJECT_VERSION}, the version being built")
endif()
korvana_gzip(${PROJECT_SOURCE_DIR}/app/data/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/app/data/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${_cinequill_doc_dir})

include(CPack)
