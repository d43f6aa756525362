# Everything the program carries is generated here from its one source.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PELVANE_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(PELVANE_SOURCE ${CMAKE_SOURCE_DIR})

add_custom_command(
    OUTPUT ${PELVANE_GENERATED}/res/SmallArrow.ico ${PELVANE_GENERATED}/res/NoArrow.ico
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_overlay_icons.py
            ${CMAKE_SOURCE_DIR}/res/overlay/icons.json ${PELVANE_GENERATED}/res
    DEPENDS tools/make_overlay_icons.py res/overlay/icons.json
    COMMENT "Overlay icon files")

set(PELVANE_PICTURES preview-arrow.png preview-small-arrow.png preview-no-arrow.png logo.png)
list(TRANSFORM PELVANE_PICTURES PREPEND ${PELVANE_GENERATED}/pictures/ OUTPUT_VARIABLE PELVANE_PICTURE_FILES)
add_custom_command(
    OUTPUT ${PELVANE_PICTURE_FILES}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_pictures.py
            ${CMAKE_SOURCE_DIR}/res/overlay/icons.json ${PELVANE_GENERATED}/pictures
    DEPENDS tools/make_pictures.py res/overlay/icons.json
    COMMENT "Window pictures")

add_custom_command(
    OUTPUT ${PELVANE_GENERATED}/translations.bin
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/encode_translations.py
            ${CMAKE_SOURCE_DIR}/i18n/translations.txt ${PELVANE_GENERATED}/translations.bin
    DEPENDS tools/encode_translations.py i18n/translations.txt
    COMMENT "Translation table")

add_custom_command(
    OUTPUT ${PELVANE_GENERATED}/frmPelvane.dfm
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/compile_layout.py
            ${CMAKE_SOURCE_DIR}/ui/frmPelvane.dfm ${PELVANE_GENERATED}/frmPelvane.dfm
            ${PELVANE_GENERATED}/pictures ${PELVANE_GENERATED}
    DEPENDS tools/compile_layout.py ui/frmPelvane.dfm ${PELVANE_PICTURE_FILES} ${PELVANE_GENERATED}/translations.bin
    COMMENT "Window layout")

add_custom_command(
    OUTPUT ${PELVANE_GENERATED}/res/vantrelWhite.skn
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_skin.py
            ${CMAKE_SOURCE_DIR}/skin/vantrelWhite.skin ${PELVANE_GENERATED}/res/vantrelWhite.skn
    DEPENDS tools/make_skin.py skin/vantrelWhite.skin
    COMMENT "Skin data")

add_custom_target(pelvane_assets ALL DEPENDS
    ${PELVANE_GENERATED}/res/SmallArrow.ico ${PELVANE_GENERATED}/res/NoArrow.ico ${PELVANE_GENERATED}/frmPelvane.dfm
    ${PELVANE_GENERATED}/version.bin ${PELVANE_GENERATED}/res/vantrelWhite.skn)

# The version block: the project's version is the file version.
set(PELVANE_PRODUCT_VERSION "2017.2.0.0" CACHE STRING "The product version")
add_custom_command(
    OUTPUT ${PELVANE_GENERATED}/version.bin
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_version_block.py
            ${PROJECT_VERSION} ${PELVANE_PRODUCT_VERSION} ${PELVANE_GENERATED}/version.bin
    DEPENDS tools/make_version_block.py
    COMMENT "Version block")

# The application icon: the logo's mark, from the drawing of the window's logo.
add_custom_command(
    OUTPUT ${PELVANE_GENERATED}/res/MainIcon.ico
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_app_icon.py ${PELVANE_GENERATED}/res/MainIcon.ico
    DEPENDS tools/make_app_icon.py tools/make_pictures.py tools/make_overlay_icons.py
    COMMENT "Application icon")
add_custom_target(pelvane_app_icon DEPENDS ${PELVANE_GENERATED}/res/MainIcon.ico)
add_dependencies(pelvane_assets pelvane_app_icon)
