# SPDX-License-Identifier: GPL-3.0-or-later
#
# One helper per kind of target, so that each feature folder's CMakeLists is a few lines.
#
#   korvana_library(share SOURCES a.h a.cpp DEPS Qt6::Core [QML_URI Korvana.Share QML_FILES X.qml])
#       -> static library korvana_share, alias korvana::share; with QML_URI also a QML module
#   cinequill_library(theater ...)   -> the same for the app: cinequill_theater, cinequill::theater
#   korvana_test(share_codec_test SOURCES share_codec_test.cpp DEPS korvana::share [LABELS gui]
#                [RESOURCE_LOCK avahi] [TEXTS])
#       -> GoogleTest binary registered with CTest, each test case its own CTest test; tests that
#          name the same RESOURCE_LOCK (a shared service) never run at the same time; its main
#          (kit/core/testing/test_main.cpp) ends the process the way the application does; with
#          TEXTS (it checks texts the user reads) every case runs once more, as "de_DE.<case>",
#          under LC_ALL=de_DE.UTF-8, whose decimal comma must not reach those texts
#   korvana_fuzzer(share_decode_fuzz SOURCES f.cpp DEPS korvana::share [SECONDS 10])
#       -> libFuzzer binary (clang builds with KORVANA_FUZZ only), run by CTest for a bounded time
#   korvana_benchmark(theater_bench SOURCES b.cpp DEPS cinequill::theater)
#   korvana_man_page(korvana.1)
#       -> the page compressed at build time (as Debian keeps man pages) and installed in man1
#   korvana_gzip(source output)  -> output = source compressed with gzip -9n at build time

set(KORVANA_SOURCE_ROOT ${PROJECT_SOURCE_DIR})

# Every QML module's build output (its qmldir, type information and QML files) in one tree,
# folder by folder as its URI reads (qml/Korvana/Symbols/...), which the QML compiler is given
# as an import path: so it finds our modules that a QML file imports, knows their types and
# compiles the bindings that use them. The programs themselves load the modules from their
# resources, never from here.
set(QT_QML_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/qml)

function(_korvana_feature prefix name)
  cmake_parse_arguments(A "" "QML_URI" "SOURCES;QML_FILES;RESOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target ${prefix}_${name})
  if(A_QML_URI)
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
      URI ${A_QML_URI}
      VERSION 1.0
      IMPORT_PATH ${QT_QML_OUTPUT_DIRECTORY}
      QML_FILES ${A_QML_FILES}
      RESOURCES ${A_RESOURCES}
      SOURCES ${A_SOURCES})
  else()
    add_library(${target} STATIC ${A_SOURCES})
  endif()
  add_library(${prefix}::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${KORVANA_SOURCE_ROOT}/kit ${KORVANA_SOURCE_ROOT}/app)
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(korvana_library name)
  _korvana_feature(korvana ${name} ${ARGN})
endfunction()

function(cinequill_library name)
  _korvana_feature(cinequill ${name} ${ARGN})
endfunction()

# Every test gets its own XDG folders under the build tree, so no test reads or writes the
# user's real data and tests do not see each other's files.
function(korvana_test name)
  if(NOT KORVANA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "TEXTS" "TIMEOUT;RESOURCE_LOCK" "SOURCES;DEPS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock korvana::test_main)
  target_compile_definitions(${name} PRIVATE
    KORVANA_SOURCE_DIR="${KORVANA_SOURCE_ROOT}"
    KORVANA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(home ${PROJECT_BINARY_DIR}/test-home/${name})
  set(labels unit)
  if(A_LABELS)
    set(labels ${A_LABELS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  # gtest_discover_tests cannot hand a list-valued ENVIRONMENT property through its generated
  # script (only the first variable arrives), so the variables are set by `cmake -E env`,
  # which runs both the discovery and every test case.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;QT_QPA_PLATFORM=offscreen;${A_ENVIRONMENT}")
  set(extra_properties)
  if(A_RESOURCE_LOCK)
    set(extra_properties RESOURCE_LOCK ${A_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${labels}"
      TIMEOUT ${A_TIMEOUT}
      ${extra_properties})
  if(A_TEXTS)
    # One variable only: it reaches the test through CTest's own environment, which the
    # `cmake -E env` above passes on.
    gtest_discover_tests(${name}
      TEST_PREFIX "de_DE."
      DISCOVERY_TIMEOUT 60
      PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${A_TIMEOUT}
        ENVIRONMENT LC_ALL=de_DE.UTF-8
        ${extra_properties})
  endif()
  file(MAKE_DIRECTORY ${home}/data ${home}/config ${home}/cache ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

function(korvana_fuzzer name)
  if(NOT KORVANA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;DEPS;CORPUS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(NOT A_SECONDS)
    set(A_SECONDS 10)
  endif()
  set(corpus ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  # An input still running after -timeout seconds is a hang. The bound is far above what any
  # input takes under the sanitizers on a loaded two-core machine, so only a hang reaches it.
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${A_SECONDS} -rss_limit_mb=2048 -timeout=120 ${corpus} ${A_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

function(korvana_benchmark name)
  if(NOT KORVANA_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# source compressed at build time with gzip -9n to output, as Debian keeps man pages and
# changelogs: -n leaves the name and time out of the gzip header, so the package's bytes do not
# change from one build to the next.
function(korvana_gzip source output)
  get_filename_component(name ${output} NAME)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${output})
endfunction()

function(korvana_man_page page)
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  korvana_gzip(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
