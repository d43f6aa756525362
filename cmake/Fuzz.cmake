# The readers' fuzz targets, one per reader, seeded from the resources this
# build generates. Every host build replays the seeds and the inputs kept
# from crashes (tests/fuzz/regressions/<target>); with PELVANE_FUZZ (the
# clang preset "fuzz") each target is also a libFuzzer program, fuzz_<target>,
# that tools/fuzz runs.
option(PELVANE_FUZZ "Build the libFuzzer programs (clang)" OFF)

set(PELVANE_FUZZ_TARGETS layout window translations version text skin registry title)
set(PELVANE_FUZZ_SOURCE_layout Layout.cpp)
set(PELVANE_FUZZ_SEEDS_layout ${PELVANE_GENERATED}/frmPelvane.dfm)
set(PELVANE_FUZZ_SOURCE_window Window.cpp)
set(PELVANE_FUZZ_SEEDS_window ${PELVANE_GENERATED}/frmPelvane.dfm)
set(PELVANE_FUZZ_SOURCE_translations TranslationTable.cpp)
set(PELVANE_FUZZ_SEEDS_translations ${PELVANE_GENERATED}/translations.bin)
set(PELVANE_FUZZ_SOURCE_version VersionBlock.cpp)
set(PELVANE_FUZZ_SEEDS_version ${PELVANE_GENERATED}/version.bin)
set(PELVANE_FUZZ_SOURCE_text Text.cpp)
set(PELVANE_FUZZ_SEEDS_text ${CMAKE_SOURCE_DIR}/i18n/translations.txt ${PELVANE_GENERATED}/translations.bin)
set(PELVANE_FUZZ_SOURCE_skin SkinData.cpp)
set(PELVANE_FUZZ_SEEDS_skin ${PELVANE_GENERATED}/res/vantrelWhite.skn)
set(PELVANE_FUZZ_SOURCE_registry RegistryString.cpp)
file(GLOB PELVANE_FUZZ_SEEDS_registry ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/registry/*)
set(PELVANE_FUZZ_SOURCE_title Title.cpp)
file(GLOB PELVANE_FUZZ_SEEDS_title ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/title/*)

foreach(target IN LISTS PELVANE_FUZZ_TARGETS)
    set(source ${CMAKE_SOURCE_DIR}/tests/fuzz/${PELVANE_FUZZ_SOURCE_${target}})
    set(regressions ${CMAKE_SOURCE_DIR}/tests/fuzz/regressions/${target})
    add_executable(replay_${target} ${source} tests/fuzz/Replay.cpp)
    target_link_libraries(replay_${target} PRIVATE pelvane_sim)
    add_test(NAME fuzz.replay.${target} COMMAND replay_${target} ${PELVANE_FUZZ_SEEDS_${target}} ${regressions})
    set_tests_properties(fuzz.replay.${target} PROPERTIES LABELS "host")

    if(PELVANE_FUZZ)
        add_executable(fuzz_${target} ${source})
        target_link_libraries(fuzz_${target} PRIVATE pelvane_sim)
        target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
        # The seeds in one folder, as libFuzzer reads a corpus.
        set(seeds ${CMAKE_BINARY_DIR}/fuzz/seeds/${target})
        add_custom_command(TARGET fuzz_${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
            COMMAND ${CMAKE_COMMAND} -E copy ${PELVANE_FUZZ_SEEDS_${target}} ${seeds}
            VERBATIM)
    endif()
endforeach()
