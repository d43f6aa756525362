# Every build signs Pelvane.exe (Authenticode, SHA-256). A release names its
# certificate here; the password of a PKCS #12 file or an encrypted key is
# read from the environment variable PELVANE_SIGN_PASSWORD when the build runs
# and is never stored. Without a certificate the build signs with a
# self-signed development certificate that it makes once in build/.
set(PELVANE_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate (PEM or DER), with PELVANE_SIGN_KEY")
set(PELVANE_SIGN_KEY "" CACHE FILEPATH "Private key of PELVANE_SIGN_CERT")
set(PELVANE_SIGN_PKCS12 "" CACHE FILEPATH "Code-signing certificate and key as one PKCS #12 file, instead of the two above")
set(PELVANE_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp service; empty: no time-stamp")
set(PELVANE_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing)

set(pelvane_sign_arguments --description Pelvane --url ${PELVANE_SITE})
foreach(setting IN ITEMS CERT KEY PKCS12)
    if(PELVANE_SIGN_${setting})
        string(TOLOWER ${setting} option)
        list(APPEND pelvane_sign_arguments --${option} ${PELVANE_SIGN_${setting}})
    endif()
endforeach()
if(PELVANE_SIGN_TIMESTAMP_URL)
    list(APPEND pelvane_sign_arguments --timestamp ${PELVANE_SIGN_TIMESTAMP_URL})
endif()

# tools/sign-exe runs osslsigncode from PATH; without it no build can sign.
find_program(PELVANE_OSSLSIGNCODE osslsigncode REQUIRED)
add_custom_command(TARGET Pelvane POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/tools/sign-exe $<TARGET_FILE:Pelvane> ${PELVANE_SIGNING_DIR} ${pelvane_sign_arguments}
    COMMENT "Signing Pelvane.exe"
    VERBATIM)
