# Build settings of the program. The publisher's site is the one source of
# both web addresses.
set(PELVANE_SITE "https://www.vantrel.de" CACHE STRING "The publisher's web site, without a trailing slash")
set(PELVANE_HOME_PAGE "${PELVANE_SITE}" CACHE STRING "Opened by the logo")
set(PELVANE_DONATION_PAGE "${PELVANE_SITE}/pelvane-donate" CACHE STRING "Opened after \"No\" and by the link")

# The donation address goes unquoted into the command line that the one-shot
# logon entry runs ("cmd /c start ADDRESS"): refuse anything cmd would read as
# more than one plain word.
function(pelvane_check_address name value)
    if(NOT value MATCHES "^https?://[A-Za-z0-9.-]+(/[A-Za-z0-9._~/-]*)?$")
        message(FATAL_ERROR "${name} \"${value}\" must be a plain http(s) address without blanks or any of & | < > ^ % \" ( ) ! ? = , ;")
    endif()
endfunction()
pelvane_check_address(PELVANE_HOME_PAGE "${PELVANE_HOME_PAGE}")
pelvane_check_address(PELVANE_DONATION_PAGE "${PELVANE_DONATION_PAGE}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Settings.h.in ${CMAKE_BINARY_DIR}/generated/Settings.h @ONLY)
