#pragma once
// A window of a given width whose root navigator holds a settings page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/desktop/bandeja.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/settings_page/publico/settings_page.hpp"

namespace teste {

struct JanelaDosAjustes : EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    // As in the main window's process.
    zerezi::Bandeja::instance().encerrar = []() -> base::Tarefa<void> { co_return; };
  }
  void TearDown() override {
    zerezi::Bandeja::instance().encerrar = nullptr;
    fechar();
    EstadoTeste::TearDown();
  }
  void fechar() {
    if (!janela) return;
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    janela = nullptr;
    girar(std::chrono::milliseconds(30));
  }
  // Opens the settings at `destino` in a window `largura` wide.
  void abrir(const std::string& destino, int largura) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 700);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    girar(std::chrono::milliseconds(30));
    pilha->empilhar(gtk_label_new("chat"));
    pagina = zerezi::SettingsPage(*estado, destino);
    pilha->empilhar(pagina);
    girar(std::chrono::milliseconds(60));
  }
  GtkWidget* w(const std::string& nome) { return achar(pilha->widget(), nome); }
  bool visivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_drawable(x);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    girar(std::chrono::milliseconds(60));
  }
  bool selecionado(const std::string& nome) {
    GtkWidget* b = w(nome);
    return b && gtk_style_context_has_class(gtk_widget_get_style_context(b), "selecionado");
  }
  void buscar(const std::string& texto) {
    gtk_entry_set_text(GTK_ENTRY(w("pesquisa-ajustes")), texto.c_str());
    girar(std::chrono::milliseconds(30));
  }

  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

} // namespace teste
