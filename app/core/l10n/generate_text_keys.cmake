# Writes the C++ key constants of the text tables from the Simplified Chinese file, whose keys (in file
# order) define the catalogue. Run as: cmake -DINPUT=zh.json -DOUTPUT_HEADER=... -DOUTPUT_SOURCE=... -P <this>
# A key becomes kds::tk::<key>: a TextKey for a plain text, a MessageKey<N> for a message with N placeholders,
# so that a misspelt key or a wrong number of arguments fails to compile.
cmake_minimum_required(VERSION 3.25)

file(READ "${INPUT}" _json)
string(JSON _count LENGTH "${_json}")
if(_count EQUAL 0)
    message(FATAL_ERROR "${INPUT}: no keys")
endif()

# Names that cannot be C++ identifiers.
set(_reserved alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return
    co_yield decltype default delete do double dynamic_cast else enum explicit export extern false float for
    friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
    protected public register reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef typeid typename union unsigned
    using virtual void volatile wchar_t while xor xor_eq keyCount detail)

set(_constants "")
set(_names "")
set(_arities "")
set(_seen "")
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
    string(JSON _key MEMBER "${_json}" ${_i})
    if(NOT _key MATCHES "^[a-z][a-z0-9_]*$")
        message(FATAL_ERROR "${INPUT}: key \"${_key}\" is not lower snake case")
    endif()
    if(_key IN_LIST _reserved)
        message(FATAL_ERROR "${INPUT}: key \"${_key}\" cannot be a C++ name")
    endif()
    if(_key IN_LIST _seen)
        message(FATAL_ERROR "${INPUT}: key \"${_key}\" appears twice")
    endif()
    list(APPEND _seen ${_key})
    string(JSON _text GET "${_json}" "${_key}")
    # Placeholders are {0}..{9}; the message takes as many arguments as its highest index + 1.
    set(_arity 0)
    foreach(_p RANGE 9)
        string(FIND "${_text}" "{${_p}}" _at)
        if(NOT _at EQUAL -1)
            math(EXPR _arity "${_p} + 1")
        endif()
    endforeach()
    if(_arity EQUAL 0)
        string(APPEND _constants "inline constexpr TextKey ${_key}{${_i}};\n")
    else()
        string(APPEND _constants "inline constexpr MessageKey<${_arity}> ${_key}{${_i}};\n")
    endif()
    string(APPEND _names "    u\"${_key}\",\n")
    string(APPEND _arities "${_arity}, ")
endforeach()

set(_header "// Generated from core/l10n/data/zh.json by core/l10n/generate_text_keys.cmake: do not edit.
#pragma once

#include \"core/l10n/text_key.h\"

namespace kds::tk {

inline constexpr int keyCount = ${_count};

${_constants}
namespace detail {
extern const char16_t *const keyNames[keyCount];
extern const int keyArities[keyCount];
} // namespace detail

} // namespace kds::tk
")

set(_source "// Generated from core/l10n/data/zh.json by core/l10n/generate_text_keys.cmake: do not edit.
#include \"core/l10n/kds_text_keys.h\"

namespace kds::tk::detail {

const char16_t *const keyNames[keyCount] = {
${_names}};

const int keyArities[keyCount] = {${_arities}};

} // namespace kds::tk::detail
")

# Rewrite only on change, so that an unchanged catalogue does not rebuild everything that includes it.
foreach(_pair "OUTPUT_HEADER;_header" "OUTPUT_SOURCE;_source")
    list(GET _pair 0 _out)
    list(GET _pair 1 _content)
    set(_old "")
    if(EXISTS "${${_out}}")
        file(READ "${${_out}}" _old)
    endif()
    if(NOT _old STREQUAL "${${_content}}")
        file(WRITE "${${_out}}" "${${_content}}")
    endif()
endforeach()
