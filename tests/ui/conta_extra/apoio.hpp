#pragma once
// A signed-in state on the fake account service, a window with the root
// navigator, and the system browser replaced by a recorder.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "motor/canal.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/conta_extra_falsa.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste {

// Every address handed to the browser; `recusar` makes it answer that
// nothing could open it.
class NavegadorDoSistema {
public:
  NavegadorDoSistema() {
    auto [app, nativo] = motor::Mensageiro::par();
    plugin_ = std::make_unique<motor::CanalDeMetodo>(nativo, plataforma::canalDoPlugin("abertura_de_urls"));
    plugin_->definirTratador([this](motor::ChamadaDeMetodo chamada, motor::RespostaPendente r) {
      const motor::Valor* url = chamada.argumento.em("url");
      abertos.push_back(url && url->eTexto() ? url->texto() : "");
      if (recusar)
        r.erro("sem_navegador", "nenhum programa abriu");
      else
        r.sucesso();
    });
    zerezi::AberturaDeUrls::instance().usarMensageiro(app);
  }
  std::vector<std::string> abertos;
  bool recusar = false;

private:
  std::unique_ptr<motor::CanalDeMetodo> plugin_;
};

struct TelaDaConta : EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    // A notice an earlier test raised with no window to show it waits listed
    // and would land on this one.
    zerezi::FaixasDoTopo::instance().dispensarAvisosDoApp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    // The page the tests' pages are pushed over, so that they can be popped.
    pilha->empilhar(gtk_label_new("inicio"));
    gtk_widget_show_all(janela);
    zerezi::Navegador::definirRaiz(pilha.get());
  }
  void TearDown() override {
    // Tests that change the account install their own reading of it.
    zerezi::ContextoDaContaApi::definirLeitor({});
    zerezi::Navegador::definirRaiz(nullptr);
    zerezi::FaixasDoTopo::instalar({});
    pilha.reset();
    gtk_widget_destroy(janela);
    girar(std::chrono::milliseconds(20));
    EstadoTeste::TearDown();
  }

  void entrar() {
    zerezi::ProviderProfile casa("conta-zerezi");
    casa.baseUrl = servico.endereco();
    casa.presetId = "zerezi";
    casa.ziVidu = true;
    provedoresEMotores(*estado).providers.push_back(casa);
    base::rodar(store->writeKey(casa.id(), "chave-da-conta"));
  }
  GtkWidget* mostrar(GtkWidget* pagina) {
    pilha->empilhar(pagina);
    gtk_widget_show_all(janela);
    return pagina;
  }
  GtkWidget* w(const std::string& nome) const { return achar(janela, nome); }
  bool visivel(const std::string& nome) const {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  std::string texto(const std::string& nome) const { return textoDe(w(nome)); }
  std::vector<std::string> avisos() const {
    std::vector<std::string> r;
    for (GtkWidget* a : todos(janela, [](GtkWidget* x) { return std::string("aviso_texto") == gtk_widget_get_name(x); }))
      r.push_back(textoDe(a));
    return r;
  }

  fakes::ServicoDeConta servico;
  fakes::ContaExtraFalsa conta{servico};
  NavegadorDoSistema navegador;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

} // namespace teste
