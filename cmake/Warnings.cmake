# Our own code builds warning-free; third-party headers come in as SYSTEM and are exempt.
function(photo_scaler_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# A unit-test executable of one module: every *_test.cpp in its tests folder.
function(photo_scaler_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main)
  photo_scaler_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PHOTO_SCALER_TESTDATA=${PHOTO_SCALER_TESTDATA}")
endfunction()
