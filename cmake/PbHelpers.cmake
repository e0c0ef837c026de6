# Shared build helpers.

# pb_add_test_program(<name> SOURCES <files...> LIBS <libs...> [PRIVATE_OF <folder libs...>]
#                     [QT_MAIN] [OFFSCREEN | OWN_DISPLAY [EMULATOR <command prefix...>]])
# One GoogleTest program per folder, registered test by test with CTest.
# PRIVATE_OF lets the tests include the private headers of the folders they test.
# QT_MAIN links tests/common/qt_test_main.cpp, which runs the tests inside a QApplication,
# and the shared test tools of tests/tools/ (loopback HTTP(S) server, event-loop wait).
# OFFSCREEN runs the tests on Qt's offscreen platform (widgets and dialogs, no X).
# OWN_DISPLAY runs every test (and the listing of tests) on a private Xvfb display,
# for tests that find windows by name or move the focus; EMULATOR is put between
# that wrapper and the test program (e.g. "env QT_QPA_PLATFORM=offscreen").
function(pb_add_test_program name)
  cmake_parse_arguments(T "QT_MAIN;OWN_DISPLAY;OFFSCREEN" "" "SOURCES;LIBS;EMULATOR;PRIVATE_OF" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  set(srcs ${T_SOURCES})
  if(T_QT_MAIN)
    find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets)
    list(APPEND srcs ${PB_SOURCE_DIR}/tests/common/qt_test_main.cpp)
    set(main_lib pb_test_tools common GTest::gtest Qt5::Core Qt5::Gui Qt5::Widgets)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  # A tree of some test programs only (PB_TEST_PROGRAMS): the others stay
  # defined, for the folder's own references to them, but are not built and
  # register no tests.
  set(wanted TRUE)
  if(PB_TEST_PROGRAMS AND NOT name IN_LIST PB_TEST_PROGRAMS)
    set(wanted FALSE)
  endif()
  if(wanted)
    add_executable(${name} ${srcs})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${srcs})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${main_lib} GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PB_SOURCE_DIR}/tests)
  pb_private_view(${name} ${T_PRIVATE_OF})
  if(PB_SANITIZE)
    # The sanitizer build optimises the code under test (-O1) but not the test
    # programs' own code: their gtest and Qt template code is most of the
    # build's time and half as costly to compile at -O0, and runs briefly.
    target_compile_options(${name} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    # Likewise the code under test is built -O3, the test programs' own -O1:
    # a fifth less of the build's largest part.
    target_compile_options(${name} PRIVATE -O1)
  endif()
  # The checkout's and the tree's folders come from testpaths.h, included only
  # where they are used: a path on every command line would make each clone
  # compile all test sources anew.
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${name} PRIVATE PB_PYTHON3="/usr/bin/python3")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT wanted)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY PB_BUILT_TEST_PROGRAMS ${name})
  if(T_OFFSCREEN)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;QT_QPA_PLATFORM=offscreen")
  elseif(T_OWN_DISPLAY)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR "${PB_SOURCE_DIR}/scripts/with-display.sh;${T_EMULATOR}")
  endif()
  # Each test is labelled with its program's name: the sanitizer passes pick
  # their tests by program (scripts/thread-tests.sh).
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${PB_TEST_TIMEOUT} LABELS ${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

configure_file(${PB_SOURCE_DIR}/tests/common/testpaths.h.in ${CMAKE_BINARY_DIR}/generated/testpaths.h @ONLY)

# Seconds a test may take before CTest stops it as hung; a tree of slower
# code (ThreadSanitizer's) sets more.
set(PB_TEST_TIMEOUT 300 CACHE STRING "Time limit of each test, in seconds")
# The test programs a tree builds and registers (empty: all, and the road
# tests); the ThreadSanitizer pass (scripts/tsan-tests.sh) names its own.
set(PB_TEST_PROGRAMS "" CACHE STRING "Test programs to build (empty: all)")

# pb_add_library(<name> [SOURCES <files...>] PUBLIC_HEADERS <headers...>
#                [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# One static library per folder. Only the headers named in PUBLIC_HEADERS are
# visible to other targets, as "<name>/<header>", through forwarding headers
# generated under build/include/<name>/ (each target that links the library gets
# that folder and nothing else of ours); the folder's own sources include their
# own headers by plain name. A folder with no sources becomes an interface library.
# The folder's tests may also reach its private headers: see pb_add_test_program's
# PRIVATE_OF.
function(pb_add_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_HEADERS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(pub ${CMAKE_BINARY_DIR}/include/${name})
  foreach(h ${L_PUBLIC_HEADERS})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${h})
      message(FATAL_ERROR "${name}: public header ${h} does not exist")
    endif()
    file(CONFIGURE OUTPUT ${pub}/${name}/${h}
      CONTENT "#include \"${CMAKE_CURRENT_SOURCE_DIR}/${h}\"\n" @ONLY)
  endforeach()
  if(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES} ${L_PUBLIC_HEADERS})
    target_include_directories(${name} PUBLIC ${pub} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${pub})
    target_link_libraries(${name} INTERFACE ${L_PUBLIC_LIBS})
  endif()
  # The folder's private view, for its own tests and benchmarks: "<name>/<any file>".
  set(priv ${CMAKE_BINARY_DIR}/private/${name})
  if(NOT EXISTS ${priv}/${name})
    file(MAKE_DIRECTORY ${priv})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${priv}/${name} SYMBOLIC)
  endif()
  set_property(GLOBAL APPEND PROPERTY PB_FOLDER_LIBS ${name})
