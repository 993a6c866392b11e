#include "ui/ia_local_page/estado_da_pagina.hpp"

#include <gtk/gtk.h>

#include "ia_local/ia_local.hpp"

namespace zerezi {

EstadoDaPaginaIaLocal::EstadoDaPaginaIaLocal(AppState& a, IaLocal& i)
    : app(a), ia(i), intencao(IntencaoLocal::papear) {}

EstadoDaPaginaIaLocal::~EstadoDaPaginaIaLocal() = default;

void EstadoDaPaginaIaLocal::atualizarPainel(const std::function<void()>& mudanca) {
  if (!mostrada()) return;
  if (mudanca) mudanca();
  repintar();
}

void EstadoDaPaginaIaLocal::repintar() {
  if (mostrada() && _repintar) _repintar();
}

void EstadoDaPaginaIaLocal::irPara(AbaDaIaLocal aba) {
  if (mostrada() && _irPara) _irPara(aba);
}

void EstadoDaPaginaIaLocal::aviso(const std::string&) {}

void EstadoDaPaginaIaLocal::religar() {}

GtkWidget* CartaoLocal(CamposDoCartaoLocal campos) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  for (GtkWidget* f : campos.filhos) gtk_box_pack_start(GTK_BOX(w), f, FALSE, FALSE, 0);
  gtk_widget_show(w);
  return w;
}

GtkWidget* PastilhaLocal(const std::string&, const std::string& texto) {
  GtkWidget* w = gtk_label_new(texto.c_str());
  gtk_widget_show(w);
  return w;
}

GtkWidget* GradeLocal(std::vector<GtkWidget*> filhos) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  for (GtkWidget* f : filhos) gtk_box_pack_start(GTK_BOX(w), f, FALSE, FALSE, 0);
  gtk_widget_show(w);
  return w;
}

} // namespace zerezi
