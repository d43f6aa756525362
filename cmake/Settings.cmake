# Build settings of the program. The publisher's site is the one source of
# both web addresses.
set(PELVANE_SITE "https://www.vantrel.de" CACHE STRING "The publisher's web site, without a trailing slash")
set(PELVANE_HOME_PAGE "${PELVANE_SITE}" CACHE STRING "Opened by the logo")
set(PELVANE_DONATION_PAGE "${PELVANE_SITE}/pelvane-donate" CACHE STRING "Opened after \"No\" and by the link")
