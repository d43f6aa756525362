# Pelvane.exe as it ships: its icon, the same bytes from every build, signed,
# and the tests of the built file.

# The application icon goes into the resource script (res/Pelvane.rc.in).
set_property(SOURCE ${PELVANE_GENERATED}/Pelvane.rc APPEND PROPERTY OBJECT_DEPENDS ${PELVANE_GENERATED}/res/MainIcon.ico)

# The same source gives the same bytes: no build paths in the code, no link
# time stamp, and no debug sections in the shipped file.
target_compile_options(pelvane_core PUBLIC -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
target_link_options(Pelvane PRIVATE -s -Wl,--no-insert-timestamp)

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

# The built file through an independent reader, its signature, and a second build.
add_test(NAME exe.table COMMAND ${PELVANE_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/exe/test_resources.py
         $<TARGET_FILE:Pelvane> ${PELVANE_GENERATED} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION} ${PELVANE_PRODUCT_VERSION})
add_test(NAME exe.signing COMMAND ${PELVANE_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/exe/test_signing.py
         $<TARGET_FILE:Pelvane> ${CMAKE_BINARY_DIR}/Pelvane.unsigned.exe ${CMAKE_SOURCE_DIR}/tools/sign-exe)
add_test(NAME exe.reproducible COMMAND ${CMAKE_SOURCE_DIR}/tests/exe/reproducible
         ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/reproducible
         -DPELVANE_SITE=${PELVANE_SITE} -DPELVANE_HOME_PAGE=${PELVANE_HOME_PAGE}
         -DPELVANE_DONATION_PAGE=${PELVANE_DONATION_PAGE} -DPELVANE_PRODUCT_VERSION=${PELVANE_PRODUCT_VERSION})
set_tests_properties(exe.table exe.signing exe.reproducible PROPERTIES LABELS "exe")
set_tests_properties(exe.signing PROPERTIES TIMEOUT 180)
set_tests_properties(exe.reproducible PROPERTIES TIMEOUT 600)

# The icon on the window and as the file's icon, under Wine.
target_sources(e2e_win32 PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e/IconTest.cpp)
