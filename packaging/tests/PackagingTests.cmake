# Tests of the installation and the packages: build them with CPack, check
# them with lintian and against the expected file list, render every manual
# page, compare each program's --help with its manual page, and install, run
# and remove the packages in a throw-away Debian 12 root.
set(QVN_PACKAGING_TESTS_DIR ${QVN_PACKAGING_DIR}/tests)
set(QVN_TEST_PACKAGES_DIR ${CMAKE_BINARY_DIR}/test-packages)
# The chroot is cached between runs; QVN_CHROOT_CACHE may keep it elsewhere.
if(DEFINED ENV{QVN_CHROOT_CACHE})
    set(QVN_CHROOT_CACHE $ENV{QVN_CHROOT_CACHE})
else()
    set(QVN_CHROOT_CACHE ${CMAKE_BINARY_DIR}/debian12-chroot)
endif()
if(QVN_HELP_PAGE)
    set(QVN_HELP_PAGE_PACKAGED help)
endif()

add_test(NAME packages_build
         COMMAND ${QVN_PACKAGING_TESTS_DIR}/build_packages.sh ${CMAKE_BINARY_DIR}
                 ${QVN_TEST_PACKAGES_DIR})
set_tests_properties(packages_build PROPERTIES FIXTURES_SETUP qvn_packages TIMEOUT 600)

add_test(NAME packages_lintian
         COMMAND ${QVN_PACKAGING_TESTS_DIR}/lintian_check.sh ${QVN_TEST_PACKAGES_DIR})
set_tests_properties(packages_lintian PROPERTIES FIXTURES_REQUIRED qvn_packages TIMEOUT 600)

add_test(NAME packages_contents
         COMMAND python3 ${QVN_PACKAGING_TESTS_DIR}/check_contents.py
                 --packages ${QVN_TEST_PACKAGES_DIR}
                 --expected ${QVN_PACKAGING_TESTS_DIR}/expected_contents.txt
                 --version ${PROJECT_VERSION}
                 --present common ${QVN_PACKAGED_COMPONENTS} ${QVN_PACKAGED_TARGETS}
                           ${QVN_HELP_PAGE_PACKAGED})
set_tests_properties(packages_contents PROPERTIES FIXTURES_REQUIRED qvn_packages TIMEOUT 120)

set(manual_pages)
foreach(entry IN LISTS QVN_PACKAGED_PROGRAMS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 2 section)
    if(NOT TARGET ${program})
        continue()
    endif()
    list(APPEND manual_pages ${QVN_PACKAGING_BINARY_DIR}/man/${program}.${section})
    add_test(NAME help_matches_manual_${program}
             COMMAND python3 ${QVN_PACKAGING_TESTS_DIR}/help_matches_manual.py
                     $<TARGET_FILE:${program}>
                     ${QVN_PACKAGING_BINARY_DIR}/man/${program}.${section}.md ${PROJECT_VERSION})
    set_tests_properties(help_matches_manual_${program} PROPERTIES
                         TIMEOUT 60 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endforeach()

add_test(NAME manual_pages_render
         COMMAND ${QVN_PACKAGING_TESTS_DIR}/render_manual_pages.sh ${manual_pages})
set_tests_properties(manual_pages_render PROPERTIES TIMEOUT 120)

file(GLOB QVN_DESKTOP_ENTRIES ${QVN_PACKAGING_DIR}/desktop/*.desktop)
add_test(NAME desktop_entries_valid COMMAND desktop-file-validate ${QVN_DESKTOP_ENTRIES})
set_tests_properties(desktop_entries_valid PROPERTIES TIMEOUT 60)

add_test(NAME packages_chroot_install
         COMMAND ${QVN_PACKAGING_TESTS_DIR}/chroot_install_test.sh ${QVN_TEST_PACKAGES_DIR}
                 ${QVN_CHROOT_CACHE})
set_tests_properties(packages_chroot_install PROPERTIES
                     FIXTURES_REQUIRED qvn_packages TIMEOUT 1200 SKIP_RETURN_CODE 77)
