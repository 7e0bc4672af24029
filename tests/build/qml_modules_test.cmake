# SPDX-License-Identifier: GPL-3.0-or-later
#
# The configure step's check of the QML modules (cmake/QmlModules.cmake) on a made-up source
# tree and a made-up Qt QML folder: it follows what each module's qmldir imports (its default
# style too, not its optional imports), leaves our own modules alone, and names the Debian
# packages of what is missing; with everything there it passes.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P qml_modules_test.cmake
cmake_minimum_required(VERSION 3.25)

set(work ${WORK_DIR}/qml-modules-test)
file(REMOVE_RECURSE ${work})
set(qml ${work}/qt/qml)
file(WRITE ${work}/src/app/Room.qml "import QtQuick\nimport QtQuick.Controls\n  import Korvana.Symbols\nItem {}\n")
file(WRITE ${work}/src/kit/Sheet.qml "import QtQuick.Layouts 1.15\nimport \"parts\"\nItem {}\n")
file(WRITE ${qml}/QtQuick/qmldir "module QtQuick\nimport QtQml auto\n")
file(WRITE ${qml}/QtQml/qmldir "module QtQml\nimport QtQml.Models auto\noptional import QtQml.Nowhere auto\n")
file(WRITE ${qml}/QtQuick/Controls/qmldir "module QtQuick.Controls\noptional import QtQuick.Controls.Fusion auto\ndefault import QtQuick.Controls.Basic auto\n")
file(WRITE ${qml}/QtQuick/Layouts/qmldir "module QtQuick.Layouts\ndepends QtQuick auto\n")
file(WRITE ${work}/check.cmake "
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${work}/src)
set(QT6_INSTALL_PREFIX ${work}/qt)
set(QT6_INSTALL_QML qml)
include(${SOURCE_DIR}/cmake/QmlModules.cmake)
korvana_check_qml_modules(DIRECTORIES app kit)
")

function(check expect_success)
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${work}/check.cmake RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  if(expect_success AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the check failed with every module there: ${out}")
  elseif(NOT expect_success AND rc EQUAL 0)
    message(FATAL_ERROR "the check passed with modules missing: ${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect text)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected \"${text}\" in: ${out}")
  endif()
endfunction()

function(refuse text)
  string(FIND "${out}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "did not expect \"${text}\" in: ${out}")
  endif()
endfunction()

check(FALSE)
expect("The QML modules QtQml.Models, QtQuick.Controls.Basic are not installed")
expect("Install: qml6-module-qtqml-models qml6-module-qtquick-controls")
refuse("Nowhere")
refuse("Fusion")
refuse("Korvana")

# A module no package is known for is named as such.
file(WRITE ${work}/src/app/Extra.qml "import QtQuick.Unheard\nItem {}\n")
check(FALSE)
expect("No package is known here for QtQuick.Unheard")
file(REMOVE ${work}/src/app/Extra.qml)

file(WRITE ${qml}/QtQml/Models/qmldir "module QtQml.Models\n")
file(WRITE ${qml}/QtQuick/Controls/Basic/qmldir "module QtQuick.Controls.Basic\n")
check(TRUE)
expect("QML modules imported (QtQuick, QtQuick.Controls, QtQuick.Layouts): found, with what they import, 6 modules")
file(REMOVE_RECURSE ${work})
