# The application module is built as layers, one shared library each. A
# layer links only the layers below it and is linked with --no-undefined, so
# a call that points upward fails to link instead of working by accident.

# zerezi_biblioteca(alvo): a shared library of the bundle, found beside its
# peers, that names every library it calls.
function(zerezi_biblioteca alvo)
  set_target_properties(${alvo} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${ZEREZI_BUNDLE_LIB}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    # No <target>_EXPORTS macro: nothing reads it, and a precompiled header
    # is reusable only between targets with the same macros.
    DEFINE_SYMBOL "")
  target_link_options(${alvo} PRIVATE -Wl,--no-undefined)
  # Less of each library is paged in at start: relative relocations packed
  # (DT_RELR) and no library named that nothing calls. -Bsymbolic-functions
  # saved 0.4 MB more but gives each library its own address for an inline
  # function, and a callback removed by its address from another library
  # (a weak reference, a signal handler) is not found.
  target_link_options(${alvo} PRIVATE -Wl,-O1 -Wl,--as-needed -Wl,-z,pack-relative-relocs)
  zerezi_unidade(${alvo} ${ZEREZI_LOTE_DO_MODULO})
  zerezi_avisos(${alvo})
endfunction()

# zerezi_registrar_camada(alvo nivel pasta...): the layer's height and its
# folders, which the layer test checks includes against.
function(zerezi_registrar_camada alvo nivel)
  set_property(TARGET ${alvo} PROPERTY ZEREZI_NIVEL ${nivel})
  foreach(pasta ${ARGN})
    set_property(GLOBAL APPEND PROPERTY ZEREZI_MAPA_DE_CAMADAS "${pasta}=${alvo}=${nivel}")
  endforeach()
endfunction()

# zerezi_camada(alvo [GTK] PASTAS pasta... [PASTAS_SEM_UNIDADE pasta...]
# ABAIXO alvo...): a layer made of the sources of its folders, linking the
# targets below it. The folders in PASTAS_SEM_UNIDADE, and those under them,
# are compiled file by file even when unity batches are on.
function(zerezi_camada alvo)
  cmake_parse_arguments(C "GTK" "" "PASTAS;PASTAS_SEM_UNIDADE;ABAIXO" ${ARGN})
  add_library(${alvo} SHARED)
  target_link_libraries(${alvo} PUBLIC ${C_ABAIXO} nlohmann_json::nlohmann_json)
  zerezi_biblioteca(${alvo})
  set(ZEREZI_PASTAS_SEM_UNIDADE ${C_PASTAS_SEM_UNIDADE})
  if(C_GTK)
    zerezi_pch(${alvo} GTK)
  else()
    zerezi_pch(${alvo} APP)
  endif()
  # One above the highest layer below it.
  set(nivel 0)
  foreach(abaixo ${C_ABAIXO})
    if(TARGET ${abaixo})
      get_target_property(n ${abaixo} ZEREZI_NIVEL)
      if(n MATCHES "^[0-9]+$" AND n GREATER_EQUAL nivel)
        math(EXPR nivel "${n} + 1")
      endif()
    endif()
  endforeach()
  zerezi_registrar_camada(${alvo} ${nivel} ${C_PASTAS})
  set(ZEREZI_CAMADA ${alvo})
  foreach(pasta ${C_PASTAS})
    add_subdirectory(${CMAKE_SOURCE_DIR}/${pasta} ${CMAKE_BINARY_DIR}/${pasta})
  endforeach()
endfunction()

# zerezi_fontes_da_pasta(): every .cpp of the calling folder, added to the
# layer the folder belongs to, so parallel work never edits one list.
macro(zerezi_fontes_da_pasta)
  file(GLOB _fontes CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(${ZEREZI_CAMADA} PRIVATE ${_fontes})
  zerezi_lotes_da_pasta(${_fontes})
endmacro()

# zerezi_subpastas(): every subfolder of the calling folder that has a
# CMakeLists.txt, so a new feature folder registers itself.
macro(zerezi_subpastas)
  file(GLOB _subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _subs)
  foreach(_sub ${_subs})
    if(IS_DIRECTORY ${_sub} AND EXISTS ${_sub}/CMakeLists.txt)
      add_subdirectory(${_sub})
    endif()
  endforeach()
endmacro()
