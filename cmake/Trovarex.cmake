# trx_add_test(NAME SOURCES... LIBS ...): one GoogleTest executable, every case a ctest test.
# GUI tests link trx_test_main_gui; all others get trx_test_main (a QCoreApplication).
function(trx_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE trx_test_main_gui ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE trx_test_main ${T_LIBS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TRX_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;TRX_BIN=${PROJECT_BINARY_DIR}/bin"
    DISCOVERY_TIMEOUT 60)
endfunction()

# trx_library(NAME DEPS ...): one library from every source below the calling folder.
# Several people add files to one folder at once, so sources are globbed; a folder
# needing more (generated sources, extra libraries) adds a *.cmake file beside its
# CMakeLists.txt, which is included with the target already defined.
function(trx_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # Program entry points live in app/ folders and are built by their own targets.
  list(FILTER srcs EXCLUDE REGEX "/app/")
  set(real ${srcs})
  list(FILTER real INCLUDE REGEX "\\.(cpp|c)$")
  if(real)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    # Nothing built here yet: an interface library keeps the dependency chain whole.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
  file(GLOB extras CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(extra ${extras})
    include(${extra})
  endforeach()
endfunction()

# trx_test_folder(NAME LIBS ...): the tests of one folder, every *.cpp in it, as one
# executable; *.cmake files beside it may add more executables (crash tests, GUI tests).
function(trx_test_folder name)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    if(T_GUI)
      trx_add_test(${name} GUI SOURCES ${srcs} LIBS ${T_LIBS})
    else()
      trx_add_test(${name} SOURCES ${srcs} LIBS ${T_LIBS})
    endif()
  endif()
  file(GLOB extras CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(extra ${extras})
    include(${extra})
  endforeach()
endfunction()

# trx_add_fuzzers(TARGETS ... LIBS ...): libFuzzer executables, each from
# tests/fuzz/TARGET.cpp, into build/fuzz; only in a clang build (scripts/fuzz makes one)
# and run by hand, never by ctest.
function(trx_add_fuzzers)
  cmake_parse_arguments(F "" "" "TARGETS;LIBS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  foreach(target ${F_TARGETS})
    add_executable(${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/${target}.cpp)
    target_link_libraries(${target} PRIVATE ${F_LIBS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  endforeach()
endfunction()

# trx_test_hooks(SOURCES...): these files read the programs' test switches
# (core/testhooks.h); only test builds, or TRX_TEST_HOOKS, compile them in. Set on the
# few files alone, so that every other file compiles the same in every build.
function(trx_test_hooks)
  if(TRX_BUILD_TESTS OR TRX_TEST_HOOKS)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES COMPILE_DEFINITIONS TRX_TEST_HOOKS)
  endif()
endfunction()
