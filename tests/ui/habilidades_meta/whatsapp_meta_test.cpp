// The hub's WhatsApp, Facebook and Instagram flows, against the fake account
// service, with the page state's clock moved.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>

#include "tests/ui/habilidades_meta/apoio.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/esconder_avisos.hpp"
#include "ui/habilidades/estado_habilidades.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::t;

namespace {

base::Tarefa<void> avancar(std::shared_ptr<std::int64_t> agora, std::chrono::milliseconds d) {
  *agora += d.count();
  co_await base::esperar(1ms);
}

class HubMetaTest : public teste::ComMeta {
protected:
  void SetUp() override {
    ComMeta::SetUp();
    servico.atenderHabilidades(json::array({
        {{"id", "whatsapp"}, {"nome", "WhatsApp Business"}, {"categoria", "conexao"}, {"tipo", "conectar"},
         {"conectado", false}},
        {{"id", "meta_paginas"}, {"nome", "Messenger e Instagram"}, {"grupo", "Facebook e Instagram"},
         {"categoria", "conexao"}, {"tipo", "conectar"}, {"conectado", true},
         {"contas_meta", {{{"id", "messenger:pg/1 x"}, {"canal", "messenger"}, {"nome", "Loja"}}}}},
    }));
    e = std::make_unique<zerezi::EstadoHabilidades>(*estado, zerezi::OpcoesHabilidadesPage{});
    e->raiz = pagina;
    // Each pause moves the clock by its length and lasts a millisecond.
    e->relogio.agoraMs = [agora = agora] { return *agora; };
    e->relogio.esperar = [agora = agora](std::chrono::milliseconds d) { return avancar(agora, d); };
    e->aoRecarregarFerramentas = [this] { ++recargasDaCasa; };
  }
  void TearDown() override {
    e->raiz = nullptr;
    e.reset();
    ComMeta::TearDown();
  }

  std::string linhaDaMeta() const {
    auto it = e->estadosDeConexao.find("Meta");
    return it == e->estadosDeConexao.end() ? "" : it->second;
  }
  bool linhaDaMetaEmErro() const {
    auto it = e->errosDeConexao.find("Meta");
    return it != e->errosDeConexao.end() && it->second;
  }
  // Runs a flow that asks nothing more, to its end.
  void ateOFim(base::Tarefa<void> fluxo) {
    auto c = dispararFluxo(std::move(fluxo));
    ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }, 20000ms));
  }
  std::shared_ptr<teste::Corrida<bool>> formularioDaApi(const char* numero, const char* id, const char* token) {
    auto c = dispararFluxo(e->conectarWhatsappApi());
    GtkWidget* d = dialogo("whatsapp-api");
    EXPECT_NE(d, nullptr);
    if (!d) return c;
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(teste::achar(d, "whatsapp-token"))));
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "whatsapp-numero")), numero);
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "whatsapp-phone-number-id")), id);
    gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "whatsapp-token")), token);
    clicar(d, "dialogo-botao-conectar");
    return c;
  }

  std::shared_ptr<std::int64_t> agora = std::make_shared<std::int64_t>(0);
  std::unique_ptr<zerezi::EstadoHabilidades> e;
  int recargasDaCasa = 0;
};

TEST_F(HubMetaTest, TheChoiceOffersBothWaysAndDismissingItStartsNothing) {
  auto c = dispararFluxo(e->conectarWhatsapp());
  GtkWidget* d = dialogo("whatsapp-como");
  ASSERT_NE(d, nullptr);
  EXPECT_NE(teste::achar(d, "whatsapp-modo-coexistencia"), nullptr);
  EXPECT_NE(teste::achar(d, "whatsapp-modo-api"), nullptr);
  teste::girar(30ms);
  int largura = 0, altura = 0;
  gtk_window_get_size(GTK_WINDOW(d), &largura, &altura);
  EXPECT_LE(largura, 470);
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty()) << testing::PrintToString(teste::controlesMalNomeados(d));
  clicar(d, "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_FALSE(e->conectando);
  for (const auto& p : servico.pedidos()) EXPECT_EQ(p.caminho.rfind("/zu/whatsapp", 0), std::string::npos) << p.caminho;
  EXPECT_EQ(dialogoVisivel("whatsapp-api"), nullptr);
}

