#pragma once
// A state on the fake account service with its social-login routes, the
// system browser replaced by a recorder, and the browser polls made short.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "core/login_social/login_social.hpp"
#include "motor/canal.hpp"
#include "motor/mensageiro.hpp"
#include "plataforma/plugins.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/login_social_falso.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste {

class ComLoginSocial : public ComServico {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    ComServico::SetUp();
    sincronizacaoDaConta(*estado).enderecoDaConta = [this] { return servico.endereco(); };
    salvo = zerezi::LoginSocial::ritmo();
    zerezi::LoginSocial::ritmo().intervalo = std::chrono::milliseconds(10);
    auto [nativo, app] = motor::Mensageiro::par();
    navegador = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
    navegador->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      const motor::Valor* url = chamada.argumento.em("url");
      abertas.push_back(url ? url->texto() : "");
      if (abre) r.sucesso();
      else r.erro("falhou", "nenhum navegador");
    });
    zerezi::AberturaDeUrls::instance().usarMensageiro(app);
    servico.responder("GET", "/zu/me",
                      responde(200, {{"id", "u1"}, {"email", "pessoa@exemplo.com"}, {"name", "Pessoa"}}));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    for (const char* nome : {"social-termos", "social-prova", "desvincular-dialogo"})
      while (GtkWidget* d = visivelChamada(nome)) gtk_widget_destroy(d);
    girar(std::chrono::milliseconds(50));
    zerezi::LoginSocial::ritmo() = salvo;
    navegador.reset();
    ComServico::TearDown();
  }
  // A shown dialog named `nome`, waited for.
  static GtkWidget* visivelChamada(const std::string& nome) {
    GtkWidget* achada = nullptr;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (nome == gtk_widget_get_name(GTK_WIDGET(l->data)) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        achada = GTK_WIDGET(l->data);
    g_list_free(janelas);
    return achada;
  }
  GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    esperarAte([&] { return (d = visivelChamada(nome)) != nullptr; });
    return d;
  }
  static void clicar(GtkWidget* raiz, const char* nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  static bool visivel(GtkWidget* raiz, const char* nome) {
    GtkWidget* w = achar(raiz, nome);
    return w && gtk_widget_is_visible(w);
  }

  zerezi::LoginSocial::Ritmo salvo;
  fakes::LoginSocialFalso falso{servico};
  std::unique_ptr<motor::CanalDeMetodo> navegador;
  std::vector<std::string> abertas;
  bool abre = true;
  GtkWidget* janela = nullptr;
};

} // namespace teste
