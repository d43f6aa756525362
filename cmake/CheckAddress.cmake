# The web addresses are build settings. The donation address goes unquoted
# into the command line that the one-shot logon entry runs
# ("cmd /c start ADDRESS"), so anything cmd would read as more than one plain
# word is refused: blanks and & | < > ^ % " ( ) ! and the like.
function(pelvane_check_address name value)
    if(NOT value MATCHES "^https?://[A-Za-z0-9.-]+(/[A-Za-z0-9._~/-]*)?$")
        message(FATAL_ERROR "${name} \"${value}\" must be a plain http(s) address without blanks or any of & | < > ^ % \" ( ) ! ? = , ;")
    endif()
endfunction()

# As a script: cmake -DADDRESS=... -P CheckAddress.cmake
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ADDRESS)
    pelvane_check_address(ADDRESS "${ADDRESS}")
endif()
