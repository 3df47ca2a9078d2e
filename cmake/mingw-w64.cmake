# Cross build for 64-bit Windows with the distribution's MinGW-w64 compiler (POSIX thread model).
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The programs come out as build-win/bin/*.exe, linked statically so that they import only
# system DLLs. Test executables run through Wine (ctest and test discovery alike), and
# GoogleTest is compiled for Windows from the distribution's sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SITE_CGI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SITE_CGI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SITE_CGI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SITE_CGI_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SITE_CGI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows executables built here run under Wine.
find_program(SITE_CGI_WINE NAMES wine wine64)
if(SITE_CGI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SITE_CGI_WINE})
endif()

# find_package(GTest) is answered by building /usr/src/googletest inside this build.
set(SITE_CGI_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
list(APPEND CMAKE_PROJECT_TOP_LEVEL_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-googletest.cmake)
