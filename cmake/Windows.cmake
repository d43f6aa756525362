# Windows build: Pelvane.exe and the test programs that run under Wine.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
add_link_options(-static -static-libgcc -static-libstdc++)
# Size over speed: the program's time goes to the system, not to its own code.
string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

add_library(pelvane_win32 STATIC platform/win32/Win32Os.cpp platform/win32/GdiplusLibrary.cpp
            platform/win32/SystemLibrary.cpp)
target_link_libraries(pelvane_win32 PUBLIC pelvane_core advapi32 shell32 ole32 user32 comctl32 uuid)

configure_file(${CMAKE_SOURCE_DIR}/res/Pelvane.rc.in ${PELVANE_GENERATED}/Pelvane.rc @ONLY)
add_executable(Pelvane WIN32
    app/win32/Main.cpp
    app/win32/Terminate.cpp
    app/win32/LibraryErrors.cpp
    ui/win32/FormView.cpp
    ui/win32/Gdiplus.cpp
    ui/win32/SkinPainting.cpp
    ui/win32/SkinnedFrame.cpp
    ${PELVANE_GENERATED}/Pelvane.rc
)
set_source_files_properties(${PELVANE_GENERATED}/Pelvane.rc PROPERTIES
    OBJECT_DEPENDS "${PELVANE_GENERATED}/res/SmallArrow.ico;${PELVANE_GENERATED}/res/NoArrow.ico;${PELVANE_GENERATED}/frmPelvane.dfm;${PELVANE_GENERATED}/version.bin;${PELVANE_GENERATED}/res/vantrelWhite.skn;${CMAKE_SOURCE_DIR}/res/Pelvane.manifest")
