# ccache speeds up rebuilds; the sloppiness settings let it cache objects built with precompiled headers.
find_program(KDS_CCACHE ccache)
if(KDS_CCACHE)
    set(_kds_launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KDS_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_kds_launcher})
    set(CMAKE_C_COMPILER_LAUNCHER ${_kds_launcher})
endif()
