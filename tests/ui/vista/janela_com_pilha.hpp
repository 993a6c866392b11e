#pragma once
// A window whose root navigator is a page stack over a first page, so that
// the pages a test pushes can be popped; a fixture takes it as a base.
#include <gtk/gtk.h>

#include <chrono>
#include <memory>

#include "tests/comum/laco.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste {

struct JanelaComPilha {
  void abrirJanela(int largura = 900, int altura = 700) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    pilha->empilhar(gtk_label_new("inicio"));
    gtk_widget_show_all(janela);
    zerezi::Navegador::definirRaiz(pilha.get());
  }
  void fecharJanela() {
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    girar(std::chrono::milliseconds(20));
  }

  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

} // namespace teste
