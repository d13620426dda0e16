# Installation layout and Debian packages.
#
# `cmake --install build --prefix /usr` lays the suite out as it runs: the
# programs and libqvn_crypto.so side by side in /usr/lib/quorvane-control (a
# program finds the library and the help page in its own folder), the
# commands linked from /usr/bin, manual pages, icons and menu entries under
# /usr/share. CPack turns that install into three packages:
#   quorvane-control-common  the library, the help page, the icons
#   quorvane-control-host    qvn_host, QVN_HostConfig
#   quorvane-control-admin   qvn_admin, qvnctl
# Programs are referred to by target name; whatever the build holds is
# installed, so the file works before every program exists.
#
#   ./scripts/package.sh   builds the packages into build/packages/

set(QVN_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(QVN_PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)
set(QVN_PROGRAM_FOLDER lib/quorvane-control)
set(QVN_MANUAL_DATE "December 2026")
set(QVN_VERSION ${PROJECT_VERSION})

find_program(QVN_GO_MD2MAN go-md2man REQUIRED)
find_program(QVN_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(QVN_GZIP gzip REQUIRED)

# Programs of the suite: target, package, manual section, menu entry.
set(QVN_PACKAGED_PROGRAMS
    "qvn_host|host|8|"
    "QVN_HostConfig|host|8|quorvane-control-hostconfig"
    "qvn_admin|admin|1|quorvane-control-admin"
    "qvnctl|admin|1|")

set(QVN_ICON_NAMES quorvane-control-admin quorvane-control-host)
set(QVN_ICON_SIZES 16 22 24 32 48 64 128 256)

# Generated files that the install takes from the build tree.
set(QVN_PACKAGING_OUTPUTS)
# The programs that this build installs, for the package tests, and the
# packages that hold them.
set(QVN_PACKAGED_TARGETS)
set(QVN_PACKAGED_COMPONENTS common)

# A manual page: Markdown with the version filled in, turned into roff and
# compressed as Debian wants it.
function(qvn_add_manual_page name section component)
    set(markdown ${QVN_PACKAGING_BINARY_DIR}/man/${name}.${section}.md)
    set(roff ${QVN_PACKAGING_BINARY_DIR}/man/${name}.${section})
    configure_file(${QVN_PACKAGING_DIR}/man/${name}.${section}.md ${markdown} @ONLY)
    add_custom_command(
        OUTPUT ${roff} ${roff}.gz
        COMMAND ${QVN_GO_MD2MAN} -in ${markdown} -out ${roff}
        COMMAND ${QVN_GZIP} -9 -n -c ${roff} > ${roff}.gz
        DEPENDS ${markdown}
        COMMENT "Manual page ${name}(${section})")
    set(QVN_PACKAGING_OUTPUTS ${QVN_PACKAGING_OUTPUTS} ${roff}.gz PARENT_SCOPE)
    install(FILES ${roff}.gz DESTINATION share/man/man${section} COMPONENT ${component})
endfunction()

# A command in /usr/bin: a relative link to the program in the program folder.
function(qvn_install_command_link name component)
    set(link ${QVN_PACKAGING_BINARY_DIR}/bin/${name})
    file(MAKE_DIRECTORY ${QVN_PACKAGING_BINARY_DIR}/bin)
    file(CREATE_LINK ../${QVN_PROGRAM_FOLDER}/${name} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION bin COMPONENT ${component})
endfunction()

foreach(entry IN LISTS QVN_PACKAGED_PROGRAMS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 1 component)
    list(GET fields 2 section)
    list(GET fields 3 desktop_entry)
    if(NOT TARGET ${program})
        continue()
    endif()
    list(APPEND QVN_PACKAGED_TARGETS ${program})
    list(APPEND QVN_PACKAGED_COMPONENTS ${component})
    install(TARGETS ${program} RUNTIME DESTINATION ${QVN_PROGRAM_FOLDER} COMPONENT ${component})
    qvn_install_command_link(${program} ${component})
    qvn_add_manual_page(${program} ${section} ${component})
    if(desktop_entry)
        install(FILES ${QVN_PACKAGING_DIR}/desktop/${desktop_entry}.desktop
                DESTINATION share/applications COMPONENT ${component})
    endif()
endforeach()
list(REMOVE_DUPLICATES QVN_PACKAGED_COMPONENTS)

install(TARGETS qvn_crypto
        LIBRARY DESTINATION ${QVN_PROGRAM_FOLDER}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        COMPONENT common)

# The Admin Module's help page, wherever its sources keep it.
file(GLOB QVN_HELP_PAGE
     "${CMAKE_SOURCE_DIR}/admin/Quorvane Control.html"
     "${CMAKE_SOURCE_DIR}/admin/*/Quorvane Control.html"
     "${CMAKE_SOURCE_DIR}/hostconfig/*/Quorvane Control.html")
list(LENGTH QVN_HELP_PAGE QVN_HELP_PAGE_COUNT)
if(QVN_HELP_PAGE_COUNT GREATER 0)
    list(GET QVN_HELP_PAGE 0 QVN_HELP_PAGE)
    install(FILES ${QVN_HELP_PAGE} DESTINATION ${QVN_PROGRAM_FOLDER} COMPONENT common)
endif()

# Icons: each drawn once as SVG, rendered at the usual theme sizes.
foreach(icon IN LISTS QVN_ICON_NAMES)
    set(source ${QVN_PACKAGING_DIR}/icons/${icon}.svg)
    install(FILES ${source} DESTINATION share/icons/hicolor/scalable/apps COMPONENT common)
    foreach(size IN LISTS QVN_ICON_SIZES)
        set(folder ${QVN_PACKAGING_BINARY_DIR}/icons/${size}x${size}/apps)
        add_custom_command(
            OUTPUT ${folder}/${icon}.png
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${QVN_RSVG_CONVERT} -w ${size} -h ${size} -o ${folder}/${icon}.png ${source}
            DEPENDS ${source}
            COMMENT "Icon ${icon} at ${size}x${size}")
        list(APPEND QVN_PACKAGING_OUTPUTS ${folder}/${icon}.png)
        install(FILES ${folder}/${icon}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
                COMPONENT common)
    endforeach()
endforeach()

# Each package's copyright and changelog.
configure_file(${QVN_PACKAGING_DIR}/debian/changelog.in
               ${QVN_PACKAGING_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
    OUTPUT ${QVN_PACKAGING_BINARY_DIR}/debian/changelog.gz
    COMMAND ${QVN_GZIP} -9 -n -c ${QVN_PACKAGING_BINARY_DIR}/debian/changelog
            > ${QVN_PACKAGING_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${QVN_PACKAGING_BINARY_DIR}/debian/changelog)
list(APPEND QVN_PACKAGING_OUTPUTS ${QVN_PACKAGING_BINARY_DIR}/debian/changelog.gz)
foreach(component IN LISTS QVN_PACKAGED_COMPONENTS)
    install(FILES ${QVN_PACKAGING_DIR}/debian/copyright
                  ${QVN_PACKAGING_BINARY_DIR}/debian/changelog.gz
            DESTINATION share/doc/quorvane-control-${component} COMPONENT ${component})
endforeach()

add_custom_target(qvn_packaging_files ALL DEPENDS ${QVN_PACKAGING_OUTPUTS})

# Debian packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-control)
set(CPACK_PACKAGE_VENDOR "Quorvane Control developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane Control developers <packages@quorvane-control.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QVN_PACKAGED_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME quorvane-control-common)
string(JOIN "\n" CPACK_COMPONENT_COMMON_DESCRIPTION
    "remote administration suite - shared files"
    "Quorvane Control lets administrators watch and control the screens of many"
    "computers at once and switch them off, restart them or end their sessions."
    "This package holds what the Host and the Admin Module share: the crypto"
    "library, the help page and the icons.")

set(CPACK_DEBIAN_HOST_PACKAGE_NAME quorvane-control-host)
set(CPACK_COMPONENT_HOST_DEPENDS common)
set(CPACK_DEBIAN_HOST_PACKAGE_CONTROL_EXTRA
    ${QVN_PACKAGING_DIR}/debian/host/postinst
    ${QVN_PACKAGING_DIR}/debian/host/prerm
    ${QVN_PACKAGING_DIR}/debian/host/postrm)
string(JOIN "\n" CPACK_COMPONENT_HOST_DESCRIPTION
    "remote administration suite - Host for managed computers"
    "Quorvane Control lets administrators watch and control the screens of many"
    "computers at once and switch them off, restart them or end their sessions."
    "This package is installed on each managed computer: the Host qvn_host, which"
    "runs as a systemd service or at the user's logon, and its configuration tool"
    "QVN_HostConfig.")

set(CPACK_DEBIAN_ADMIN_PACKAGE_NAME quorvane-control-admin)
set(CPACK_COMPONENT_ADMIN_DEPENDS common)
set(CPACK_DEBIAN_ADMIN_PACKAGE_CONTROL_EXTRA ${QVN_PACKAGING_DIR}/debian/admin/postrm)
string(JOIN "\n" CPACK_COMPONENT_ADMIN_DESCRIPTION
    "remote administration suite - Admin Module for the administrator"
    "Quorvane Control lets administrators watch and control the screens of many"
    "computers at once and switch them off, restart them or end their sessions."
    "This package is installed on the administrator's computer: the Admin Module"
    "qvn_admin and the console qvnctl for scripts and cron jobs.")

include(CPack)

if(BUILD_TESTING AND NOT QVN_SANITIZE AND NOT QVN_FUZZ)
    include(${QVN_PACKAGING_DIR}/tests/PackagingTests.cmake)
endif()
