# Shared build helpers.

# pb_add_test_program(<name> SOURCES <files...> LIBS <libs...> [QT_MAIN]
#                     [OFFSCREEN | OWN_DISPLAY [EMULATOR <command prefix...>]])
# One GoogleTest program per folder, registered test by test with CTest.
# QT_MAIN links tests/common/qt_test_main.cpp, which runs the tests inside a QApplication.
# OFFSCREEN runs the tests on Qt's offscreen platform (widgets and dialogs, no X).
# OWN_DISPLAY runs every test (and the listing of tests) on a private Xvfb display,
# for tests that find windows by name or move the focus; EMULATOR is put between
# that wrapper and the test program (e.g. "env QT_QPA_PLATFORM=offscreen").
function(pb_add_test_program name)
  cmake_parse_arguments(T "QT_MAIN;OWN_DISPLAY;OFFSCREEN" "" "SOURCES;LIBS;EMULATOR" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(srcs ${T_SOURCES})
  if(T_QT_MAIN)
    find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets)
    list(APPEND srcs ${PB_SOURCE_DIR}/tests/common/qt_test_main.cpp)
    set(main_lib GTest::gtest Qt5::Core Qt5::Gui Qt5::Widgets)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${main_lib} GTest::gmock)
  target_include_directories(${name} PRIVATE ${PB_SOURCE_DIR} ${PB_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PB_SOURCE_DIR="${PB_SOURCE_DIR}"
    PB_TEST_DATA_DIR="${PB_SOURCE_DIR}/tests/data"
    PB_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PB_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    PB_PYTHON3="/usr/bin/python3")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_OFFSCREEN)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;QT_QPA_PLATFORM=offscreen")
  elseif(T_OWN_DISPLAY)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${PB_SOURCE_DIR}/scripts/with-display.sh;${T_EMULATOR}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
