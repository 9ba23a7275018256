# GoogleTest for a cross build: compiled from Debian's sources with the build's own toolchain,
# since the host's prebuilt libraries are for Linux.
set(PHOTO_SCALER_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its own CMake defines the GTest::gtest and GTest::gtest_main targets that the tests link.
add_subdirectory(${PHOTO_SCALER_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