TEST_F(HubMetaTest, TheApiFormSendsTrimmedValuesAndARefusalTurnsTheLineRedWithoutTheToken) {
  auto c = dispararFluxo(e->conectarWhatsapp());
  clicar(dialogo("whatsapp-como"), "whatsapp-modo-api");
  GtkWidget* d = dialogo("whatsapp-api");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty()) << testing::PrintToString(teste::controlesMalNomeados(d));
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "whatsapp-numero")), " +55 11 90000-0000 ");
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "whatsapp-phone-number-id")), "1234567890\n");
  gtk_entry_set_text(GTK_ENTRY(teste::achar(d, "whatsapp-token")), "  EAAGtoken-permanente ");
  clicar(d, "dialogo-botao-conectar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  auto envios = pedidosDe("POST", "/zu/whatsapp");
  ASSERT_EQ(envios.size(), 1u);
  EXPECT_EQ(json::parse(envios[0].corpo),
            json({{"numero", "+55 11 90000-0000"}, {"phone_number_id", "1234567890"}, {"token", "EAAGtoken-permanente"}}));
  EXPECT_EQ(linhaDaMeta(), t("Conectado com sucesso"));
  EXPECT_FALSE(linhaDaMetaEmErro());
  EXPECT_FALSE(e->conectando);
  EXPECT_FALSE(pedidosDe("GET", "/zu/skills").empty()) << "the catalogue is reloaded";
  EXPECT_EQ(recargasDaCasa, 1) << "the home tools are fetched again";

  // The service refuses, quoting what it was given.
  const std::string token = "EAAGsegredo-que-nao-sai";
  servico.responder("POST", "/zu/whatsapp",
                    responde(400, {{"error", {{"message", "Token " + token + " inválido para este número"}}}}));
  c = formularioDaApi("", "", token.c_str());
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  envios = pedidosDe("POST", "/zu/whatsapp");
  ASSERT_EQ(envios.size(), 2u);
  EXPECT_EQ(json::parse(envios[1].corpo)["numero"], "") << "empty fields go as typed";
  EXPECT_TRUE(linhaDaMetaEmErro());
  EXPECT_NE(linhaDaMeta().find("inválido para este número"), std::string::npos) << linhaDaMeta();
  EXPECT_EQ(linhaDaMeta().find(token), std::string::npos) << "the token never comes back on screen";
  EXPECT_TRUE(teste::esperarAte([&] { return mostra(linhaDaMeta()); }));
  for (const auto& ev : eventos()) EXPECT_EQ(ev.dump().find(token), std::string::npos) << ev.dump();
  EXPECT_FALSE(e->conectando);
}

TEST_F(HubMetaTest, CoexistenceReadsEachAnswerOfTheService) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    const char* linha;
    bool erro;
    bool abre;
  };
  auto ultimaResposta = [&](json r) {
    servico.responder("GET", "/zu/whatsapp/coexistencia/status", [this, r](const fakes::PedidoAoServico&) {
      const int n = ++servico.conexoesDaConta().consultas["coexistencia"];
      return fakes::RespostaDoServico{200, n < 3 ? R"({"status":"pending"})" : r.dump()};
    });
  };
  const std::vector<Caso> casos = {
      {"done in the phone app", [] {}, "WhatsApp Business do celular conectado", false, true},
      {"done another way", [&] { ultimaResposta({{"status", "done"}, {"result", {{"modo", "api"}}}}); },
       "A conexão concluída não é do WhatsApp Business do celular", true, true},
      {"done without a result", [&] { ultimaResposta({{"status", "done"}, {"result", "coexistencia"}}); },
       "A conexão concluída não é do WhatsApp Business do celular", true, true},
      {"error with its text", [&] { ultimaResposta({{"status", "error"}, {"error", "Número já usado na API"}}); },
       "Número já usado na API", true, true},
      {"error without a text", [&] { ultimaResposta({{"status", "error"}}); }, "Não conectou", true, true},
      {"plain http address", [&] { servico.conexoesDaConta().urlDeAutorizacao = "http://autorizar.example/x"; },
       "Não consegui abrir a autorização agora.", true, false},
      {"no browser", [&] { abre = false; }, "Não consegui abrir o navegador.", true, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    servico.atenderConexoes();
    servico.conexoesDaConta() = {};
    abre = true;
    abertas.clear();
    zerezi::MensagensEstado::instance().limpar();
    servico.esquecerPedidos();
    caso.preparar();
    ateOFim(e->conectarWhatsappCoexistencia());
    EXPECT_EQ(linhaDaMeta(), t(caso.linha));
    EXPECT_EQ(linhaDaMetaEmErro(), caso.erro);
    EXPECT_EQ(abertas.size(), caso.abre ? 1u : 0u);
    EXPECT_FALSE(e->conectando);
    EXPECT_EQ(recargasDaCasa, caso.erro ? 0 : 1);
    recargasDaCasa = 0;
    const bool reabriuAsContas = !pedidosDe("GET", "/zu/mensagens/").empty();
    EXPECT_EQ(reabriuAsContas || teste::esperarAte([&] { return !pedidosDe("GET", "/zu/mensagens/").empty(); }, 300ms),
              !caso.erro)
        << "the inbox accounts are reloaded after a connection only";
  }
}

