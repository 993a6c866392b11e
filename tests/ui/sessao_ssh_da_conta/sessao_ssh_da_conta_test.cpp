// The account guard around the cloud session page, on a real application
// state signed in to the fake account service, in a window with a real page
// stack.
#include "ui/sessao_ssh_da_conta/sessao_ssh_da_conta.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
using teste::textoDe;
using zerezi::AppState;

class SessaoDaConta : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    servico.abrirTerminalDaNuvem();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    pilha->empilhar(gtk_label_new("inicio"));
    gtk_widget_show_all(janela);
    zerezi::Navegador::definirRaiz(pilha.get());
    entrar("conta-1");
  }
  void TearDown() override {
    zerezi::Navegador::definirRaiz(nullptr);
    pilha.reset();
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    EstadoTeste::TearDown();
  }

  void entrar(const std::string& id) {
    zerezi::ProviderProfile casa("conta-zerezi");
    casa.baseUrl = servico.endereco();
    casa.presetId = "zerezi";
    casa.ziVidu = true;
    provedoresEMotores(*estado).providers = {casa};
    base::rodar(store->writeKey(casa.id(), "chave-da-conta"));
    zerezi::ZuAccount conta;
    conta.id = id;
    sincronizacaoDaConta(*estado).conta = conta;
  }
  // Opened as the connections page opens it, and attached.
  void abrir() {
    ASSERT_TRUE(base::rodar(zerezi::abrirSessaoSshDaConta(*estado, *pilha, "c-9", "ana@srv")));
    ASSERT_TRUE(esperarAte([&] { return servico.quadrosDoTerminalDaNuvem().size() == 1; }));
  }
  GtkWidget* guarda() const { return achar(janela, "sessao-ssh-da-conta"); }
  void mudou() { nucleo(*estado).notifyListeners(); }

  fakes::ServicoDeConta servico;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
};

TEST_F(SessaoDaConta, OpensTheCloudTerminalOfTheSignedInAccount) {
  abrir();
  EXPECT_EQ(nlohmann::json::parse(servico.quadrosDoTerminalDaNuvem().front().texto),
            (nlohmann::json{{"api_key", "chave-da-conta"}, {"conexao_id", "c-9"}}));
  EXPECT_EQ(textoDe(achar(janela, "nuvem-titulo")), "ana@srv");
  EXPECT_TRUE(zerezi::sessao_ssh_da_conta::ativa(guarda()));
  EXPECT_EQ(pilha->quantidade(), 2u);
}

TEST_F(SessaoDaConta, WithoutAnAccountProviderNothingOpens) {
  provedoresEMotores(*estado).providers.clear();
  EXPECT_FALSE(base::rodar(zerezi::abrirSessaoSshDaConta(*estado, *pilha, "c-9", "ana@srv")));
  EXPECT_EQ(pilha->quantidade(), 1u);
  EXPECT_EQ(servico.conexoesDoTerminalDaNuvem(), 0);
}

TEST_F(SessaoDaConta, AChangeOfEitherPartOfTheAccountDropsTheTerminalForGood) {
  struct Caso {
    const char* nome;
    std::function<void()> mudar;
    bool cai;
  };
  const std::vector<Caso> casos = {
      {"so a conta local", [&] { base::rodar(store->setContaLocal("outra@local")); }, true},
      {"saiu da conta", [&] { sincronizacaoDaConta(*estado).conta.reset(); }, true},
      {"outra conta", [&] { entrar("conta-2"); }, true},
      {"nada da conta", [&] { sincronizacaoDaConta(*estado).naoLidas = 3; }, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    entrar("conta-1");
    base::rodar(store->setContaLocal(""));
    const std::size_t fechados = servico.fechadosPeloClienteDaNuvem().size();
    const int conexoes = servico.conexoesDoTerminalDaNuvem();
    ASSERT_TRUE(base::rodar(zerezi::abrirSessaoSshDaConta(*estado, *pilha, "c-9", "ana@srv")));
    // Attached: this socket's authentication arrived.
    ASSERT_TRUE(esperarAte([&] {
      const auto& q = servico.quadrosDoTerminalDaNuvem();
      return !q.empty() && q.back().conexao == conexoes + 1;
    }));

    c.mudar();
    mudou();
    EXPECT_EQ(zerezi::sessao_ssh_da_conta::ativa(guarda()), !c.cai);
    EXPECT_EQ(achar(janela, "nuvem-terminal-page") == nullptr, c.cai);
    if (c.cai) {
      EXPECT_EQ(textoDe(achar(janela, "sessao-ssh-aviso")), "A conta mudou durante a conexão. Conecte novamente.");
      EXPECT_EQ(textoDe(achar(janela, "sessao-ssh-titulo")), "Conexões");
      // Detached, not ended: a plain close from this side.
      ASSERT_TRUE(esperarAte([&] { return servico.terminaisDaNuvemAbertos() == 0; }));
      EXPECT_EQ(servico.fechadosPeloClienteDaNuvem().size(), fechados + 1);
      EXPECT_EQ(servico.fechadosPeloClienteDaNuvem().back(), 1000);

      // The account that opened it, back again, does not bring it back.
      entrar("conta-1");
      base::rodar(store->setContaLocal(""));
      mudou();
      EXPECT_FALSE(zerezi::sessao_ssh_da_conta::ativa(guarda()));
      EXPECT_EQ(achar(janela, "nuvem-terminal-page"), nullptr);
      EXPECT_EQ(servico.conexoesDoTerminalDaNuvem(), conexoes + 1);
    } else {
      EXPECT_EQ(achar(janela, "sessao-ssh-aviso"), nullptr);
      EXPECT_EQ(servico.terminaisDaNuvemAbertos(), 1);
    }
    pilha->desempilhar();
    ASSERT_EQ(pilha->quantidade(), 1u);
    ASSERT_TRUE(esperarAte([&] { return servico.terminaisDaNuvemAbertos() == 0; }));
  }
}

TEST_F(SessaoDaConta, BackOnTheNoticeClosesThePage) {
  abrir();
  sincronizacaoDaConta(*estado).conta.reset();
  mudou();
  GtkWidget* voltar = achar(janela, "sessao-ssh-voltar");
  ASSERT_NE(voltar, nullptr);
  EXPECT_EQ(textoDe(gtk_bin_get_child(GTK_BIN(voltar))), "Voltar");
  gtk_button_clicked(GTK_BUTTON(voltar));
  EXPECT_EQ(pilha->quantidade(), 1u);
  EXPECT_EQ(guarda(), nullptr);
}

} // namespace
