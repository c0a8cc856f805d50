# Installs like a desktop application (program, desktop entry, AppStream
# metainfo, hicolor icons, manual page, copyright and changelog) and packs the
# installed tree as a .deb that lintian passes.
include(GNUInstallDirs)
set(MARZELIS_HICOLOR ${CMAKE_BINARY_DIR}/hicolor)
set(MARZELIS_ICON_SIZES 32 48 64 128 256 512)
set(MARZELIS_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(MARZELIS_MAINTAINER "The Marzelis developers <developers@marzelis.github.io>")
set(MARZELIS_DOC_DIR ${CMAKE_BINARY_DIR}/doc)

set(hicolor_icons)
foreach(size IN LISTS MARZELIS_ICON_SIZES)
  set(icon ${MARZELIS_HICOLOR}/${size}x${size}/${MARZELIS_APP_ID}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MARZELIS_HICOLOR}/${size}x${size}
    COMMAND ${MARZELIS_RSVG} -w ${size} -h ${size} -o ${icon} ${MARZELIS_ICON_SVG}
    DEPENDS ${MARZELIS_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} application icon"
    VERBATIM)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND hicolor_icons ${icon})
endforeach()
add_custom_target(marzelis_hicolor_icons ALL DEPENDS ${hicolor_icons})

# The manual page carries the release; the copyright file lists the libraries
# bundled into the page, from the page build's licence notices; the changelog
# has one entry per release of the metainfo, named changelog.gz as a native
# package's (its version has no Debian revision). The manual page and the changelog
# are gzipped the way Debian wants (best compression, no name or time stamp).
find_program(MARZELIS_NODE node REQUIRED)
find_program(MARZELIS_GZIP gzip REQUIRED)
configure_file(${MARZELIS_PACKAGING}/marzelis.1.in ${MARZELIS_DOC_DIR}/marzelis.1 @ONLY)
add_custom_command(
  OUTPUT ${MARZELIS_DOC_DIR}/marzelis.1.gz
  COMMAND ${MARZELIS_GZIP} -9nkf ${MARZELIS_DOC_DIR}/marzelis.1
  DEPENDS ${MARZELIS_DOC_DIR}/marzelis.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_command(
  OUTPUT ${MARZELIS_DOC_DIR}/copyright
  COMMAND ${MARZELIS_NODE} ${MARZELIS_PACKAGING}/write-copyright.mjs ${MARZELIS_PAGE_DIR} ${MARZELIS_DOC_DIR}/copyright
  DEPENDS ${MARZELIS_PAGE_STAMP} ${MARZELIS_PACKAGING}/write-copyright.mjs
  COMMENT "Writing the copyright file"
  VERBATIM)
add_custom_command(
  OUTPUT ${MARZELIS_DOC_DIR}/changelog.gz
  COMMAND ${MARZELIS_PACKAGING}/write-changelog ${MARZELIS_DOC_DIR}/changelog.gz marzelis
          ${MARZELIS_MAINTAINER} ${MARZELIS_RELEASES}
  DEPENDS ${MARZELIS_PACKAGING}/write-changelog ${MARZELIS_METAINFO}
  COMMENT "Writing the Debian changelog"
  VERBATIM)
add_custom_target(marzelis_package_docs ALL DEPENDS
  ${MARZELIS_DOC_DIR}/marzelis.1.gz ${MARZELIS_DOC_DIR}/copyright ${MARZELIS_DOC_DIR}/changelog.gz)

install(TARGETS marzelis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${MARZELIS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MARZELIS_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MARZELIS_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MARZELIS_APP_ID}.svg)
install(FILES ${MARZELIS_DOC_DIR}/marzelis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${MARZELIS_DOC_DIR}/copyright ${MARZELIS_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marzelis)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marzelis)
set(CPACK_PACKAGE_VENDOR "The Marzelis developers")
set(CPACK_PACKAGE_CONTACT ${MARZELIS_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MARZELIS_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL https://marzelis.github.io/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Modbus register converter")
# Debian wants the long description in lines of less than 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Marzelis shows what a run of raw Modbus registers means. Type up to 16"
  "register values, from 0 to 65535, press one button, and read each register"
  "in hexadecimal and as an unsigned and a signed 16-bit integer. Aligned pairs"
  "and quadruples are also read, big-endian, as the 32-bit and 64-bit integers"
  "and the single and double precision numbers they encode."
  ""
  "Converte memórias ModBus para formatos.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-roboto)
# The times in the package are SOURCE_DATE_EPOCH, which cpack reads from its
# environment: cpack-project.cmake sets it there whoever runs cpack.
set(CPACK_PROJECT_CONFIG_FILE ${MARZELIS_PACKAGING}/cpack-project.cmake)
set(CPACK_MARZELIS_SOURCE_DATE_EPOCH ${MARZELIS_PACKAGING}/source-date-epoch)
include(CPack)
