# Unity builds: the sources of a target are compiled a few at a time as one
# unit, so the headers, the precompiled header and the template instances
# they share are parsed and generated once per batch instead of once per file.
# A batch stays small so that touching one file rebuilds only its neighbours.
option(ZEREZI_UNIDADE "Compile sources in unity batches" ON)
set(ZEREZI_LOTE_DO_MODULO 8 CACHE STRING "Sources per unity batch in the module's layers")
set(ZEREZI_LOTE_DOS_TESTES 8 CACHE STRING "Sources per unity batch in a test program")

# zerezi_unidade(alvo lote): the target's sources in batches of that size, in
# the order they were added.
function(zerezi_unidade alvo lote)
  if(ZEREZI_UNIDADE)
    set_target_properties(${alvo} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${lote})
    # g++ takes every source after the first in a batch for a header, and
    # warns of a type of its own that holds one from the file's anonymous
    # namespace, which is only true of a real header.
    target_compile_options(${alvo} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# zerezi_lotes_da_pasta(fonte...): the layers' batches never cross a folder,
# so a file added to one folder changes only that folder's batches, and two
# files share a unit only when they sit side by side. Translation tables are
# data with names of their own in every folder: they stay out.
function(zerezi_lotes_da_pasta)
  if(NOT ZEREZI_UNIDADE)
    return()
  endif()
  set_target_properties(${ZEREZI_CAMADA} PROPERTIES UNITY_BUILD_MODE GROUP)
  file(RELATIVE_PATH pasta ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # A source with no group is compiled on its own.
  foreach(fora ${ZEREZI_PASTAS_SEM_UNIDADE})
    if(pasta STREQUAL fora OR pasta MATCHES "^${fora}/")
      return()
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${pasta}" pasta)
  set(fontes ${ARGN})
  list(SORT fontes)
  set(i 0)
  foreach(f ${fontes})
    get_filename_component(nome ${f} NAME)
    if(nome MATCHES "(^textos_|_textos\\.cpp$)")
      continue()
    endif()
    math(EXPR lote "${i} / ${ZEREZI_LOTE_DO_MODULO}")
    set_source_files_properties(${f} TARGET_DIRECTORY ${ZEREZI_CAMADA} PROPERTIES UNITY_GROUP "${pasta}_${lote}")
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()
