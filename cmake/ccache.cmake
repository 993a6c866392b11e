find_program(ZEREZI_CCACHE ccache)
if(ZEREZI_CCACHE)
  # Precompiled headers need these to be cacheable.
  set(_lancador ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${ZEREZI_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_lancador})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_lancador})
endif()
