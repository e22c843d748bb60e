# Localisation: the text tables of the fifteen locales (data/<locale>.json, key -> text), the key constants
# generated from the Simplified Chinese file, the locale choice and the QML text object.
set(_l10n_dir ${CMAKE_CURRENT_LIST_DIR})
set(_l10n_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/core/l10n)
set(_l10n_locales ar de en es fr it ja ko pt ru th tr vi zh zh_Hant)

add_custom_command(
    OUTPUT ${_l10n_gen_dir}/kds_text_keys.h ${_l10n_gen_dir}/kds_text_keys.cpp
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_l10n_dir}/data/zh.json -DOUTPUT_HEADER=${_l10n_gen_dir}/kds_text_keys.h
            -DOUTPUT_SOURCE=${_l10n_gen_dir}/kds_text_keys.cpp -P ${_l10n_dir}/generate_text_keys.cmake
    DEPENDS ${_l10n_dir}/data/zh.json ${_l10n_dir}/generate_text_keys.cmake
    COMMENT "Generating the text key constants"
    VERBATIM)
set_source_files_properties(${_l10n_gen_dir}/kds_text_keys.h ${_l10n_gen_dir}/kds_text_keys.cpp
                            PROPERTIES SKIP_AUTOGEN ON)

list(APPEND APP_SOURCES
    ${_l10n_gen_dir}/kds_text_keys.h ${_l10n_gen_dir}/kds_text_keys.cpp
    ${_l10n_dir}/text_key.h ${_l10n_dir}/text_key.cpp
    ${_l10n_dir}/kds_locale_helper.h ${_l10n_dir}/kds_locale_helper.cpp
    ${_l10n_dir}/kds_localizations.h ${_l10n_dir}/kds_localizations.cpp
    ${_l10n_dir}/kds_texts.h ${_l10n_dir}/kds_texts.cpp
    ${_l10n_dir}/qt_translations.h ${_l10n_dir}/qt_translations.cpp
    ${_l10n_dir}/screen_texts.h
    ${_l10n_dir}/write_failure_text.h ${_l10n_dir}/write_failure_text.cpp)

foreach(_locale IN LISTS _l10n_locales)
    list(APPEND APP_RESOURCES core/l10n/data/${_locale}.json)
endforeach()
