# Build settings of the program. The publisher's site is the one source of
# both web addresses.
set(PELVANE_SITE "https://www.vantrel.de" CACHE STRING "The publisher's web site, without a trailing slash")
set(PELVANE_HOME_PAGE "${PELVANE_SITE}" CACHE STRING "Opened by the logo")
set(PELVANE_DONATION_PAGE "${PELVANE_SITE}/pelvane-donate" CACHE STRING "Opened after \"No\" and by the link")

include(${CMAKE_CURRENT_LIST_DIR}/CheckAddress.cmake)
pelvane_check_address(PELVANE_HOME_PAGE "${PELVANE_HOME_PAGE}")
pelvane_check_address(PELVANE_DONATION_PAGE "${PELVANE_DONATION_PAGE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Settings.h.in ${CMAKE_BINARY_DIR}/generated/Settings.h @ONLY)