TEST_F(HubMetaTest, CoexistenceWaitsNineHundredSecondsAndAPendingLastErrorShowsQuietly) {
  const std::string ultimo = "O celular ainda não aceitou";
  bool liberar = false;
  servico.responder("GET", "/zu/whatsapp/coexistencia/status", [&](const fakes::PedidoAoServico&) {
    if (liberar) return fakes::RespostaDoServico{200, R"({"status":"done","result":{"modo":"coexistencia"}})"};
    return fakes::RespostaDoServico{200, json{{"status", "pending"}, {"ultimo_erro", "  " + ultimo + " "}}.dump()};
  });
  auto c = dispararFluxo(e->conectarWhatsappCoexistencia());
  ASSERT_TRUE(teste::esperarAte([&] { return linhaDaMeta() == ultimo; }));
  EXPECT_TRUE(linhaDaMetaEmErro());
  EXPECT_TRUE(e->conectando);
  teste::girar(30ms);
  EXPECT_FALSE(mostra(ultimo)) << "a passing error raises no notice";
  EXPECT_FALSE(c->fim);
  liberar = true;
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }, 20000ms));
  EXPECT_EQ(linhaDaMeta(), t("WhatsApp Business do celular conectado"));
  EXPECT_FALSE(linhaDaMetaEmErro());

  // Never done: the wait gives up at 900 seconds, not at the usual 180.
  servico.responder("GET", "/zu/whatsapp/coexistencia/status", responde(200, {{"status", "pending"}}));
  servico.esquecerPedidos();
  *agora = 0;
  ateOFim(e->conectarWhatsappCoexistencia());
  const auto polls = pedidosDe("GET", "/zu/whatsapp/coexistencia/status").size();
  EXPECT_GE(polls, 440u);
  EXPECT_LE(polls, 451u);
  EXPECT_EQ(linhaDaMeta(), t("Não conectou; tente novamente"));
  EXPECT_TRUE(linhaDaMetaEmErro());
}

TEST_F(HubMetaTest, PagesAndInstagramConnectThroughTheInboxAndDisconnectAfterAskingWhich) {
  ateOFim(e->carregar());
  ASSERT_EQ(e->contasMeta().size(), 1u);

  // One account still asks which, then confirms.
  auto c = dispararFluxo(e->desconectarMeta());
  GtkWidget* qual = dialogo("desconectar-meta");
  ASSERT_NE(qual, nullptr);
  GtkWidget* opcao = teste::achar(qual, "desconectar-meta-messenger:pg/1 x");
  ASSERT_NE(opcao, nullptr);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(opcao)), "Messenger · Loja");
  gtk_button_clicked(GTK_BUTTON(opcao));
  GtkWidget* confirmar = dialogo("desconectar-meta-confirmar");
  ASSERT_NE(confirmar, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(confirmar, "dialogo-titulo")), std::string(t("Desconectar")) + "?");
  // The service refuses; the catalogue is read again all the same.
  servico.responderPorPrefixo("DELETE", "/zu/mensagens/meta/conta/", [](const fakes::PedidoAoServico&) {
    return fakes::RespostaDoServico{500, R"({"error":{"message":"Meta não respondeu"}})"};
  });
  servico.esquecerPedidos();
  clicar(confirmar, "dialogo-botao-desconectar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_EQ(pedidosDe("GET", "/zu/skills").size(), 1u);
  EXPECT_TRUE(teste::esperarAte([&] { return mostra("Meta não respondeu"); }));
  EXPECT_FALSE(e->conectando);
  EXPECT_TRUE(e->estadosDeConexao.empty()) << "the Page flows mark no status line";

  // A cancelled confirmation sends nothing.
  servico.esquecerPedidos();
  c = dispararFluxo(e->desconectarMeta());
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo("desconectar-meta"), "desconectar-meta-messenger:pg/1 x")));
  clicar(dialogo("desconectar-meta-confirmar"), "dialogo-botao-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_TRUE(servico.pedidos().empty());

  // Connecting a Page reloads the catalogue, which then lists it.
  meta->paginas = R"([{"page_id":"77","nome":"Nova","ig_id":""}])";
  c = dispararFluxo(e->conectarMetaPaginas());
  EXPECT_TRUE(teste::esperarAte([&] { return e->conectando; }));
  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(escolha, "meta-escolha-messenger-77")), TRUE);
  clicar(escolha, "meta-conectar-escolhidas");
  ASSERT_TRUE(teste::esperarAte([&] { return c->fim; }));
  EXPECT_EQ(e->contasMeta().size(), 2u);
  EXPECT_FALSE(e->conectando);
}

} // namespace
