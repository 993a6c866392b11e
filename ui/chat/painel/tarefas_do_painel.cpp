#include "ui/chat/painel/tarefas_do_painel.hpp"

#include <gtk/gtk.h>

#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct Lista {
  std::string conversaId;
  GtkWidget* caixa = nullptr;
  base::Ouvivel::Id ouvinte = 0;

  void mostrar() {
    if (!caixa) return;
    gtk::esvaziar(caixa);
    int n = 0;
    for (const auto& tarefa : Tarefas::instance().visiveis()) {
      if (tarefa.conversaId != conversaId) continue;
      ++n;
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_name(linha, ("tarefa-" + tarefa.id).c_str());
      GtkWidget* titulo = gtk_label_new(tarefa.titulo.empty() ? tarefa.comando.c_str() : tarefa.titulo.c_str());
      gtk_label_set_xalign(GTK_LABEL(titulo), 0);
      gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
      GtkWidget* estado = gtk_label_new(t(nomeDoEstado(tarefa.estado)));
      gtk_style_context_add_class(gtk_widget_get_style_context(estado), "dim-label");
      gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(linha), estado, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
    if (n == 0) {
      GtkWidget* vazio = gtk_label_new(t("Nenhuma tarefa nesta conversa."));
      gtk_widget_set_name(vazio, "tarefas-vazias");
      gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
      gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(caixa);
  }

  void parar() {
    if (ouvinte) Tarefas::instance().removerOuvinte(ouvinte);
    ouvinte = 0;
    caixa = nullptr;
  }
};

} // namespace

GtkWidget* TarefasDoPainel(std::string conversaId) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "tarefas-do-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  auto* l = new Lista{.conversaId = std::move(conversaId)};
  l->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(l->caixa), 8);
  gtk_container_add(GTK_CONTAINER(rolagem), l->caixa);
  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-tarefas-do-painel", l, [](gpointer d) {
    auto* l = static_cast<Lista*>(d);
    l->parar();
    delete l;
  });
  g_signal_connect(rolagem, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Lista*>(d)->parar(); }), l);
  l->ouvinte = Tarefas::instance().adicionarOuvinte([l] { l->mostrar(); });
  l->mostrar();
  return rolagem;
}

} // namespace zerezi
