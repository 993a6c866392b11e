#pragma once
// A staff page on screen over the fake account service: a window with an
// overlay for the page's notices, the account read from the state, Ana
// signed in. Header only: its users already link GTK and the fake service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace teste {

class PaginaAdminNaTela : public EstadoTeste {
protected:
  PaginaAdminNaTela() = default;
  // `prefixo` names the page's spinner (`prefixo`-carregando) and refresh
  // (`prefixo`-atualizar), which tell `carregou` that a load has ended.
  explicit PaginaAdminNaTela(std::string prefixo) : prefixo_(std::move(prefixo)) {}

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1100, 900);
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    zerezi::ContextoDaContaApi::definirLeitor([this] { return lerConta(); });
    entrarComo("ana", "Ana", "ana@exemplo.com");
  }

  void TearDown() override {
    fechar();
    gtk_widget_destroy(janela);
    esvaziar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    EstadoTeste::TearDown();
  }

  // What the process reads as the account in use.
  virtual zerezi::ContaEmUso lerConta() { return contaDoEstado(); }

  // Puts a freshly made page on screen.
  void mostrar(GtkWidget* nova) {
    pagina = nova;
    gtk_container_add(GTK_CONTAINER(sobreposicao), pagina);
    gtk_widget_show_all(janela);
  }
  void fechar() {
    if (pagina) gtk_widget_destroy(pagina);
    pagina = nullptr;
  }
  bool carregou() {
    return esperarAte([&] {
      return !gtk_widget_get_visible(w(prefixo_ + "-carregando")) && gtk_widget_get_sensitive(w(prefixo_ + "-atualizar"));
    });
  }

  GtkWidget* w(const std::string& nome) const { return pagina ? achar(pagina, nome) : nullptr; }
  // A widget's text while it is shown, empty otherwise.
  std::string visivel(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x) ? textoDe(x) : "";
  }

  fakes::ServicoDeConta servico;
  GtkWidget* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  GtkWidget* pagina = nullptr;

private:
  std::string prefixo_;
};

} // namespace teste
