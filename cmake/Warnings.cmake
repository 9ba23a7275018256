# Our own code builds warning-free; third-party headers come in as SYSTEM and are exempt.
function(photo_scaler_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# A unit-test executable of one module: every *_test.cpp in its tests folder (or in DIRECTORY).
function(photo_scaler_test_suite name)
  cmake_parse_arguments(ARG "" "DIRECTORY" "LIBS" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIRECTORY}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main)
  photo_scaler_warnings(${name})
  # Cross-built tests run under Wine from scripts/test-windows.sh, which prepares the prefix.
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PHOTO_SCALER_TESTDATA=${PHOTO_SCALER_TESTDATA}")
  endif()
endfunction()
