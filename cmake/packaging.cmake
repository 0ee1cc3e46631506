# Installing and packaging the program on Linux: the executable, its desktop
# entry, its icons in the hicolor theme and its AppStream metadata, packed
# into a Debian package by CPack. The portable release is made by
# scripts/release.sh from the same build.

include(GNUInstallDirs)

set(quillmar_app_id "app.quillmar.desktop")
set(quillmar_linux "${PROJECT_SOURCE_DIR}/packaging/linux")

install(TARGETS quillmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${quillmar_linux}/${quillmar_app_id}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${quillmar_linux}/${quillmar_app_id}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES "${PROJECT_SOURCE_DIR}/config/icons/${file}"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${quillmar_app_id}.png)
endforeach()
# Debian wants the changelog compressed, without a time stamp in the gzip header.
set(quillmar_changelog_gz "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${quillmar_linux}/changelog")
execute_process(COMMAND gzip -9nc "${quillmar_linux}/changelog"
                OUTPUT_FILE "${quillmar_changelog_gz}" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${quillmar_linux}/copyright" "${quillmar_changelog_gz}"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillmar")
set(CPACK_PACKAGE_VENDOR "The quillmar team")
set(CPACK_PACKAGE_CONTACT "The quillmar team <team@quillmar.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manga storyboard studio, from the story to print-ready pages")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop studio in which one person takes a manga storyboard from the\n"
    "source story to print-ready pages: panel layout, a page checker, lettering,\n"
    "panel art drawn by an outside AI agent, press sheets printed to PDF, and a\n"
    "log of every decision.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quillmar.app/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The linked libraries come from dpkg-shlibdeps; TLS for updates is a GIO
# module that is loaded, not linked, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "glib-networking, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
