# Checks the include rules of the application library's layers. Run as:
#   cmake -DAPP_DIR=<folder of the application's sources> -P check_layers.cmake
# From the top: composition (and the library's entry), features, engine, link, records, core, and the
# toolkit (merrow). A file includes only what stands below its layer, or its own layer, with two limits: a
# feature includes no other feature (features/board_kit, the pieces of the kitchen boards, and features/shared
# are for every feature; the kit builds on shared, and shared includes no feature), and every
# include of the application names its file from the library's root ("engine/orders/kds_state.h"), so that
# the rules can be read off the line. Features reach the cashier PC only through the link's typed commands: from
# the link they include only the typed headers below, and no line of theirs names the link's service, its
# transport or the calls that build a cashier message. Prints every broken line and fails when there is one.
cmake_minimum_required(VERSION 3.25)
if(NOT APP_DIR)
    message(FATAL_ERROR "APP_DIR not given")
endif()

set(_rank_merrow 0)
set(_rank_core 1)
set(_rank_records 2)
set(_rank_link 3)
set(_rank_engine 4)
set(_rank_features 5)
set(_rank_composition 6)
# Generated headers of the build, by the layer they belong to.
set(_generated_core "kds_version.h;core/l10n/kds_text_keys.h")
set(_generated_features "features/shell/about_info.h")
# What a feature may include from the link: the commands, the typed messages and replies, the connection's
# codes, the LAN search.
set(_feature_link_headers "link/cashier_commands.h;link/cashier_messages.h;link/kds_ws_message.h;link/ws_types.h")
set(_feature_link_folders "^link/discovery/")
# Names that stand for building a cashier message or holding the link's service in a feature.
set(_feature_link_names "KdsWsService|WsApiService|WebSocketManager|sendKdsMessage|buildEnvelope|WsRequest")

# The layer of a path from the library's root ("" when it is in none).
function(_layer_of path out)
    if(path MATCHES "^merrow/")
        set(${out} merrow PARENT_SCOPE)
    elseif(path MATCHES "^app_(entry\\.(h|cpp)|pch\\.h)$")
        set(${out} composition PARENT_SCOPE)
    elseif(path MATCHES "^(composition|features|engine|link|records|core)/")
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE _files RELATIVE ${APP_DIR} ${APP_DIR}/*.h ${APP_DIR}/*.cpp)
list(SORT _files)
set(_broken 0)
foreach(_file IN LISTS _files)
    _layer_of(${_file} _from)
    if(_from STREQUAL "")
        message("${_file}: not in a layer (composition, features, engine, link, records, core)")
        math(EXPR _broken "${_broken} + 1")
        continue()
    endif()
    file(STRINGS ${APP_DIR}/${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" _inc "${_line}")
        _layer_of(${_inc} _to)
        if(_inc IN_LIST _generated_core)
            set(_to core)
        elseif(_inc IN_LIST _generated_features)
            set(_to features)
        elseif(_to STREQUAL "" OR (NOT _to STREQUAL "merrow" AND NOT EXISTS ${APP_DIR}/${_inc}))
            message("${_file}: #include \"${_inc}\": name the file from the library's root")
            math(EXPR _broken "${_broken} + 1")
            continue()
        endif()
        set(_why "")
        if(${_rank_${_to}} GREATER ${_rank_${_from}})
            set(_why "${_from} includes ${_to}, a layer above it")
        elseif(_from STREQUAL "features" AND _to STREQUAL "features")
            string(REGEX MATCH "^features/[^/]+" _own ${_file})
            string(REGEX MATCH "^features/[^/]+" _their ${_inc})
            if(_own STREQUAL "features/shared" AND NOT _their STREQUAL _own)
                set(_why "${_own} includes ${_their}: what every feature shares builds on no feature")
            elseif(NOT _own STREQUAL _their AND NOT _their MATCHES "^features/(shared|board_kit)$")
                set(_why "${_own} includes ${_their}, another feature")
            endif()
        elseif(_from STREQUAL "features" AND _to STREQUAL "link")
            if(NOT _inc IN_LIST _feature_link_headers AND NOT _inc MATCHES "${_feature_link_folders}")
                set(_why "a feature reaches the cashier through link/cashier_commands.h, not the link's service")
            endif()
        endif()
        if(_why)
            message("${_file}: #include \"${_inc}\": ${_why}")
            math(EXPR _broken "${_broken} + 1")
        endif()
    endforeach()
    if(_from STREQUAL "features")
        # Every mention, in code or comment (semicolons first made blanks, so that CMake's lists keep each hit whole).
        file(READ ${APP_DIR}/${_file} _text)
        string(REPLACE ";" " " _text " ${_text} ")
        string(REGEX MATCHALL "[^A-Za-z0-9_](${_feature_link_names})[^A-Za-z0-9_]" _hits "${_text}")
        foreach(_hit IN LISTS _hits)
            string(REGEX REPLACE "^.(.*).$" "\\1" _name "${_hit}")
            message("${_file}: names ${_name}: a feature builds no cashier message, it calls the link's typed commands "
                    "(link/cashier_commands.h)")
            math(EXPR _broken "${_broken} + 1")
        endforeach()
    endif()
endforeach()

if(_broken GREATER 0)
    message(FATAL_ERROR "${_broken} place(s) break the layer rules")
endif()
list(LENGTH _files _count)
message("Layer rules hold in ${_count} files")
