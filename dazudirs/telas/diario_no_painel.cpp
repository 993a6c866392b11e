#include "dazudirs/telas/diario_no_painel.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "dazudirs/diario.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

constexpr int kVisiveis = 5;

GtkWidget* texto(const std::string& t, const char* nome) {
  GtkWidget* l = gtk_label_new(t.c_str());
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_selectable(GTK_LABEL(l), TRUE);
  return l;
}

GtkWidget* entrada(const EntradaDoDiarioDeBordo& e) {
  GtkWidget* l =
      texto(e.quando + "\n" + e.resumo + "\n" + t("Próximo passo") + ": " + e.proximo, "dazudir-diario-entrada");
  gtk_widget_set_margin_bottom(l, 8);
  return l;
}

void limpar(GtkWidget* coluna) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(coluna));
  for (GList* f = filhos; f; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
  g_list_free(filhos);
}

} // namespace

void mostrarDiario(GtkWidget* coluna, const CadernoDaDazudir* c) {
  limpar(coluna);
  if (!c) {
    gtk_box_pack_start(GTK_BOX(coluna), texto(t("Não foi possível ler o diário local."), "dazudir-diario-falhou"),
                       FALSE, FALSE, 0);
  } else if (c->entradas.empty()) {
    gtk_box_pack_start(GTK_BOX(coluna),
                       texto(t("O diário começa na primeira rodada da missão."), "dazudir-diario-vazio"), FALSE, FALSE,
                       0);
  }
  if (c) {
    const int n = static_cast<int>(c->entradas.size());
    for (int i = n - 1; i >= 0 && i >= n - kVisiveis; --i)
      gtk_box_pack_start(GTK_BOX(coluna), entrada(c->entradas[i]), FALSE, FALSE, 0);
    if (n > kVisiveis || !c->resumo.empty()) {
      GtkWidget* resto = gtk_expander_new(t("Ver todo o diário"));
      gtk_widget_set_name(resto, "dazudir-diario-tudo");
      GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      for (int i = n - kVisiveis - 1; i >= 0; --i)
        gtk_box_pack_start(GTK_BOX(dentro), entrada(c->entradas[i]), FALSE, FALSE, 0);
      if (!c->resumo.empty())
        gtk_box_pack_start(GTK_BOX(dentro), texto(c->resumo, "dazudir-diario-resumo"), FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(resto), dentro);
      gtk_box_pack_start(GTK_BOX(coluna), resto, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(coluna);
}

GtkWidget* diarioNoPainel(std::string conta, std::string dazudirId) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(coluna, "dazudir-diario");
  // Empty until the read ends, as when there is nothing yet.
  const CadernoDaDazudir vazio;
  mostrarDiario(coluna, &vazio);
  auto vivo = std::make_shared<gtk::WidgetVivo>(coluna);
  base::disparar(
      [](std::shared_ptr<gtk::WidgetVivo> vivo, std::string conta, std::string dazudirId) -> base::Tarefa<void> {
        std::optional<CadernoDaDazudir> lido;
        try {
          auto ler = DiarioDeBordo::instance().ler(std::move(conta), std::move(dazudirId));
          lido = co_await std::move(ler);
        } catch (...) {}
        if (GtkWidget* w = vivo->widget()) mostrarDiario(w, lido ? &*lido : nullptr);
      }(vivo, std::move(conta), std::move(dazudirId)),
      "ler o diário da dazudir");
  return coluna;
}

} // namespace zerezi
