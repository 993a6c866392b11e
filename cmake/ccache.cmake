find_program(ZEREZI_CCACHE ccache)
if(ZEREZI_CCACHE)
  set(_maximo 12G)
  if(DEFINED ENV{CCACHE_MAXSIZE})
    set(_maximo $ENV{CCACHE_MAXSIZE})
  endif()
  # Paths under the checkout are hashed relative to the build folder and the
  # working folder is left out, so a clone in another folder hits the cache
  # of the build before it. Precompiled headers need the sloppiness; a
  # header changed while a unit compiles is not trusted (include_file_mtime
  # once served objects built against the header before the edit).
  set(_lancador ${CMAKE_COMMAND} -E env
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      "CCACHE_NOHASHDIR=1"
      "CCACHE_SLOPPINESS=pch_defines,time_macros"
      # A miss is hashed from the compiler's own list of headers instead of
      # a second preprocessor run: on a cold cache that run was a tenth of
      # every compile.
      "CCACHE_DEPEND=1"
      # The normal and the sanitizer builds' objects together pass the
      # default 5 GB, and each evicted the other's.
      "CCACHE_MAXSIZE=${_maximo}"
      ${CMAKE_SOURCE_DIR}/cmake/lancador.sh ${ZEREZI_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_lancador})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_lancador})
endif()
# Debug information names files relative to the checkout, so the objects of
# two clones are the same and backtraces still point into the tree.
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
