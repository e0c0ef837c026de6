# Shared build helpers.

# pb_add_test_program(<name> SOURCES <files...> LIBS <libs...> [QT_MAIN])
# One GoogleTest program per folder, registered test by test with CTest.
# QT_MAIN links tests/common/qt_test_main.cpp, which runs the tests inside a QApplication.
function(pb_add_test_program name)
  cmake_parse_arguments(T "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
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
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
