#include "ui/equipe/imagem_autorizada.hpp"

namespace zerezi {

// Placeholders until the loader is completed.
void carregarImagemDaEquipe(GtkWidget *, const std::string &, int,
                            std::function<void(GdkPixbuf *)> pronta) {
  if (pronta)
    pronta(nullptr);
}
void esquecerImagensDaEquipe() {}

} // namespace zerezi
