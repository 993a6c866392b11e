#include "ui/avisos_na_tela/aviso_flutuante.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {

constexpr const char* kChave = "zerezi-conteudo-do-aviso";
constexpr guint kPassoMs = 100;

struct Barra {
  GtkWidget* barra;
  gint64 inicio;
  guint relogio = 0;
};

} // namespace

GtkWidget* ConteudoDoAviso(const std::string& texto) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 9);
  gtk_widget_set_name(caixa, "conteudo-do-aviso");
  g_object_set_data_full(G_OBJECT(caixa), kChave, new std::string(texto),
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 9);
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 16);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);

  auto* b = new Barra{gtk_progress_bar_new(), g_get_monotonic_time()};
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(b->barra), 1.0);
  gtk_box_pack_start(GTK_BOX(caixa), b->barra, FALSE, FALSE, 0);
  b->relogio = g_timeout_add(kPassoMs, +[](gpointer d) -> gboolean {
    auto* b = static_cast<Barra*>(d);
    const double passou = double(g_get_monotonic_time() - b->inicio) / 1000.0;
    const double resta = std::max(0.0, 1.0 - passou / double(kDuracaoDoAvisoFlutuante.count()));
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(b->barra), resta);
    if (resta > 0) return G_SOURCE_CONTINUE;
    b->relogio = 0;
    return G_SOURCE_REMOVE;
  }, b);
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-barra", b, [](gpointer d) {
    auto* b = static_cast<Barra*>(d);
    if (b->relogio) g_source_remove(b->relogio);
    delete b;
  });
  gtk_widget_show_all(caixa);
  return caixa;
}

const std::string* textoDoConteudoDoAviso(GtkWidget* w) {
  return w ? static_cast<const std::string*>(g_object_get_data(G_OBJECT(w), kChave)) : nullptr;
}

AvisoNoTopo avisoFlutuante(std::string rotuloDaAcao, std::function<void()> acao, const std::string& texto) {
  AvisoNoTopo a;
  a.duracao = kDuracaoDoAvisoFlutuante;
  a.rotuloDaAcao = std::move(rotuloDaAcao);
  a.acao = std::move(acao);
  a.conteudo = ConteudoDoAviso(texto);
  return a;
}

} // namespace zerezi
