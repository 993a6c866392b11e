#pragma once
// What the sidebar keeps on each of its list's rows.
#include <gtk/gtk.h>

#include <cstddef>

namespace zerezi::linha_da_barra {

// The model row a shown row stands for ("conversa:<id>", ...), or its kind for a spare.
inline const char* chaveDaLinha(GtkWidget* linha) {
  return static_cast<const char*>(g_object_get_data(G_OBJECT(linha), "zerezi-chave"));
}

// The row's place in the model: the list box keeps its rows sorted by it, so
// that a row changes place without leaving the list (a row taken out and put
// back is unrealized and realized again).
inline std::size_t ordemDaLinha(GtkListBoxRow* linha) {
  return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(linha), "zerezi-ordem"));
}
inline void definirOrdem(GtkWidget* linha, std::size_t ordem) {
  g_object_set_data(G_OBJECT(linha), "zerezi-ordem", GSIZE_TO_POINTER(ordem));
}

// Spares hidden at the end, and rows trimmed above waiting at the end to be drawn again.
inline constexpr std::size_t kOrdemDaReserva = static_cast<std::size_t>(-1);
inline constexpr std::size_t kOrdemDaReciclada = kOrdemDaReserva - 1;

} // namespace zerezi::linha_da_barra
