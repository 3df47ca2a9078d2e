# Dependency provider of the Windows cross build: find_package(GTest) compiles GoogleTest from
# its sources (SITE_CGI_GOOGLETEST_SOURCE) as part of this build, since the distribution ships
# GoogleTest libraries only for the host.
macro(site_cgi_provide_googletest method package_name)
  if("${package_name}" STREQUAL "GTest")
    if(NOT TARGET GTest::gtest)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      add_subdirectory(${SITE_CGI_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      foreach(library gtest gtest_main)
        # GoogleTest brings its own warning flags; the project's -Werror set is not for it.
        get_target_property(links ${library} LINK_LIBRARIES)
        list(REMOVE_ITEM links site_cgi_warnings)
        set_target_properties(${library} PROPERTIES COMPILE_OPTIONS "" LINK_LIBRARIES "${links}")
        if(NOT TARGET GTest::${library})
          add_library(GTest::${library} ALIAS ${library})
        endif()
      endforeach()
    endif()
    set(GTest_FOUND TRUE)
  endif()
endmacro()

cmake_language(SET_DEPENDENCY_PROVIDER site_cgi_provide_googletest SUPPORTED_METHODS FIND_PACKAGE)
