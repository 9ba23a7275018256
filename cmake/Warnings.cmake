# Our own code builds warning-free; third-party headers come in as SYSTEM and are exempt.
function(photo_scaler_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${PHOTO_SCALER_WERROR}>:-Werror>)
endfunction()

# A unit-test executable of one module: every *_test.cpp in its tests folder (or in each of
# DIRECTORIES), or the SOURCES given.
function(photo_scaler_test_suite name)
  cmake_parse_arguments(ARG "" "" "DIRECTORIES;SOURCES;LIBS" ${ARGN})
  if(NOT ARG_DIRECTORIES AND NOT ARG_SOURCES)
    set(ARG_DIRECTORIES tests)
  endif()
  set(sources ${ARG_SOURCES})
  foreach(directory IN LISTS ARG_DIRECTORIES)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${directory}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main)
  photo_scaler_warnings(${name})
  # Cross-built tests run under Wine from scripts/test-windows.sh, which prepares the prefix.
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "PHOTO_SCALER_TESTDATA=${PHOTO_SCALER_TESTDATA}")
  endif()
endfunction()

# A module's sources: every .cpp below src, of the platform files (suffixed by the system they
# serve) only those of the system we build for.
function(photo_scaler_sources variable)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# What the Windows API headers need to give the wide functions and leave std::min and max alone.
function(photo_scaler_windows_definitions target)
  target_compile_definitions(${target} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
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