target_link_libraries(Pelvane PRIVATE pelvane_win32 shlwapi gdi32 uuid)
target_link_options(Pelvane PRIVATE -municode -Wl,--gc-sections)
# One section per function and datum, so the link drops what nothing calls.
target_compile_options(pelvane_core PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(pelvane_win32 PRIVATE -ffunction-sections -fdata-sections)
target_compile_options(Pelvane PRIVATE -ffunction-sections -fdata-sections)
# Pelvane's own code runs on its one UI thread, and the test programs' threads
# call only the system: its function-local statics need no lock.
target_compile_options(pelvane_core PRIVATE -fno-threadsafe-statics)
target_compile_options(pelvane_win32 PRIVATE -fno-threadsafe-statics)
target_compile_options(Pelvane PRIVATE -fno-threadsafe-statics)

# GoogleTest, built from Debian's sources with this toolchain.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest 1.12 wants std::mutex, which the win32 thread model's library lacks.
target_include_directories(gtest BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/tests/support/gtest-win32)
target_sources(gtest PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gtest-win32/Notification.cpp)

add_executable(conformance_win32
    tests/conformance/ConformanceTest.cpp
    tests/conformance/Win32World.cpp
    tests/conformance/MessageWindowTest.cpp
    tests/conformance/DllSearchTest.cpp
    tests/conformance/TaskDialogTest.cpp
    tests/support/Win32Files.cpp
    tests/support/Thread.cpp
    tests/conformance/conformance.rc
)
target_link_libraries(conformance_win32 PRIVATE pelvane_win32 gtest_main)
add_dependencies(conformance_win32 planted)
target_include_directories(conformance_win32 PRIVATE ${CMAKE_SOURCE_DIR})

set(PELVANE_WINE_RUNNER ${CMAKE_SOURCE_DIR}/tools/wine-run CACHE FILEPATH "Runs a Windows program in the project's Wine prefix")
add_test(NAME conformance.win32 COMMAND ${PELVANE_WINE_RUNNER} $<TARGET_FILE:conformance_win32>)
set_tests_properties(conformance.win32 PROPERTIES LABELS "wine")

# The end-to-end tests: a driver inside the same Wine prefix runs Pelvane.exe.
add_executable(e2e_win32
    tests/e2e/Harness.cpp
    tests/e2e/E2E.cpp
    tests/support/Thread.cpp
    tests/support/Win32Files.cpp
    tests/e2e/LifecycleTest.cpp
    tests/e2e/ApplyTest.cpp
    tests/e2e/LayoutTest.cpp
    tests/e2e/LogoffTest.cpp
    tests/e2e/LanguageTest.cpp
    tests/e2e/SkinDataTest.cpp
    tests/e2e/DllLoadTest.cpp
    tests/e2e/SkinTest.cpp
)
target_link_libraries(e2e_win32 PRIVATE gtest_main shell32 advapi32 user32 gdi32 ole32 windowscodecs)
target_include_directories(e2e_win32 PRIVATE ${CMAKE_SOURCE_DIR})
add_library(fontprobe SHARED tests/e2e/FontProbe.cpp)
set_target_properties(fontprobe PROPERTIES PREFIX "" OUTPUT_NAME fontprobe)
target_link_libraries(fontprobe PRIVATE user32 gdi32)
target_link_options(fontprobe PRIVATE -Wl,--kill-at)
target_compile_options(e2e_win32 PRIVATE -Wall -Wextra)
target_compile_options(fontprobe PRIVATE -Wall -Wextra)
# Planted beside a copy of Pelvane.exe under a system DLL's name.
add_library(planted SHARED tests/e2e/PlantedDll.cpp)
set_target_properties(planted PROPERTIES PREFIX "" OUTPUT_NAME planted)
target_link_options(planted PRIVATE -Wl,--kill-at)
add_dependencies(e2e_win32 Pelvane fontprobe planted)
set(PELVANE_E2E_ENVIRONMENT "PELVANE_HOME_PAGE=${PELVANE_HOME_PAGE};PELVANE_DONATION_PAGE=${PELVANE_DONATION_PAGE}")
add_test(NAME e2e.win32 COMMAND ${PELVANE_WINE_RUNNER} $<TARGET_FILE:e2e_win32> --gtest_filter=-German*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.win32 PROPERTIES LABELS "wine" RUN_SERIAL TRUE TIMEOUT 900
    ENVIRONMENT "${PELVANE_E2E_ENVIRONMENT};LC_ALL=C.UTF-8;LANG=C.UTF-8")
# Wine derives the user's locale name from the Unix locale of each process.
add_test(NAME e2e.german COMMAND ${PELVANE_WINE_RUNNER} $<TARGET_FILE:e2e_win32> --gtest_filter=German*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.german PROPERTIES LABELS "wine" RUN_SERIAL TRUE TIMEOUT 300
    ENVIRONMENT "${PELVANE_E2E_ENVIRONMENT};LC_ALL=de_DE.UTF-8;LANG=de_DE.UTF-8")
# "Yes" ends every process of the prefix: its own run, after all the others.
add_test(NAME e2e.logoff-yes COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/logoff-yes $<TARGET_FILE:e2e_win32> ${PELVANE_DONATION_PAGE}
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.logoff-yes PROPERTIES LABELS "wine" RUN_SERIAL TRUE DEPENDS "e2e.win32;e2e.german" TIMEOUT 300
    ENVIRONMENT "${PELVANE_E2E_ENVIRONMENT}")
# The pictures of one run only: build/screenshots/e2e, where the driver saves them, is emptied first.
get_filename_component(pelvane_screenshots ${CMAKE_BINARY_DIR}/../screenshots/e2e ABSOLUTE)
add_test(NAME e2e.screenshots COMMAND ${CMAKE_COMMAND} -E rm -rf ${pelvane_screenshots})
set_tests_properties(e2e.screenshots PROPERTIES LABELS "wine" FIXTURES_SETUP e2e-screenshots)
set_tests_properties(e2e.win32 e2e.german e2e.logoff-yes PROPERTIES FIXTURES_REQUIRED e2e-screenshots)
# A log-off in the prefix ends the driver with exit code 0: a run passes only
# when GoogleTest itself says so at its end.
set_tests_properties(conformance.win32 e2e.win32 e2e.german PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ tests?\\."
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")

find_program(PELVANE_DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME exe.resources COMMAND ${PELVANE_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/icons/test_overlay_icons.py
         ${PELVANE_GENERATED}/res $<TARGET_FILE:Pelvane>)
set_tests_properties(exe.resources PROPERTIES LABELS "exe")
add_test(NAME exe.imports COMMAND ${PELVANE_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tests/exe/test_imports.py $<TARGET_FILE:Pelvane>)
set_tests_properties(exe.imports PROPERTIES LABELS "exe")

include(${CMAKE_SOURCE_DIR}/cmake/Release.cmake)

add_subdirectory(tests/bench)
