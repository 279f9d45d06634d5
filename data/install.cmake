# Installing the program (make install, make uninstall) and its Debian
# package (make package). Installed, the command is pca-demo; everything it
# comes with goes where desktops and the help look-up expect it, under the
# one program directory name pca-demo. The program computes its files'
# places from its own, so the prefix is chosen at install time.
include(GNUInstallDirs)

set(PCA_DEMO_ID org.pcademo.PcaDemo)
set(PCA_DEMO_DATA ${PROJECT_SOURCE_DIR}/data)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One component, so that a test can install it with a manifest of its own
# beside the one of make install.
set(PCA_DEMO_COMPONENT pca-demo)

# The manual page and the change log are installed compressed, reproducibly.
set(pca_demo_gz)
foreach(file pca-demo.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
    COMMAND gzip -9nc ${PCA_DEMO_DATA}/${file} > ${CMAKE_BINARY_DIR}/data/${file}.gz
    DEPENDS ${PCA_DEMO_DATA}/${file} VERBATIM)
  list(APPEND pca_demo_gz ${CMAKE_BINARY_DIR}/data/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${pca_demo_gz})

install(PROGRAMS $<TARGET_FILE:pca_demo> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME pca-demo
        COMPONENT ${PCA_DEMO_COMPONENT})
# A renamed program is not a target's install, which --strip (and the
# package) would strip by itself; strip it here the way Debian's tools do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pca-demo\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT ${PCA_DEMO_COMPONENT})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pca-demo/help
        COMPONENT ${PCA_DEMO_COMPONENT})
install(FILES ${PCA_DEMO_DATA}/${PCA_DEMO_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT ${PCA_DEMO_COMPONENT})
install(FILES ${PCA_DEMO_DATA}/${PCA_DEMO_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT ${PCA_DEMO_COMPONENT})
install(FILES ${PCA_DEMO_DATA}/icons/pca-demo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT ${PCA_DEMO_COMPONENT})
foreach(size 48 256)
  install(FILES ${PCA_DEMO_DATA}/icons/pca-demo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pca-demo.png
          COMPONENT ${PCA_DEMO_COMPONENT})
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/data/pca-demo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT ${PCA_DEMO_COMPONENT})
install(FILES ${PCA_DEMO_DATA}/copyright ${CMAKE_BINARY_DIR}/data/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pca-demo COMPONENT ${PCA_DEMO_COMPONENT})

# The Debian package: make package, in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pca-demo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Principal Component Analysis authors <maintainers@users.noreply.c-seed-bd01598b.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fit the least-squares line to points in the plane, interactively")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries come from dpkg-shlibdeps; Qt's platform plugins are loaded
# at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own translations (the buttons of its dialogs in German) are read at
# run time where they are installed; without them those stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the summary above; CPack indents these lines and marks the
# empty one as Debian's control files want it.
set(CPACK_PACKAGE_DESCRIPTION "Put points on a canvas and watch the line that fits them best: the line
through their centroid along the principal axis of their covariance, the
direction in which the points spread the most.

Points are clicked in, moved and deleted, generated at random, opened or
added from point files (delimited text: commas, semicolons with decimal
commas, tabs or blanks, with an optional header), pasted, dropped on a
window and saved again; every change can be undone. A panel gives the fit
in numbers: centroid, angle and its standard error, the line's equation,
the spreads, quality and residual RMS. The residuals, the ordinary
regression line, the spread ellipses and the axes can be drawn under the
points. The view zooms, pans and steps through its history, several
windows show the same points, and the picture is exported as PNG, SVG or
PDF, printed or copied.

On the command line, pca-demo --fit FILE prints the fit of a file or of the
standard input, as text or as JSON, without a display.")
include(CPack)
