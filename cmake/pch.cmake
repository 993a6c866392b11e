# One precompiled header per kind of target, built once by the first target
# of its kind and reused by the others (each copy was ten seconds of compiler
# and a hundred megabytes of cache). Logic never includes GTK; only platform
# code and screens take the GTK header set.
set(ZEREZI_PCH_STD <string> <string_view> <vector> <map> <memory> <functional>
    <optional> <variant> <cstdint> <utility> <stdexcept> <coroutine> <chrono>)

function(zerezi_pch alvo tipo)
  get_property(dono GLOBAL PROPERTY ZEREZI_PCH_${tipo})
  if(dono)
    target_precompile_headers(${alvo} REUSE_FROM ${dono})
    return()
  endif()
  set_property(GLOBAL PROPERTY ZEREZI_PCH_${tipo} ${alvo})
  if(tipo STREQUAL "GTK")
    target_precompile_headers(${alvo} PRIVATE ${ZEREZI_PCH_STD} <gtk/gtk.h>)
  elseif(tipo STREQUAL "APP")
    # Logic of the module: JSON everywhere, GLib for the loop.
    target_precompile_headers(${alvo} PRIVATE ${ZEREZI_PCH_STD} <nlohmann/json.hpp> <glib.h>)
  else()
    target_precompile_headers(${alvo} PRIVATE ${ZEREZI_PCH_STD} <glib.h>)
  endif()
endfunction()
