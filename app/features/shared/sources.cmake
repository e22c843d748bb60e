# What every feature may use, in its folders: the side drawer, the notices, the guest gate, the diagnostics
# and disk alert dialogs; and a wrapping row layout (the operations assistant).
list(APPEND APP_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kds_flex_wrap.h ${CMAKE_CURRENT_LIST_DIR}/kds_flex_wrap.cpp)
