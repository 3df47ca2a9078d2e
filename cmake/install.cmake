# Installation and packages.
#
#   cmake --install build [--prefix /usr/local]     (the default prefix is CMAKE_INSTALL_PREFIX)
#   cd build && cpack                                 (site-cgi-<version>-<system>.tar.gz and .deb)
#
# Layout below the prefix:
#   lib/cgi-bin/formpost, pageserve, sitefind      the CGI programs (Debian's CGI folder for /usr)
#   bin/<tool>                                     the administration tools: never in a CGI folder,
#                                                  where a web server would run them for anyone
#   share/doc/site-cgi/                            README.md, docs/*.md, docs/config/
#   share/site-cgi/examples/site/                  the example site with its lay_out.sh

include(GNUInstallDirs)

set(SITE_CGI_PACKAGE_NAME site-cgi)
set(SITE_CGI_PROGRAM_DESTINATION lib/cgi-bin)
set(SITE_CGI_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SITE_CGI_PACKAGE_NAME})
set(SITE_CGI_EXAMPLE_DESTINATION ${CMAKE_INSTALL_DATADIR}/${SITE_CGI_PACKAGE_NAME}/examples)

foreach(program formpost pageserve sitefind)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${SITE_CGI_PROGRAM_DESTINATION})
  endif()
endforeach()

# Every program the tools folder builds.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
  get_property(site_cgi_tool_targets DIRECTORY ${CMAKE_SOURCE_DIR}/tools PROPERTY BUILDSYSTEM_TARGETS)
  get_property(site_cgi_tool_folders DIRECTORY ${CMAKE_SOURCE_DIR}/tools PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS site_cgi_tool_folders)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND site_cgi_tool_targets ${targets})
  endforeach()
  foreach(tool IN LISTS site_cgi_tool_targets)
    get_target_property(type ${tool} TYPE)
    if(type STREQUAL "EXECUTABLE")
      install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${SITE_CGI_DOC_DESTINATION} OPTIONAL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${SITE_CGI_DOC_DESTINATION})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/site DESTINATION ${SITE_CGI_EXAMPLE_DESTINATION}
        USE_SOURCE_PERMISSIONS PATTERN ".gitattributes" EXCLUDE)

set(CPACK_PACKAGE_NAME ${SITE_CGI_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "site-cgi developers")
set(CPACK_PACKAGE_CONTACT "site-cgi developers <site-cgi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "CGI programs for a published model site: form posting, template pages, site search")
set(CPACK_PACKAGE_VERSION "0.1.0")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The programs link the C++ runtime statically; glibc and nettle come from the distribution.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libnettle8")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lighttpd | apache2 | nginx-light")
include(CPack)
