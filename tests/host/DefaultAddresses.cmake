# The web addresses a build carries when it is given none, read from the
# build's own settings file and compared with the publisher's real ones.
# cmake -DSCRATCH=<folder> -P DefaultAddresses.cmake
set(CMAKE_BINARY_DIR "${SCRATCH}")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Settings.cmake)
foreach(pair "PELVANE_HOME_PAGE=https://www.vantrel.de" "PELVANE_DONATION_PAGE=https://www.vantrel.de/pelvane-donate")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 expected)
    if(NOT "${${name}}" STREQUAL "${expected}")
        message(FATAL_ERROR "${name} is \"${${name}}\" by default, not \"${expected}\"")
    endif()
endforeach()
