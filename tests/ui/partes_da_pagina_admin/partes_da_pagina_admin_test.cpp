// The staff pages' shared pieces: the ask goes through a client made at that
// moment for the account signed in, a refusal or a missing account comes back
// as the text a page shows, a load says whether its reply may be drawn, and
// the bars are named for screen readers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"

namespace teste_partes_da_pagina_admin {
namespace {

using nlohmann::json;

constexpr const char* kEquipe = "chave-da-equipe";

class PartesDaPaginaAdmin : public teste::EstadoTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    teste::EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    // Staff only, as the service answers every staff route.
    servico.responder("GET", "/zu/admin/analytics", [](const fakes::PedidoAoServico& p) {
      if (p.cabecalho("authorization") != std::string("Bearer ") + kEquipe)
        return fakes::RespostaDoServico{403, R"({"error": {"message": "Acesso restrito à equipe."}})"};
      return fakes::RespostaDoServico{200, R"({"custos": [], "moeda": "BRL"})"};
    });
    carregar = zerezi::pedirComClienteDaConta(
        *estado, [](const zerezi::ZiVidu& c) { return c.adminAnalytics("custos", "", "", 30); });
  }

  // What a page would show: the reply, or the failure's text.
  std::string resultado() {
    try {
      return base::rodar(carregar()).dump();
    } catch (const std::exception& x) {
      return base::semPrefixoDeExcecao(x.what());
    }
  }

  fakes::ServicoDeConta servico;
  std::function<base::Tarefa<json>()> carregar;
};

TEST_F(PartesDaPaginaAdmin, EachLoadAsksWithTheKeyStoredAtThatMoment) {
  adicionarProvedorDaConta(servico.endereco(), "chave-comum");
  EXPECT_NE(resultado().find("Acesso restrito à equipe."), std::string::npos);

  // The key changes after the load was made: the next ask must carry the new one.
  base::rodar(store->writeKey("conta-zerezi", kEquipe));
  EXPECT_EQ(json::parse(resultado()), json::parse(R"({"custos": [], "moeda": "BRL"})"));
  ASSERT_EQ(servico.pedidos().size(), 2u);
  EXPECT_EQ(servico.pedidos()[0].cabecalho("authorization"), "Bearer chave-comum");
  EXPECT_EQ(servico.pedidos()[1].cabecalho("authorization"), std::string("Bearer ") + kEquipe);
  EXPECT_EQ(fakes::camposDaConsulta(servico.pedidos()[1].consulta),
            (std::map<std::string, std::string>{{"aba", "custos"}, {"dias", "30"}}));
}

TEST_F(PartesDaPaginaAdmin, SignedOutItAsksToSignInWithoutAskingTheService) {
  EXPECT_EQ(resultado(), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(PartesDaPaginaAdmin, ALoadSaysWhetherWhatCameBackMayBeDrawn) {
  zerezi::ContextoDaContaApi::definirLeitor([this] { return contaDoEstado(); });
  entrarComo("ana", "Ana", "ana@exemplo.com");
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_object_ref_sink(raiz);
  int carga = 0;
  using Fim = zerezi::FimDaCarga;
  struct Caso {
    const char* nome;
    // What happens while the reply is on the way; then the reply, or a throw.
    std::function<void()> enquanto;
    bool falha;
    Fim esperado;
  };
  std::unique_ptr<zerezi::CargaAdmin> outra;
  const std::vector<Caso> casos = {
      {"a reply", [] {}, false, Fim::resposta},
      {"a failure without its prefix", [] {}, true, Fim::falha},
      {"a later load started", [&] { outra = std::make_unique<zerezi::CargaAdmin>(raiz, carga); }, false,
       Fim::descartada},
      {"another account signed in", [this] { entrarComo("bia", "Bia", "bia@exemplo.com"); }, false, Fim::outraConta},
      {"a failure after the account changed", [this] { entrarComo("ana", "Ana", "ana@exemplo.com"); }, true,
       Fim::outraConta},
      {"the page closed", [&] { gtk_widget_destroy(raiz); }, false, Fim::descartada},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    zerezi::CargaAdmin estaCarga(raiz, carga);
    json resposta;
    std::string falha;
    auto pedido = [&c]() -> base::Tarefa<json> {
      c.enquanto();
      if (c.falha) throw std::runtime_error("Exception: Sem conexão.");
      co_return json{{"ok", true}};
    };
    EXPECT_EQ(base::rodar(estaCarga.esperar(pedido, resposta, falha)), c.esperado);
    EXPECT_EQ(falha, c.falha ? "Sem conexão." : "");
    EXPECT_EQ(resposta, c.falha ? json() : json::parse(R"({"ok": true})"));
  }
  g_object_unref(raiz);
  zerezi::ContextoDaContaApi::definirLeitor({});
}

TEST_F(PartesDaPaginaAdmin, TheBarsAreNamedAndReadAloud) {
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* atualizar = nullptr;
  gtk_container_add(GTK_CONTAINER(caixa), zerezi::barraDeTituloAdmin("Faturas", "pagina-titulo", "pagina-atualizar",
                                                                     &atualizar));
  gtk_container_add(GTK_CONTAINER(caixa), zerezi::barraQuePulsa("pagina-carregando"));
  gtk_container_add(GTK_CONTAINER(janela), caixa);
  gtk_widget_show_all(janela);

  EXPECT_EQ(teste::textoDe(teste::achar(caixa, "pagina-titulo")), "Faturas");
  EXPECT_EQ(teste::achar(caixa, "pagina-atualizar"), atualizar);
  GtkWidget* barra = teste::achar(caixa, "pagina-carregando");
  ASSERT_TRUE(barra);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(barra)), "Carregando...");
  EXPECT_TRUE(teste::controlesMalNomeados(caixa).empty());

  gtk_widget_destroy(janela);
}

} // namespace
} // namespace teste_partes_da_pagina_admin
