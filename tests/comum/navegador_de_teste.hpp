#pragma once
// A root navigator over a plain window, for tests of services that ask the
// person through a dialog.
#include <gtk/gtk.h>

#include <vector>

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

// One that keeps every page pushed on it, for a test to look at, and
// destroys them with itself.
class NavegadorQueGuarda : public NavegadorDeTeste {
public:
  using NavegadorDeTeste::NavegadorDeTeste;
  ~NavegadorQueGuarda() override {
    for (GtkWidget* p : empilhadas) {
      gtk_widget_destroy(p);
      g_object_unref(p);
    }
  }
  void empilhar(GtkWidget* p) override { empilhadas.push_back(GTK_WIDGET(g_object_ref_sink(p))); }

  std::vector<GtkWidget*> empilhadas; // in the order pushed
};

} // namespace teste
