# One precompiled header per kind of target. Logic never includes GTK; only
# platform code and screens take the GTK header set.
set(ZEREZI_PCH_STD <string> <string_view> <vector> <map> <memory> <functional>
    <optional> <variant> <cstdint> <utility> <stdexcept> <coroutine> <chrono>)

function(zerezi_pch alvo tipo)
  if(tipo STREQUAL "GTK")
    target_precompile_headers(${alvo} PRIVATE ${ZEREZI_PCH_STD} <gtk/gtk.h>)
  elseif(tipo STREQUAL "APP")
    # Logic of the module: JSON everywhere, GLib for the loop.
    target_precompile_headers(${alvo} PRIVATE ${ZEREZI_PCH_STD} <nlohmann/json.hpp> <glib.h>)
  else()
    target_precompile_headers(${alvo} PRIVATE ${ZEREZI_PCH_STD} <glib.h>)
  endif()
endfunction()

