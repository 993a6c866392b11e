#pragma once
// A root navigator over a plain window, for tests of services that ask the
// person through a dialog.
#include <gtk/gtk.h>

#include "app/janela/navegador.hpp"

namespace teste {

class NavegadorDeTeste : public zerezi::Navegador {
public:
  // A window of its own, destroyed with it.
  NavegadorDeTeste() : janela_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), propria_(true) {}
  // Someone else's window.
  explicit NavegadorDeTeste(GtkWindow* janela) : janela_(janela) {}
  ~NavegadorDeTeste() override {
    if (propria_) gtk_widget_destroy(GTK_WIDGET(janela_));
  }
  NavegadorDeTeste(const NavegadorDeTeste&) = delete;
  NavegadorDeTeste& operator=(const NavegadorDeTeste&) = delete;

  GtkWindow* janela() const override { return janela_; }
  bool temTelaAtual() const override { return tela; }
  GtkWidget* sobreposicao() const override { return nullptr; }
  void empilhar(GtkWidget*) override {}
  void desempilhar() override {}
  void substituir(GtkWidget*) override {}
  void voltarAoPrimeiro() override {}

  // Whether a page is showing.
  bool tela = true;

private:
  GtkWindow* janela_;
  bool propria_ = false;
};

} // namespace teste
