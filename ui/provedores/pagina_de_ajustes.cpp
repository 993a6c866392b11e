#include "ui/provedores/pagina_de_ajustes.hpp"

#include <gtk/gtk.h>

#include <vector>

#include "app/estado/app_state.hpp"
#include "app/presets/presets.hpp"
#include "textos/idioma.hpp"
#include "ui/provedores/cartao_de_provedor.hpp"

namespace zerezi {

namespace {

struct Secao {
  AppState& estado;
  GtkWidget* lista;
  std::vector<std::string> ids;
  base::Ouvivel::Id ouvinte = 0;
};

// Cards are made again only when the list of providers changes; each card
// follows its own profile.
void montar(Secao* s) {
  std::vector<std::string> ids;
  for (const auto& p : s->estado.providers) ids.push_back(p.id());
  if (ids == s->ids) return;
  s->ids = ids;
  gtk_container_foreach(GTK_CONTAINER(s->lista), [](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  for (const auto& p : s->estado.providers) {
    GtkWidget* cartao = CartaoDeProvedor(s->estado, p, {}, "cartao-provedor-" + p.id());
    gtk_box_pack_start(GTK_BOX(s->lista), cartao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(s->lista);
}

} // namespace

GtkWidget* SettingsPage(AppState& estado, const std::string& secao) {
  GtkWidget* pagina = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(pagina, "pagina_ajustes");
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-secao", g_strdup(secao.c_str()), g_free);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 18);
  GtkWidget* titulo = gtk_label_new(t("Provedores"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(lista, "ajustes-secao-provedores");
  gtk_box_pack_start(GTK_BOX(coluna), lista, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(pagina), coluna);

  auto* s = new Secao{estado, lista, {}};
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-secao-provedores", s,
                         [](gpointer p) { delete static_cast<Secao*>(p); });
  g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* s = static_cast<Secao*>(d);
                     if (s->ouvinte) s->estado.removerOuvinte(s->ouvinte);
                     s->ouvinte = 0;
                   }),
                   s);
  s->ouvinte = estado.adicionarOuvinte([s] { montar(s); });
  montar(s);
  gtk_widget_show_all(pagina);
  return pagina;
}

GtkWidget* ProviderPage(const std::string& presetId) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(pagina, "pagina_provedor_novo");
  gtk_container_set_border_width(GTK_CONTAINER(pagina), 18);
  const Preset* preset = presets::presetById(presetId);
  GtkWidget* titulo = gtk_label_new(preset ? std::string(preset->nome).c_str() : presetId.c_str());
  gtk_widget_set_name(titulo, "provedor-novo-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(pagina), titulo, FALSE, FALSE, 0);
  gtk_widget_show_all(pagina);
  return pagina;
}

void showProviderPicker(GtkWindow* janela, std::function<void(std::string)> aoEscolher) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "escolha_de_provedor");
  gtk_window_set_title(GTK_WINDOW(d), t("Adicionar provedor"));
  if (janela) gtk_window_set_transient_for(GTK_WINDOW(d), janela);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  auto* escolha = new std::function<void(std::string)>(std::move(aoEscolher));
  g_object_set_data_full(G_OBJECT(d), "zerezi-escolha", escolha,
                         [](gpointer p) { delete static_cast<std::function<void(std::string)>*>(p); });
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  for (const auto& p : presets::todos()) {
    GtkWidget* b = gtk_button_new_with_label(std::string(p.nome).c_str());
    gtk_widget_set_name(b, ("preset-" + std::string(p.id)).c_str());
    g_object_set_data_full(G_OBJECT(b), "zerezi-preset", g_strdup(std::string(p.id).c_str()), g_free);
    g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-preset"));
                       auto f = *static_cast<std::function<void(std::string)>*>(
                           g_object_get_data(G_OBJECT(d), "zerezi-escolha"));
                       gtk_widget_destroy(GTK_WIDGET(d));
                       if (f) f(id);
                     }),
                     d);
    gtk_box_pack_start(GTK_BOX(area), b, FALSE, FALSE, 0);
  }
  g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(d);
}

} // namespace zerezi