endfunction()

# pb_private_view(<target> <folder libs...>): lets a test or benchmark include the
# private headers of the named folders ("imagelib/jpeg/jpegdec_p.h").
function(pb_private_view target)
  foreach(lib ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/private/${lib})
  endforeach()
endfunction()

# pb_no_sanitizer(<test program> REASON <why> TESTS <test names...>)
# Labels the named tests of a program (GoogleTest names, "Suite.Test")
# "no-sanitizer": the sanitizer pass (scripts/sanitize-tests.sh) leaves them out
# and lists them. Only for a test that cannot run under ASan, with the reason
# stated here; call it after pb_add_test_program in the same folder.
function(pb_no_sanitizer program)
  pb_discovered_tests_properties(${program} no_sanitizer "LABELS \"no-sanitizer;${program}\"" ${ARGN})
endfunction()

# pb_quiet_machine(<test program> REASON <why> TESTS <test names...>)
# Runs the named tests alone (CTest's RUN_SERIAL: no other test of the run
# beside them), for a test that checks the product's own timing (a timer's
# period against the wall clock) and so needs a quiet machine rather than
# failing under load. Every other test waits for states; give the reason here.
function(pb_quiet_machine program)
  pb_discovered_tests_properties(${program} quiet_machine "RUN_SERIAL TRUE" ${ARGN})
endfunction()

# Sets `properties` on tests that gtest_discover_tests registers at build time:
# through a file CTest reads after the include file of the discovered tests.
function(pb_discovered_tests_properties program what properties)
  cmake_parse_arguments(N "" "REASON" "TESTS" ${ARGN})
  if(NOT N_REASON OR NOT N_TESTS)
    message(FATAL_ERROR "pb_${what}(${program}): REASON and TESTS are required")
  endif()
  if(PB_TEST_PROGRAMS AND NOT program IN_LIST PB_TEST_PROGRAMS)
    return()
  endif()
  set(script "# ${program}: ${N_REASON}\n")
  foreach(test ${N_TESTS})
    string(APPEND script "set_tests_properties(\"${test}\" PROPERTIES ${properties})\n")
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${program}_${what}.cmake)
  file(WRITE ${file} "${script}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
