# Installation and packages.
#
#   cmake --install build [--prefix /usr/local]     (the default prefix is CMAKE_INSTALL_PREFIX)
#   cd build && cpack                                 (POSIX: .tar.gz and .deb; Windows: .zip)
#
# Layout below the prefix (POSIX):
#   lib/cgi-bin/site-cgi/formpost, pageserve, sitefind   the CGI programs; a site's CGI folder
#                                                        links to them (deployment.md)
#   bin/<tool>                                           the administration tools: never in a CGI
#                                                        folder, where a web server would run them
#                                                        for anyone
#   etc/site-cgi/formpost.ini, sitefind.ini              every key commented out at its default;
#                                                        /etc/site-cgi/ itself when the prefix is
#                                                        /usr, where the programs look for them
#   share/doc/site-cgi/                                  README, guides (gzip -9n), config/,
#                                                        copyright, examples/site/
#   share/man/man1, man8                                 the tools' and the programs' pages
#
# The Windows package (cross build) is a ZIP of the three programs, the sample settings files,
# the IIS guide with its web.config files, and the licence: everything beside the .exe files, as
# IIS runs them.

include(GNUInstallDirs)

set(SITE_CGI_PACKAGE_NAME site-cgi)
set(SITE_CGI_PROGRAMS formpost pageserve sitefind)
set(SITE_CGI_SETTINGS_SAMPLES ${CMAKE_SOURCE_DIR}/packaging/formpost.ini
                              ${CMAKE_SOURCE_DIR}/packaging/sitefind.ini)

set(CPACK_PACKAGE_NAME ${SITE_CGI_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "site-cgi developers")
# No mailing list exists yet: a distribution that ships the package puts its own address here.
set(CPACK_PACKAGE_CONTACT "site-cgi developers <site-cgi@example.org>")
set(CPACK_PACKAGE_VERSION "0.1.0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CGI programs for a published model site: forms, pages, search")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)

if(WIN32)
  foreach(program IN LISTS SITE_CGI_PROGRAMS)
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endforeach()
  install(FILES ${SITE_CGI_SETTINGS_SAMPLES} DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/deploy-iis.md ${CMAKE_SOURCE_DIR}/docs/deployment.md
          DESTINATION docs)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/config/iis-cgi-bin.web.config
                ${CMAKE_SOURCE_DIR}/docs/config/iis-htdocs.web.config
          DESTINATION docs/config)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  # The package holds the programs only: cpack need not build the tests (their discovery runs
  # each test executable under Wine), so installing does not depend on building everything.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
  include(CPack)
  return()
endif()

set(SITE_CGI_PROGRAM_DESTINATION lib/cgi-bin/${SITE_CGI_PACKAGE_NAME})
set(SITE_CGI_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SITE_CGI_PACKAGE_NAME})

foreach(program IN LISTS SITE_CGI_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${SITE_CGI_PROGRAM_DESTINATION})
  endif()
endforeach()

# Every program the tools folder builds. They are never CGI programs: they go on the path, and
# read formpost's settings from /etc/site-cgi/ as the installed programs do.
set(site_cgi_tools "")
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
      list(APPEND site_cgi_tools ${tool})
    endif()
  endforeach()
endif()

