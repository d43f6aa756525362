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

# The address check refuses what cmd would read as more than one plain word.
set(PELVANE_GOOD_ADDRESSES "https://www.vantrel.de/pelvane-donate" "http://example.org")
set(PELVANE_BAD_ADDRESSES "https://x.de/a&calc" "https://x.de/a|b" "https://x.de/<a" "https://x.de/a>b" "https://x.de/a^b"
    "https://x.de/%TEMP%" "https://x.de/\"a" "https://x.de/a b" "ftp://x.de/a" "")
set(index 0)
foreach(verdict good bad)
    string(TOUPPER "${verdict}" list)
    foreach(address IN LISTS PELVANE_${list}_ADDRESSES)
        math(EXPR index "${index} + 1")
        set(name "host.address.${index}.${verdict}")
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DADDRESS=${address}" -P ${CMAKE_SOURCE_DIR}/cmake/CheckAddress.cmake)
        set_tests_properties(${name} PROPERTIES LABELS "host")
        if(verdict STREQUAL "bad")
            set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
        endif()
    endforeach()
endforeach()

# The readers on damaged input, and their fuzz targets.
target_sources(pelvane_host_tests PRIVATE tests/host/ReaderTest.cpp)
include(cmake/Fuzz.cmake)
