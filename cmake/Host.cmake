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
