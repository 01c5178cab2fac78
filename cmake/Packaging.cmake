# Installs the program as a desktop program and makes a Debian package of it with CPack:
#     cmake --build build --target package     (or: cd build && cpack)
# The package holds /usr/bin/receipts, the shipped defaults under /usr/share/receipts (Config.ini,
# the templates, both schema files), the menu entry, the icon in the hicolor theme and the
# AppStream metainfo. On its first start the program makes the user's own data folder from
# /usr/share/receipts, found beside the executable as ../share/receipts.
include(GNUInstallDirs)

set(RECEIPTS_APP_ID cn.chengchuan.receipts)
set(RECEIPTS_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/receipts)
# The screenshots of the AppStream metainfo are the program's own, shipped in the package
# (/usr/share/doc/receipts/screenshots). AppStream names them by web address only: a packager who
# publishes that folder sets its address here, and the metainfo lists them; without one it lists none
# rather than addresses that lead nowhere.
set(RECEIPTS_SCREENSHOT_WEB_FOLDER "" CACHE STRING
    "Web address where the shipped screenshots (/usr/share/doc/receipts/screenshots) are published")
set(RECEIPTS_SCREENSHOTS main-window.png keyboard-2-ten-lines.png stats-receipt-bar.png print-designer.png)
set(RECEIPTS_SCREENSHOT_CAPTIONS "登录后的主窗口" "只用键盘填写的一张收据" "收据统计的条型图表" "收据模板设计")
set(RECEIPTS_METAINFO_SCREENSHOTS "")
if(RECEIPTS_SCREENSHOT_WEB_FOLDER)
    string(APPEND RECEIPTS_METAINFO_SCREENSHOTS "  <screenshots>\n")
    foreach(shot caption IN ZIP_LISTS RECEIPTS_SCREENSHOTS RECEIPTS_SCREENSHOT_CAPTIONS)
        if(shot STREQUAL "main-window.png")
            string(APPEND RECEIPTS_METAINFO_SCREENSHOTS "    <screenshot type=\"default\">\n")
        else()
            string(APPEND RECEIPTS_METAINFO_SCREENSHOTS "    <screenshot>\n")
        endif()
        string(APPEND RECEIPTS_METAINFO_SCREENSHOTS "      <caption>${caption}</caption>\n"
               "      <image>${RECEIPTS_SCREENSHOT_WEB_FOLDER}/${shot}</image>\n    </screenshot>\n")
    endforeach()
    string(APPEND RECEIPTS_METAINFO_SCREENSHOTS "  </screenshots>\n")
endif()
list(TRANSFORM RECEIPTS_SCREENSHOTS PREPEND docs/screenshots/ OUTPUT_VARIABLE shipped_screenshots)
install(FILES ${shipped_screenshots} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/receipts/screenshots)

install(TARGETS receipts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES Data/Config.ini Data/schema.sql Data/rows.sql Data/schema-postgresql.sql
        DESTINATION ${RECEIPTS_SHARE_DIR})
install(DIRECTORY Data/Template/ DESTINATION ${RECEIPTS_SHARE_DIR}/Template FILES_MATCHING PATTERN "*.fr3")

install(FILES packaging/${RECEIPTS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/${RECEIPTS_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${RECEIPTS_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${RECEIPTS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/icons/${RECEIPTS_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
    install(FILES packaging/icons/${size}x${size}/${RECEIPTS_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants the change log compressed without a time stamp, so the package is reproducible.
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress packaging/changelog")
endif()
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/receipts)
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/receipts.1
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/receipts.1.gz RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress packaging/receipts.1")
endif()
install(FILES ${PROJECT_BINARY_DIR}/packaging/receipts.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME receipts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "澄川软件 <receipts@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack indents the lines after the first itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "write, store and print Chinese payment receipts
An office writes receipts (paying unit, up to forty product lines, the total
in figures and in Chinese capitals), keeps them in a local database or on a
shared PostgreSQL server and prints them through receipt templates or to PDF.
Master data, two levels of user rights, receipt and sales statistics with
charts and exports, and database backups come with it.")
# The libraries come from the executable's own links; the database drivers are plugins and
# the templates print in WenQuanYi Micro Hei.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n, postgresql-client")
# pdfsig checks a signed receipt PDF without the program (OpenSSL, which signs, is a linked library).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "poppler-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
