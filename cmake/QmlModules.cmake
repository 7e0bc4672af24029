# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Qt QML modules our QML files import must be installed when we build, not only when the
# program runs: the QML compiler (qmlcachegen) turns a binding or a function into C++ only when
# it knows the types it touches, and it says nothing when it does not. So the configure step
# finds every module the QML files import, with every module those import in turn, and stops
# with the Debian packages to install when one is missing.
#
#   korvana_check_qml_modules(DIRECTORIES app kit tools)

# The Debian package of each Qt QML module (a module not listed here is named by its URI).
set(_korvana_qml_module_packages
  QtQml=qml6-module-qtqml
  QtQml.Models=qml6-module-qtqml-models
  QtQml.WorkerScript=qml6-module-qtqml-workerscript
  QtQuick=qml6-module-qtquick
  QtQuick.Window=qml6-module-qtquick-window
  QtQuick.Controls=qml6-module-qtquick-controls
  QtQuick.Controls.impl=qml6-module-qtquick-controls
  QtQuick.Controls.Basic=qml6-module-qtquick-controls
  QtQuick.Controls.Basic.impl=qml6-module-qtquick-controls
  QtQuick.Templates=qml6-module-qtquick-templates
  QtQuick.Layouts=qml6-module-qtquick-layouts
  QtQuick.Shapes=qml6-module-qtquick-shapes
  QtQuick.Dialogs=qml6-module-qtquick-dialogs
  QtQuick.Dialogs.quickimpl=qml6-module-qtquick-dialogs
  Qt.labs.folderlistmodel=qml6-module-qt-labs-folderlistmodel
  QtCore=qml6-module-qtcore
  QtMultimedia=qml6-module-qtmultimedia
  QtTextToSpeech=qml6-module-qttexttospeech
  QtQuick3D=qml6-module-quick3d
  QtQuick3D.Helpers=qml6-module-quick3d-helpers
  QtQuick3D.AssetUtils=qml6-module-quick3d-assetutils)

function(_korvana_qml_module_package uri out)
  set(package "")
  foreach(entry IN LISTS _korvana_qml_module_packages)
    if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL uri)
      set(package ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} "${package}" PARENT_SCOPE)
endfunction()

function(korvana_check_qml_modules)
  cmake_parse_arguments(A "" "" "DIRECTORIES" ${ARGN})
  set(qml_root "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}")

  # The imports of our own QML files, less our own modules.
  set(files)
  foreach(dir IN LISTS A_DIRECTORIES)
    file(GLOB_RECURSE found ${PROJECT_SOURCE_DIR}/${dir}/*.qml)
    list(APPEND files ${found})
  endforeach()
  set(wanted)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*import[ \t]+[A-Za-z]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*import[ \t]+([A-Za-z][A-Za-z0-9_.]*)")
        set(uri ${CMAKE_MATCH_1})
        if(NOT uri MATCHES "^(Korvana|Cinequill)\\.")
          list(APPEND wanted ${uri})
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES wanted)
  list(SORT wanted)
  set(imported ${wanted})

  # Each module with the modules its qmldir imports or depends on (not the optional ones).
  set(seen)
  set(missing)
  while(wanted)
    list(POP_FRONT wanted uri)
    if(uri IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${uri})
    string(REPLACE "." "/" path ${uri})
    if(NOT EXISTS "${qml_root}/${path}/qmldir")
      list(APPEND missing ${uri})
      continue()
    endif()
    file(STRINGS "${qml_root}/${path}/qmldir" lines REGEX "^[ \t]*(default[ \t]+)?(import|depends)[ \t]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*(default[ \t]+)?(import|depends)[ \t]+([A-Za-z][A-Za-z0-9_.]*)")
        list(APPEND wanted ${CMAKE_MATCH_3})
      endif()
    endforeach()
  endwhile()

  if(missing)
    list(SORT missing)
    set(packages)
    set(unknown)
    foreach(uri IN LISTS missing)
      _korvana_qml_module_package(${uri} package)
      if(package)
        list(APPEND packages ${package})
      else()
        list(APPEND unknown ${uri})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(SORT packages)
    list(JOIN missing ", " missing_text)
    list(JOIN packages " " packages_text)
    set(message "The QML modules ${missing_text} are not installed in ${qml_root}. The QML compiler "
      "needs them to compile the QML files' bindings to C++, and the programs need them to run.")
    if(packages)
      string(APPEND message " Install: ${packages_text} (scripts/bootstrap installs every package the build needs).")
    endif()
    if(unknown)
      list(JOIN unknown ", " unknown_text)
      string(APPEND message " No package is known here for ${unknown_text}: add it to cmake/QmlModules.cmake.")
    endif()
    message(FATAL_ERROR ${message})
  endif()
  list(LENGTH seen count)
  list(JOIN imported ", " imported_text)
  message(STATUS "QML modules imported (${imported_text}): found, with what they import, ${count} modules")
endfunction()
