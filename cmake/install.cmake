# Install rules and the Debian package, the GNU way:
#   cmake --install build [--prefix DIR] [--strip]   (default prefix /usr/local)
#   cd build && cpack -G DEB                         (a package that installs under /usr)
# The version comes from project(); the manual pages are made from man/*.1.in
# with it.
include(GNUInstallDirs)

install(TARGETS encontro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window module, loaded at run time from this folder (ENCONTRO_MODULE_INSTALL_DIR,
# lib/encontro/modules beside bin/, where the program looks for it).
if(ENCONTRO_WINDOW)
  install(TARGETS encontro_window LIBRARY DESTINATION ${ENCONTRO_MODULE_INSTALL_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# The sample-data tool is built as tools/make_sample_data and installed under a
# name that says which program it serves. install(PROGRAMS) does not strip, so
# the stripping that install(TARGETS) would do is done here.
install(PROGRAMS $<TARGET_FILE:make_sample_data> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME encontro-sample-data)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/encontro-sample-data\"
      RESULT_VARIABLE strip_status)
    if(NOT strip_status EQUAL 0)
      message(FATAL_ERROR \"strip of encontro-sample-data failed\")
    endif()
  endif()")

foreach(page encontro encontro-sample-data)
  configure_file(man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The README keeps its pages and pictures beside it, so that its links still work.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB ENCONTRO_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
# The licence (MIT, the text of LICENSE) in Debian's machine-readable copyright format.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${ENCONTRO_DOC_PAGES} docs/example.png docs/example.svg docs/interactive.png docs/web.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# Everything a run of the example reads from its current directory.
install(FILES examples/dados.txt examples/encontro.cfg examples/subdiv.txt examples/explore.script
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package follows Debian's policy beyond the GNU layout: manual
# pages compressed with gzip -9n (no name or time stamp, so the bytes are
# reproducible), and the changelog as changelog.gz. cpack turns this on below;
# a plain cmake --install leaves the pages as they are.
install(CODE "
  if(ENCONTRO_DEBIAN_LAYOUT)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(page encontro encontro-sample-data)
      execute_process(COMMAND gzip -9nf \"\${root}/${CMAKE_INSTALL_MANDIR}/man1/\${page}.1\"
                      RESULT_VARIABLE gzip_status)
      if(NOT gzip_status EQUAL 0)
        message(FATAL_ERROR \"gzip of the manual page \${page}.1 failed\")
      endif()
    endforeach()
    # What dh_strip removes beyond strip's defaults: the compiler's notes.
    set(window_module \"\")
    if(EXISTS \"\${root}/${ENCONTRO_MODULE_INSTALL_DIR}/${ENCONTRO_WINDOW_MODULE_NAME}\")
      set(window_module \"../${ENCONTRO_MODULE_INSTALL_DIR}/${ENCONTRO_WINDOW_MODULE_NAME}\")
    endif()
    foreach(program encontro encontro-sample-data \${window_module})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\${root}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      RESULT_VARIABLE strip_status)
      if(NOT strip_status EQUAL 0)
        message(FATAL_ERROR \"strip of \${program} failed\")
      endif()
    endforeach()
    execute_process(COMMAND gzip -9nc \"${PROJECT_SOURCE_DIR}/packaging/changelog\"
                    OUTPUT_FILE \"\${root}/${CMAKE_INSTALL_DOCDIR}/changelog.gz\"
                    RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR \"gzip of the changelog failed\")
    endif()
  endif()")

set(CPACK_PACKAGE_NAME encontro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Encontro maintainers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(ENCONTRO_PACKAGE_MAINTAINER "Encontro maintainers <maintainers@users.noreply.c-seed-e2c55448.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ENCONTRO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw two parametric surfaces and check where they meet")
set(CPACK_PACKAGE_DESCRIPTION
"Encontro draws two fixed parametric surfaces, a tube that winds five times
around a ring and the saddle z = (x^2 - y^2)/15, as wire-frames in an
orthographic 3D view on an emulated 640x480 16-colour screen. It checks every
point of a data file written by the user's own surface-intersection program
against both surfaces, plots those that pass in the 3D view and in two
parameter-domain windows, can mark the cells of a quadtree subdivision, and
lets the user explore the domain windows with the mouse.

It runs in an SDL2 window or headless, writing the screen to a PNG file.
The package includes an example data set and encontro-sample-data, which
writes true intersection points and a subdivision file.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES ENCONTRO_DEBIAN_LAYOUT=TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the libraries the binaries link (dpkg-shlibdeps), and
# cairo, which the program loads when it writes a vector figure.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcairo2")
include(CPack)

# Tests of the install, the manual pages, the package and the sample-data
# tool's command line. cmake --install and cpack both write the build folder's
# install_manifest.txt, so those two never run at once.
if(ENCONTRO_TESTS)
  set(install_tests ${PROJECT_SOURCE_DIR}/tests/install)
  # The window module's place under the prefix, for the tests; empty without the window.
  set(installed_module "")
  if(ENCONTRO_WINDOW)
    set(installed_module ${ENCONTRO_MODULE_INSTALL_DIR}/${ENCONTRO_WINDOW_MODULE_NAME})
  endif()
  add_test(NAME Install.ManPages
           COMMAND bash ${install_tests}/man_pages_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                   ${PROJECT_VERSION} $<TARGET_FILE:encontro> $<TARGET_FILE:make_sample_data>)
  add_test(NAME Install.SampleDataTool
           COMMAND bash ${install_tests}/sample_data_tool_test.sh $<TARGET_FILE:make_sample_data>)
  add_test(NAME Install.Tree
           COMMAND bash ${install_tests}/install_tree_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                   ${PROJECT_VERSION})
  set_tests_properties(Install.Tree PROPERTIES RESOURCE_LOCK encontro_install_manifest TIMEOUT 300
                       ENVIRONMENT "ENCONTRO_INSTALLED_MODULE=${installed_module}")
  if(ENCONTRO_HARDENED)
    add_test(NAME Install.Hardening
             COMMAND bash ${install_tests}/hardening_test.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(Install.Hardening PROPERTIES RESOURCE_LOCK encontro_install_manifest TIMEOUT 300
                         SKIP_RETURN_CODE 77 ENVIRONMENT "ENCONTRO_INSTALLED_MODULE=${installed_module}")
  endif()
  # A sanitizer build links the sanitizers' runtimes: not a package to ship.
  if(NOT ENCONTRO_SANITIZE)
    set(required_packages libc6 libpng16-16 libcairo2)
    if(ENCONTRO_WINDOW)
      list(APPEND required_packages libsdl2-2.0-0)
    endif()
    add_test(NAME Install.DebianPackage
             COMMAND bash ${install_tests}/debian_package_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                     ${PROJECT_VERSION} ${required_packages})
    set_tests_properties(Install.DebianPackage PROPERTIES RESOURCE_LOCK encontro_install_manifest TIMEOUT 300
                         ENVIRONMENT "ENCONTRO_INSTALLED_MODULE=${installed_module}")
  endif()
endif()
