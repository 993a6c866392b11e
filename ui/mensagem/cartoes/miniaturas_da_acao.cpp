#include "ui/mensagem/cartoes/miniaturas_da_acao.hpp"

#include <gtk/gtk.h>

#include "data/registros/acao_da_ia.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"

namespace zerezi {

// One chip with the count and the names: the media are not decoded here.
GtkWidget* MiniaturasDaAcao(const std::vector<MidiaDaAcao>& midias, const std::string& rotulo) {
  if (midias.empty()) return nullptr;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(caixa, "miniaturas-da-acao");
  adicionarClasse(caixa, "miniaturas-da-acao");
  bool imagens = false;
  std::string dica = rotulo;
  for (const auto& m : midias) {
    imagens = imagens || m.imagem();
    dica += "\n" + (m.nome().empty() ? m.fonte() : m.nome());
  }
  GtkWidget* icone = gtk_image_new_from_icon_name(imagens ? "image-x-generic-symbolic" : "folder-documents-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_label_new(std::to_string(midias.size()).c_str()), FALSE, FALSE, 0);
  gtk_widget_set_tooltip_text(caixa, dica.c_str());
  return caixa;
}

} // namespace zerezi
