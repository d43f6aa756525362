# Host build: the logic against the simulated Windows, with its unit tests.
add_library(pelvane_sim STATIC platform/sim/SimOs.cpp)
target_link_libraries(pelvane_sim PUBLIC pelvane_core)

find_package(GTest REQUIRED)

add_executable(conformance_host
    tests/conformance/ConformanceTest.cpp
    tests/conformance/SimWorld.cpp
)
target_link_libraries(conformance_host PRIVATE pelvane_sim GTest::gtest_main)
add_test(NAME conformance.sim COMMAND conformance_host)
set_tests_properties(conformance.sim PROPERTIES LABELS "host")

# Unit tests of the program's logic against the simulated Windows. They read
# the generated layout and icon files, the very bytes Pelvane.exe carries.
add_executable(pelvane_host_tests
    tests/host/Fixture.cpp
    tests/host/ApplicationTest.cpp
    tests/host/ApplyTest.cpp
    tests/host/LogoffTest.cpp
    tests/host/LayoutTest.cpp
    tests/host/LanguageTest.cpp
    tests/host/SkinTest.cpp
    tests/host/SkinLookTest.cpp
)
target_link_libraries(pelvane_host_tests PRIVATE pelvane_sim GTest::gtest_main)
target_compile_definitions(pelvane_host_tests PRIVATE PELVANE_GENERATED_DIR="${PELVANE_GENERATED}"
    PELVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_test(NAME host.unit COMMAND pelvane_host_tests)
set_tests_properties(host.unit PROPERTIES LABELS "host")

find_program(PELVANE_DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME host.icons COMMAND ${PELVANE_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/icons/test_overlay_icons.py
         ${PELVANE_GENERATED}/res)
set_tests_properties(host.icons PROPERTIES LABELS "host")

# The address check refuses what cmd would read as more than one plain word:
# host.address.<verdict>.<what the address holds>, then the address.
set(PELVANE_ADDRESS_CASES
    accepts.https-with-path "https://www.vantrel.de/pelvane-donate"
    accepts.http-site "http://example.org"
    refuses.ampersand "https://x.de/a&calc"
    refuses.pipe "https://x.de/a|b"
    refuses.less-than "https://x.de/<a"
    refuses.greater-than "https://x.de/a>b"
    refuses.caret "https://x.de/a^b"
    refuses.percent "https://x.de/%TEMP%"
    refuses.quote "https://x.de/\"a"
    refuses.blank "https://x.de/a b"
    refuses.ftp "ftp://x.de/a"
    refuses.empty "")
list(LENGTH PELVANE_ADDRESS_CASES count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET PELVANE_ADDRESS_CASES ${index} case)
    list(GET PELVANE_ADDRESS_CASES ${next} address)
    set(name "host.address.${case}")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DADDRESS=${address}" -P ${CMAKE_SOURCE_DIR}/cmake/CheckAddress.cmake)
    set_tests_properties(${name} PROPERTIES LABELS "host")
    if(case MATCHES "^refuses")
        set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
    endif()
endforeach()

# The addresses of a build that is given none, whatever this build was given.
add_test(NAME host.default-addresses COMMAND ${CMAKE_COMMAND} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/default-addresses
         -P ${CMAKE_SOURCE_DIR}/tests/host/DefaultAddresses.cmake)
set_tests_properties(host.default-addresses PROPERTIES LABELS "host")

# The readers on damaged input, and their fuzz targets.
target_sources(pelvane_host_tests PRIVATE tests/host/ReaderTest.cpp)
include(cmake/Fuzz.cmake)
