#include <gtk/gtk.h>

#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"

namespace zerezi {

// A placeholder until the tab is built.
GtkWidget *AbaMembrosDaEquipe(const ResumoEquipe &, ConversaDireta) {
  return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}

} // namespace zerezi
