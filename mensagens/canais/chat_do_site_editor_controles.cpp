#include <gtk/gtk.h>

#include <memory>

#include "mensagens/canais/chat_do_site_editor_privado.hpp"
#include "textos/idioma.hpp"

// The small controls the editor's form and its live preview share.
namespace zerezi::chat_do_site {

namespace chat_do_site_editor_controles_detalhe {

struct Segmentos {
  EditorDoChatSite* e;
  std::function<std::string()> atual;
  std::function<void(const std::string&)> aoMudar;
  std::vector<std::pair<GtkWidget*, std::string>> botoes;
  bool pintando = false;

  void pintar() {
    pintando = true;
    const std::string v = atual();
    for (auto& [b, valor] : botoes) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), valor == v);
    pintando = false;
  }
};

struct Chips {
  EditorDoChatSite* e;
  std::function<bool(int)> tem;
  std::function<void(int, bool)> mudar;
  std::vector<GtkWidget*> botoes;
  bool pintando = false;

  void pintar() {
    pintando = true;
    for (int d = 0; d < static_cast<int>(botoes.size()); ++d)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(botoes[d]), tem(d));
    pintando = false;
  }
};

} // namespace chat_do_site_editor_controles_detalhe

GtkWidget* segmentos(EditorDoChatSite& e, const std::string& chave,
                     std::vector<std::pair<std::string, std::string>> valoresERotulos,
                     std::function<std::string()> atual, std::function<void(const std::string&)> aoMudar) {
  using chat_do_site_editor_controles_detalhe::Segmentos;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(linha, chave.c_str());
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "linked");
  auto* d = new Segmentos{&e, std::move(atual), std::move(aoMudar), {}};
  g_object_set_data_full(G_OBJECT(linha), "chat-site-segmentos", d,
                         +[](gpointer p) { delete static_cast<Segmentos*>(p); });
  for (const auto& [valor, rotulo] : valoresERotulos) {
    GtkWidget* b = gtk_toggle_button_new_with_label(rotulo.c_str());
    gtk_widget_set_name(b, (chave + "-" + valor).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
    g_object_set_data_full(G_OBJECT(b), "chat-site-valor", g_strdup(valor.c_str()), g_free);
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
                       auto* d = static_cast<Segmentos*>(p);
                       if (d->pintando) return;
                       // A segment cannot be switched off by itself: one is always chosen.
                       if (gtk_toggle_button_get_active(b)) {
                         d->aoMudar(static_cast<const char*>(g_object_get_data(G_OBJECT(b), "chat-site-valor")));
                         d->e->atualizar();
                       }
                       d->pintar();
                     }),
                     d);
    gtk_box_pack_start(GTK_BOX(linha), b, FALSE, FALSE, 0);
    d->botoes.emplace_back(b, valor);
  }
  d->pintar();
  e.aoAtualizar(linha, [d] { d->pintar(); });
  return linha;
}

GtkWidget* chipsDosDias(EditorDoChatSite& e, const std::string& prefixo, std::function<bool(int)> tem,
                        std::function<void(int, bool)> mudar) {
  using chat_do_site_editor_controles_detalhe::Chips;
  static constexpr const char* kDias[] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"};
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, prefixo.c_str());
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 7);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(fluxo), TRUE);
  auto* d = new Chips{&e, std::move(tem), std::move(mudar), {}};
  g_object_set_data_full(G_OBJECT(fluxo), "chat-site-chips", d, +[](gpointer p) { delete static_cast<Chips*>(p); });
  for (int dia = 0; dia < 7; ++dia) {
    GtkWidget* b = gtk_toggle_button_new_with_label(t(kDias[dia]));
    gtk_widget_set_name(b, (prefixo + "-" + std::to_string(dia)).c_str());
    atk_object_set_name(gtk_widget_get_accessible(b), t(kDias[dia]));
    g_object_set_data(G_OBJECT(b), "chat-site-dia", GINT_TO_POINTER(dia));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer p) {
                       auto* d = static_cast<Chips*>(p);
                       if (d->pintando) return;
                       d->mudar(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "chat-site-dia")),
                                gtk_toggle_button_get_active(b));
                       d->e->atualizar();
                     }),
                     d);
    gtk_container_add(GTK_CONTAINER(fluxo), b);
    d->botoes.push_back(b);
  }
  d->pintar();
  e.aoAtualizar(fluxo, [d] { d->pintar(); });
  return fluxo;
}

GtkWidget* nota(const std::string& traduzido, const char* nome) {
  GtkWidget* r = gtk_label_new(traduzido.c_str());
  if (nome) gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  PangoAttrList* pequeno = pango_attr_list_new();
  pango_attr_list_insert(pequeno, pango_attr_scale_new(PANGO_SCALE_SMALL));
  gtk_label_set_attributes(GTK_LABEL(r), pequeno);
  pango_attr_list_unref(pequeno);
  return r;
}

} // namespace zerezi::chat_do_site
