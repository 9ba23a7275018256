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

# In the mingw cross build a module is only its Win32 files (and SOURCES besides), built into one
# library whose tests in tests/win32 run under Wine; the portable rest is built and tested natively.
function(photo_scaler_win32_layer library)
  cmake_parse_arguments(ARG "" "TESTS" "SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS src/*_win32.cpp ${ARG_SOURCES})
  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC src)
  target_compile_definitions(${library} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  find_package(Threads REQUIRED)
  target_link_libraries(${library} PUBLIC Threads::Threads)
  photo_scaler_warnings(${library})
  if(PHOTO_SCALER_TESTS)
    photo_scaler_test_suite(${ARG_TESTS} DIRECTORY tests/win32 LIBS ${library})
  endif()
endfunction()

# A widget-test executable: like photo_scaler_test_suite, with a QApplication made by the shared
# test main (link mornel_views_testing) and Qt's offscreen platform, so no display is needed.
function(photo_scaler_qt_test_suite name)
  cmake_parse_arguments(ARG "" "DIRECTORY" "LIBS" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY tests)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIRECTORY}/*.cpp)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest)
  photo_scaler_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PHOTO_SCALER_TESTDATA=${PHOTO_SCALER_TESTDATA}")
endfunction()
