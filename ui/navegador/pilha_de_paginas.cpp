#include "ui/navegador/pilha_de_paginas.hpp"

#include <gtk/gtk.h>

#include <string>

namespace zerezi {

PilhaDePaginas::PilhaDePaginas() {
  sobreposicao_ = gtk_overlay_new();
  g_object_ref_sink(sobreposicao_);
  gtk_widget_set_name(sobreposicao_, "navegador");
  pilha_ = gtk_stack_new();
  gtk_widget_set_name(pilha_, "pilha_de_paginas");
  gtk_stack_set_transition_type(GTK_STACK(pilha_), GTK_STACK_TRANSITION_TYPE_CROSSFADE);
  gtk_stack_set_transition_duration(GTK_STACK(pilha_), 200);
  gtk_stack_set_homogeneous(GTK_STACK(pilha_), FALSE);
  gtk_container_add(GTK_CONTAINER(sobreposicao_), pilha_);
  gtk_widget_show(pilha_);
  gtk_widget_show(sobreposicao_);
}

PilhaDePaginas::~PilhaDePaginas() {
  if (Navegador::raiz() == this) Navegador::definirRaiz(nullptr);
  for (GtkWidget* p : paginas_) g_object_unref(p);
  paginas_.clear();
  gtk_widget_destroy(sobreposicao_);
  g_object_unref(sobreposicao_);
}

GtkWindow* PilhaDePaginas::janela() const {
  GtkWidget* topo = gtk_widget_get_toplevel(sobreposicao_);
  return GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
}

void PilhaDePaginas::empilhar(GtkWidget* pagina) {
  g_object_ref_sink(pagina);
  paginas_.push_back(pagina);
  const std::string nome = "pagina_" + std::to_string(++contador_);
  gtk_widget_show(pagina);
  gtk_stack_add_named(GTK_STACK(pilha_), pagina, nome.c_str());
  mostrarTopo();
  mudancas_.notifyListeners();
}

void PilhaDePaginas::desempilhar() {
  if (paginas_.size() <= 1) return;
  GtkWidget* p = paginas_.back();
  paginas_.pop_back();
  mostrarTopo();
  retirar(p);
  mudancas_.notifyListeners();
}

void PilhaDePaginas::substituir(GtkWidget* pagina) {
  GtkWidget* antiga = paginas_.empty() ? nullptr : paginas_.back();
  if (antiga) paginas_.pop_back();
  g_object_ref_sink(pagina);
  paginas_.push_back(pagina);
  const std::string nome = "pagina_" + std::to_string(++contador_);
  gtk_widget_show(pagina);
  gtk_stack_add_named(GTK_STACK(pilha_), pagina, nome.c_str());
  gtk_stack_set_visible_child(GTK_STACK(pilha_), pagina);
  if (antiga) retirar(antiga);
  mudancas_.notifyListeners();
}

void PilhaDePaginas::voltarAoPrimeiro() {
  if (paginas_.size() <= 1) return;
  std::vector<GtkWidget*> fora(paginas_.begin() + 1, paginas_.end());
  paginas_.resize(1);
  mostrarTopo();
  for (GtkWidget* p : fora) retirar(p);
  mudancas_.notifyListeners();
}

void PilhaDePaginas::mostrarTopo() {
  if (paginas_.empty()) return;
  gtk_stack_set_visible_child(GTK_STACK(pilha_), paginas_.back());
}

void PilhaDePaginas::retirar(GtkWidget* pagina) {
  gtk_container_remove(GTK_CONTAINER(pilha_), pagina);
  gtk_widget_destroy(pagina);
  g_object_unref(pagina);
}

} // namespace zerezi