# The settings files. The programs look for them in /etc/site-cgi/ (after their own folder), so
# that is where they go for the prefix /usr (the GNU rule for the system's configuration
# folder); any other prefix gets <prefix>/etc/site-cgi/, to copy from. In the .deb they are
# conffiles: an administrator's edits survive upgrades. (file(INSTALL) adds DESTDIR itself.)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(site_cgi_etc \"/etc/${SITE_CGI_PACKAGE_NAME}\")
  else()
    set(site_cgi_etc \"\${CMAKE_INSTALL_PREFIX}/etc/${SITE_CGI_PACKAGE_NAME}\")
  endif()
  file(INSTALL ${SITE_CGI_SETTINGS_SAMPLES} DESTINATION \"\${site_cgi_etc}\"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")

# Documents and manual pages, compressed as Debian keeps them (gzip -9n: no name, no time, so
# the same sources give the same bytes).
find_program(SITE_CGI_GZIP gzip REQUIRED)
set(site_cgi_packaged ${CMAKE_BINARY_DIR}/packaged)
set(site_cgi_compressed "")
function(site_cgi_compress source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${site_cgi_packaged}/doc ${site_cgi_packaged}/man
                     COMMAND ${SITE_CGI_GZIP} -9nc ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
  set(site_cgi_compressed ${site_cgi_compressed} ${output} PARENT_SCOPE)
endfunction()

file(GLOB site_cgi_guides CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
foreach(document ${CMAKE_SOURCE_DIR}/README.md ${site_cgi_guides})
  get_filename_component(name ${document} NAME)
  site_cgi_compress(${document} ${site_cgi_packaged}/doc/${name}.gz)
  install(FILES ${site_cgi_packaged}/doc/${name}.gz DESTINATION ${SITE_CGI_DOC_DESTINATION})
endforeach()
site_cgi_compress(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian
                  ${site_cgi_packaged}/doc/changelog.Debian.gz)
install(FILES ${site_cgi_packaged}/doc/changelog.Debian.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${SITE_CGI_DOC_DESTINATION})

# A page for every installed program and tool (bnsite's only once the tool is built).
foreach(page ${SITE_CGI_PROGRAMS} ${site_cgi_tools})
  file(GLOB source ${CMAKE_SOURCE_DIR}/docs/man/${page}.[18])
  if(source)
    get_filename_component(name ${source} NAME)
    string(REGEX REPLACE ".*\\." "" section ${name})
    site_cgi_compress(${source} ${site_cgi_packaged}/man/${name}.gz)
    install(FILES ${site_cgi_packaged}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(site_cgi_packaged_files ALL DEPENDS ${site_cgi_compressed})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/config DESTINATION ${SITE_CGI_DOC_DESTINATION})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/site DESTINATION ${SITE_CGI_DOC_DESTINATION}/examples
        USE_SOURCE_PERMISSIONS PATTERN ".gitattributes" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${SITE_CGI_PACKAGE_NAME})

# The .deb, to Debian Policy: dependencies (with versions) from dpkg-shlibdeps, stripped
# binaries, conffiles, control files with the permissions dpkg expects.
# A fully static build (SITE_CGI_STATIC) is for the standalone tarball only: the .deb links
# glibc and nettle dynamically, so that Debian's security updates reach them.
if(SITE_CGI_STATIC)
  set(CPACK_GENERATOR TGZ)
  # site-cgi-<version>-Linux-static.tar.gz: the standalone tarball, told apart from the tarball
  # a default build makes.
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-static)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lighttpd | apache2 | nginx-light")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
file(WRITE ${site_cgi_packaged}/conffiles
     "/etc/${SITE_CGI_PACKAGE_NAME}/formpost.ini\n/etc/${SITE_CGI_PACKAGE_NAME}/sitefind.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${site_cgi_packaged}/conffiles)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three small CGI/1.1 programs that accompany an HTML site published by a
modelling tool: formpost takes posted forms, checks the poster against the
site's password file and keeps each post for import; pageserve serves
template pages with option lists expanded and input fields filled in;
sitefind searches the site's pages at request time.
.
The tools bnsite, bnpasswd and bnforms lay out and check a site folder,
manage its password file and show the posted forms waiting for import. The
guides for lighttpd, Apache httpd and nginx with fcgiwrap, and an example
site, are in /usr/share/doc/site-cgi/.")
# The .deb installs below /usr with /etc beside it: the install rules see the prefix /usr (and
# DESTDIR for the package's staging folder), so the settings files land in /etc/site-cgi/.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_generators.cmake)
include(CPack)
