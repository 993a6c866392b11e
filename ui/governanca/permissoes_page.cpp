#include "ui/governanca/permissoes_page.hpp"

#include <gtk/gtk.h>

#include <string>

#include "base/tarefa.hpp"
#include "core/governanca/politica.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr Permissao kOpcoes[] = {Permissao::negar, Permissao::perguntar, Permissao::permitir};

const char* rotuloDe(Permissao p) {
  switch (p) {
  case Permissao::negar: return "Negar";
  case Permissao::perguntar: return "Perguntar";
  case Permissao::permitir: return "Permitir";
  }
  return "Negar";
}

struct Pagina {
  GtkWidget* raiz = nullptr;
  GtkWidget* escolhas[std::size(kCapacidades)] = {};
  base::Ouvivel::Id ouvinte = 0;
  bool lendo = false;
};

void ler(Pagina& p) {
  const auto atuais = Permissoes::instance().fotografia();
  p.lendo = true;
  for (std::size_t i = 0; i < std::size(kCapacidades); ++i) {
    auto it = atuais.find(idDe(kCapacidades[i]));
    if (it != atuais.end()) gtk_combo_box_set_active_id(GTK_COMBO_BOX(p.escolhas[i]), it->second.c_str());
  }
  p.lendo = false;
}

} // namespace

GtkWidget* PermissoesPage() {
  auto* p = new Pagina();
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  p->raiz = rolagem;
  gtk_widget_set_name(rolagem, "pagina-de-permissoes");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 24);
  GtkWidget* titulo = gtk_label_new(t("Permissões"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "title-2");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 4);
  GtkWidget* grade = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grade), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grade), 16);
  for (std::size_t i = 0; i < std::size(kCapacidades); ++i) {
    const Capacidade c = kCapacidades[i];
    GtkWidget* nome = gtk_label_new(t(nomeDe(c)));
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_widget_set_hexpand(nome, TRUE);
    GtkWidget* escolha = gtk_combo_box_text_new();
    gtk_widget_set_name(escolha, (std::string("porta-") + idDe(c)).c_str());
    for (Permissao v : kOpcoes) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(escolha), nomeDe(v), t(rotuloDe(v)));
    p->escolhas[i] = escolha;
    g_object_set_data(G_OBJECT(escolha), "zerezi-capacidade", GINT_TO_POINTER(static_cast<int>(c)));
    g_signal_connect(escolha, "changed", G_CALLBACK(+[](GtkComboBox* b, gpointer d) {
                       if (static_cast<Pagina*>(d)->lendo) return;
                       const char* id = gtk_combo_box_get_active_id(b);
                       if (!id) return;
                       const auto c = static_cast<Capacidade>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-capacidade")));
                       for (Permissao v : kOpcoes)
                         if (std::string(nomeDe(v)) == id) base::disparar(definirPorta(c, v), "porta da permissão");
                     }),
                     p);
    gtk_grid_attach(GTK_GRID(grade), nome, 0, static_cast<int>(i), 1, 1);
    gtk_grid_attach(GTK_GRID(grade), escolha, 1, static_cast<int>(i), 1, 1);
  }
  gtk_box_pack_start(GTK_BOX(coluna), grade, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  ler(*p);
  p->ouvinte = avisosDaPolitica().adicionarOuvinte([p] { ler(*p); });
  g_signal_connect(rolagem, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     if (p->ouvinte) avisosDaPolitica().removerOuvinte(p->ouvinte);
                     p->ouvinte = 0;
                   }),
                   p);
  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-pagina-de-permissoes", p,
                         [](gpointer d) { delete static_cast<Pagina*>(d); });
  gtk_widget_show_all(rolagem);
  return rolagem;
}

} // namespace zerezi
