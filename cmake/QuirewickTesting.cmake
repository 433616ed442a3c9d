# GoogleTest from the sources Debian installs, built by whichever compiler this build uses.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every Windows test runs under Wine inside one session (prefix, display, wineserver)
# that is started once per ctest run and stopped at its end.
if(WIN32)
  add_test(NAME wine_session_start
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh start ${CMAKE_BINARY_DIR})
  add_test(NAME wine_session_stop
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-session.sh stop ${CMAKE_BINARY_DIR})
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)
endif()

# quirewick_test(NAME SOURCES ... LIBS ... [RESOURCES] [FIXTURES_SETUP f] [RESOURCE_LOCK l ...])
# One test executable, run by ctest in its own output folder build/testout/NAME, where
# it leaves the files that host-side checks read. RESOURCES links the program's
# resource script (dialog templates, icons, manifest) into the test.
function(quirewick_test name)
  cmake_parse_arguments(T "RESOURCES" "FIXTURES_SETUP" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
  set(sources ${T_SOURCES})
  if(T_RESOURCES)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/resources/quirewick.rc)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qw_test_main GTest::gtest qw_warnings)
  if(T_RESOURCES)
    target_link_libraries(${name} PRIVATE qw_resources)
  endif()
  set(out ${CMAKE_BINARY_DIR}/testout/${name})
  file(MAKE_DIRECTORY ${out})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${out})
  # A test program that skips exits 77 (test_main.cpp): skipped in ctest's summary,
  # never passed, and a failure beside the skip still fails.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
  if(T_FIXTURES_SETUP)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${T_FIXTURES_SETUP})
  endif()
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()

# quirewick_host_check(NAME SCRIPT script.sh ARGS ... REQUIRES fixture)
# A check run by host tools (qpdf, poppler, node) on files a Windows test wrote.
function(quirewick_host_check name)
  cmake_parse_arguments(T "" "SCRIPT;REQUIRES" "ARGS" ${ARGN})
  add_test(NAME ${name} COMMAND bash ${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_REQUIRES}" TIMEOUT 300
                       ENVIRONMENT "QW_SOURCE_DIR=${CMAKE_SOURCE_DIR};QW_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()
