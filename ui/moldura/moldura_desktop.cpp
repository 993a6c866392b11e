#include "ui/moldura/moldura_desktop.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/moldura/telas_no_layout.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace zerezi {

namespace {

struct Acoes {
  AcoesDaMoldura acoes;
  GtkWidget* voltar = nullptr;
  PilhaDePaginas* navegador = nullptr;
  std::weak_ptr<void> vidaDoNavegador;
  base::Ouvivel::Id ouvinte = 0;

  void largar() {
    if (navegador && ouvinte && !vidaDoNavegador.expired()) navegador->mudancas().removerOuvinte(ouvinte);
    navegador = nullptr;
    ouvinte = 0;
  }
};

GtkWidget* botao(const char* nome, const char* icone, const char* dica, std::function<void()>* acao) {
  GtkWidget* b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(b, nome);
  gtk_widget_set_tooltip_text(b, dica);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* f = static_cast<std::function<void()>*>(d);
                     if (*f) (*f)();
                   }),
                   acao);
  return b;
}

void seguir(Acoes* a) {
  if (!a->voltar || !a->navegador || a->vidaDoNavegador.expired()) return;
  gtk_widget_set_sensitive(a->voltar, a->navegador->podeVoltar() || TelasNoLayout::emUso());
}

} // namespace

GtkWidget* MolduraDesktopZerezi(GtkWidget* conteudo, const std::string& versao, AcoesDaMoldura acoes) {
  auto* a = new Acoes{std::move(acoes)};
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(moldura, "moldura_desktop");
  g_object_set_data_full(G_OBJECT(moldura), "zerezi-acoes", a, [](gpointer p) {
    auto* a = static_cast<Acoes*>(p);
    a->largar();
    delete a;
  });

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(barra, "moldura_barra");
  gtk_style_context_add_class(gtk_widget_get_style_context(barra), "barra-de-titulo");

  a->voltar = botao("moldura_voltar", "go-previous-symbolic", t("Voltar"), &a->acoes.voltar);
  gtk_widget_set_sensitive(a->voltar, FALSE);
  gtk_box_pack_start(GTK_BOX(barra), a->voltar, FALSE, FALSE, 0);

  GtkWidget* titulo = gtk_label_new(t("Chat Zerezi IA"));
  gtk_widget_set_name(titulo, "moldura_titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), titulo, FALSE, FALSE, 6);
  if (!versao.empty()) {
    GtkWidget* v = gtk_label_new(("v" + versao).c_str());
    gtk_widget_set_name(v, "moldura_versao");
    gtk_style_context_add_class(gtk_widget_get_style_context(v), "dim-label");
    gtk_box_pack_start(GTK_BOX(barra), v, FALSE, FALSE, 0);
  }

  GtkWidget* sobre = botao("moldura_sobre", "help-about-symbolic", t("Sobre"), &a->acoes.sobre);
  gtk_box_pack_end(GTK_BOX(barra), sobre, FALSE, FALSE, 0);
  if (a->acoes.relatarProblema) {
    GtkWidget* relatar = botao("moldura_relatar", "dialog-warning-symbolic", t("Relatar um problema"),
                               &a->acoes.relatarProblema);
    gtk_box_pack_end(GTK_BOX(barra), relatar, FALSE, FALSE, 0);
  }
  GtkWidget* ajustes = botao("moldura_ajustes", "emblem-system-symbolic", t("Ajustes"), &a->acoes.ajustes);
  gtk_box_pack_end(GTK_BOX(barra), ajustes, FALSE, FALSE, 0);
  GtkWidget* novo = botao("moldura_novo_chat", "document-new-symbolic", t("Novo chat"), &a->acoes.novoChat);
  gtk_box_pack_end(GTK_BOX(barra), novo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(moldura), barra, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moldura), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moldura), conteudo, TRUE, TRUE, 0);
  gtk_widget_show_all(moldura);
  return moldura;
}

void NavegacaoDaBarraDesktop(GtkWidget* moldura, PilhaDePaginas& navegador) {
  auto* a = static_cast<Acoes*>(g_object_get_data(G_OBJECT(moldura), "zerezi-acoes"));
  if (!a) return;
  a->largar();
  a->navegador = &navegador;
  a->vidaDoNavegador = navegador.vida();
  a->ouvinte = navegador.mudancas().adicionarOuvinte([a] { seguir(a); });
  seguir(a);
}

GtkWidget* AreaSeguraDoTablet(GtkWidget* pagina) {
  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(area, "area_segura");
  gtk_box_pack_start(GTK_BOX(area), pagina, TRUE, TRUE, 0);
  gtk_widget_show(area);
  return area;
}

} // namespace zerezi
