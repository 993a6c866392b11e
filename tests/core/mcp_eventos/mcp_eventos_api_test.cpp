// The MCP events client against the fake account service and a stand-in MCP
// server with the event tools: the handshake on both sides, its clean-up,
// the account scope and the reports' requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "core/mcp_eventos/relatorio_no_chat.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "tests/fakes/canal_mcp_de_processo.hpp"
#include "tests/fakes/eventos_mcp_falsos.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using nlohmann::json;
using zerezi::McpEventosApi;
using zerezi::ServidorMcp;

class EventosMcpApi : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "eventos-mcp-XXXXXX").string();
    pasta = g_mkdtemp(modelo.data());
    log = pasta + "/chamadas.jsonl";
    base::rodar(store.init(pasta + "/configuracoes.json"));
    McpEventosApi::instance().usar(store);
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      return zerezi::ContaEmUso{servico.endereco(), conta, "conta-zerezi"};
    });
    McpEventosApi::usarCredencial([this]() -> base::Tarefa<std::optional<McpEventosApi::Credencial>> {
      if (conta.empty()) co_return std::nullopt;
      co_return McpEventosApi::Credencial{servico.endereco() + "/", "chave-" + conta};
    });
    McpEventosApi::usarExecutor(&fakes::executarNoCanalDeTeste);
    servidor.nome = "Loja";
    servidor.url = "https://mcp.loja.com.br:8443/mcp?token=x#topo";
  }
  void TearDown() override {
    auto& mcp = zerezi::Mcp::instance();
    for (auto& [slug, canal] : mcp.canais) base::rodar(canal->fechar());
    mcp.canais.clear();
    mcp.ferramentas.clear();
    mcp.estados.clear();
    McpEventosApi::usarExecutor(nullptr);
    McpEventosApi::usarCredencial(nullptr);
    McpEventosApi::instance().soltar();
    zerezi::ContextoDaContaApi::definirLeitor({});
    std::filesystem::remove_all(pasta);
  }

  void ligar(std::vector<std::string> opcoes = {}) {
    std::vector<std::string> argv{"python3", ZEREZI_RAIZ "/tests/fakes/mcp_eventos_falso.py", log};
    argv.insert(argv.end(), opcoes.begin(), opcoes.end());
    base::rodar(fakes::ligarCanalDeTeste(zerezi::Mcp::instance(), servidor,
                                         std::make_shared<fakes::CanalMcpDeProcesso>(argv)));
  }

  // What the stand-in server was asked, in order.
  std::vector<json> chamadas() const {
    std::vector<json> r;
    std::ifstream f(log);
    for (std::string linha; std::getline(f, linha);) r.push_back(json::parse(linha));
    return r;
  }
  std::vector<std::string> chavesRemotas() {
    std::vector<std::string> r;
    for (const auto& c : store.preferencias().chaves())
      if (c.starts_with("mcp_eventos_remoto:")) r.push_back(c);
    return r;
  }
  template <typename T>
  std::string falha(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no failure";
  }

  fakes::ServicoDeConta servico;
  fakes::EventosMcpFalsos eventos{servico};
  zerezi::Store store;
  std::string conta = "conta-ana";
  std::string pasta;
  std::string log;
  ServidorMcp servidor;
};

TEST_F(EventosMcpApi, SwitchingOnSubscribesBothSidesAndKeepsOnlyTheServersId) {
  ligar();
  const auto tipos = base::rodar(McpEventosApi::tipos(zerezi::Mcp::instance(), servidor));
  ASSERT_EQ(tipos.size(), 2u);
  EXPECT_EQ(tipos[1].id, "estoque.baixo");
  EXPECT_EQ(tipos[1].severidadePadrao, "critico");

  const auto a = base::rodar(McpEventosApi::ligarNotificacoes(zerezi::Mcp::instance(), servidor, {"pedido.novo"}));
  EXPECT_EQ(a.id, "sv-1");
  EXPECT_EQ(a.conexaoSlug, "loja");
  EXPECT_EQ(a.estado, "ativa");

  const auto pedidos = servico.pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].caminho, "/zu/mcp-eventos/assinaturas");
  EXPECT_EQ(pedidos[0].cabecalho("Authorization"), "Bearer chave-conta-ana");
  EXPECT_EQ(json::parse(pedidos[0].corpo),
            (json{{"conexao_slug", "loja"},
                  {"tipos", {"pedido.novo"}},
                  {"mcp_url", "https://mcp.loja.com.br:8443/mcp"}}));
  const auto ch = chamadas();
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_EQ(ch[1]["ferramenta"], "notificacoes_assinar");
  EXPECT_EQ(ch[1]["argumentos"], (json{{"url", "https://eventos.exemplo.com/entrada/sv-1"}, {"segredo", "segsv-1"},
                                      {"tipos", {"pedido.novo"}}}));
  // Service address and account percent-encoded, the service's id as it came.
  const std::string porta = servico.endereco().substr(servico.endereco().rfind(':') + 1);
  const std::string chave = "mcp_eventos_remoto:http%3A%2F%2F127.0.0.1%3A" + porta + ":conta-ana:sv-1";
  EXPECT_EQ(store.preferencias().texto(chave), "remoto-sv-1");
  for (const auto& [k, v] : store.preferencias().todos()) {
    if (auto* texto = std::get_if<std::string>(&v)) {
      EXPECT_EQ(texto->find("segsv-1"), std::string::npos) << k;
    }
  }

  const auto lista = base::rodar(McpEventosApi::listarAssinaturas());
  ASSERT_EQ(lista.size(), 1u);
  base::rodar(McpEventosApi::desligarNotificacoes(zerezi::Mcp::instance(), servidor, lista[0]));
  EXPECT_TRUE(eventos.assinaturas.empty());
  EXPECT_EQ(chamadas().back()["argumentos"], (json{{"id", "remoto-sv-1"}}));
  EXPECT_TRUE(chavesRemotas().empty());
}

TEST_F(EventosMcpApi, AFailedHandshakeLeavesNothingBehind) {
  struct Caso {
    const char* nome;
    std::vector<std::string> opcoes;
    std::optional<fakes::RespostaDoServico> servico;
    const char* erro;
    bool cancelaNoServico;
    bool cancelaNoServidor;
    bool semStore = false;
  };
  const char* naoAtivou = "Não foi possível ativar as notificações do MCP.";
  const std::vector<Caso> casos{
      {"server refuses", {"--falhar-assinar"}, std::nullopt, naoAtivou, true, false},
      {"server gives an empty id", {"--assinar-id-vazio"}, std::nullopt, naoAtivou, true, true},
      {"settings cannot keep the id", {}, std::nullopt, naoAtivou, true, true, true},
      {"service address not https", {},
       fakes::RespostaDoServico{200, R"({"id":"sv-9","url":"http://x/y","segredo":"s"})"}, naoAtivou, true, false},
      {"service address with a user", {},
       fakes::RespostaDoServico{200, R"({"id":"sv-9","url":"https://a:b@x/y","segredo":"s"})"}, naoAtivou, true, false},
      {"service gives no secret", {}, fakes::RespostaDoServico{200, R"({"id":"sv-9","url":"https://x/y"})"}, naoAtivou,
       true, false},
      {"service gives no id", {}, fakes::RespostaDoServico{200, R"({"url":"https://x/y","segredo":"s"})"},
       "Assinatura MCP inválida.", false, false},
      {"service fails", {}, fakes::RespostaDoServico{500, "{}"}, "Não consegui falar com o servidor. Tente de novo.",
       false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    zerezi::Mcp::instance().canais.clear();
    std::filesystem::remove(log);
    ligar(c.opcoes);
    eventos.proximaAssinatura = c.servico;
    servico.esquecerPedidos();
    if (c.semStore) McpEventosApi::instance().soltar();
    EXPECT_EQ(falha(McpEventosApi::ligarNotificacoes(zerezi::Mcp::instance(), servidor, {"pedido.novo"})), c.erro);
    McpEventosApi::instance().usar(store);
    EXPECT_TRUE(eventos.assinaturas.empty());
    EXPECT_TRUE(chavesRemotas().empty());
    bool cancelou = false;
    for (const auto& p : servico.pedidos()) cancelou = cancelou || p.metodo == "DELETE";
    EXPECT_EQ(cancelou, c.cancelaNoServico);
    cancelou = false;
    for (const auto& ch : chamadas()) cancelou = cancelou || ch["ferramenta"] == "notificacoes_cancelar";
    EXPECT_EQ(cancelou, c.cancelaNoServidor);
  }
}

TEST_F(EventosMcpApi, AServerWithoutTheEventToolsOrNoTypesIsRefusedBeforeAnyRequest) {
  ligar({"--sem-cancelar"});
  EXPECT_EQ(falha(McpEventosApi::ligarNotificacoes(zerezi::Mcp::instance(), servidor, {"pedido.novo"})),
            "MCP ou tipos incompatíveis.");
  zerezi::Mcp::instance().canais.clear();
  ligar();
  EXPECT_EQ(falha(McpEventosApi::ligarNotificacoes(zerezi::Mcp::instance(), servidor, {})),
            "MCP ou tipos incompatíveis.");
  zerezi::AssinaturaDeEventos outra{"sv-1", "outra", {"x"}, "ativa"};
  EXPECT_EQ(falha(McpEventosApi::desligarNotificacoes(zerezi::Mcp::instance(), servidor, outra)),
            "Conexão MCP inválida.");
  EXPECT_TRUE(servico.pedidos().empty());
  zerezi::AssinaturaDeEventos semId{"sv-7", "loja", {"x"}, "ativa"};
  EXPECT_EQ(falha(McpEventosApi::desligarNotificacoes(zerezi::Mcp::instance(), servidor, semId)),
            "Não foi possível cancelar a assinatura remota do MCP.");
  ASSERT_EQ(servico.pedidos().size(), 1u) << "the service side is cancelled all the same";
  EXPECT_EQ(servico.pedidos()[0].metodo, "DELETE");
}

TEST_F(EventosMcpApi, PreferencesGoAsTheServiceReadsThem) {
  EXPECT_TRUE(base::rodar(McpEventosApi::preferencias("loja")).destinatarios.empty()) << "an empty body is {}";
  EXPECT_EQ(servico.pedidos().back().consulta, "conexao_slug=loja");
  zerezi::PreferenciasDeEventos p;
  p.tiposDesligados = {"estoque.baixo"};
  p.descansoInicio = 1320;
  p.destinatarios = {{"ana", true}, {"bia", false}, {"caio", true}};
  base::rodar(McpEventosApi::salvarPreferencias("loja", p));
  EXPECT_EQ(servico.pedidos().back().corpo,
            R"({"conexao_slug":"loja","tipos_desligados":["estoque.baixo"],"silenciado_ate":0,)"
            R"("descanso_inicio":"22:00","descanso_fim":null,"destinatarios":["ana","caio"],)"
            R"("fuso":"America/Sao_Paulo"})");
  const auto lida = base::rodar(McpEventosApi::preferencias("loja"));
  EXPECT_EQ(lida.descansoInicio, 1320);
  EXPECT_EQ(lida.destinatarios.size(), 2u);
}

TEST_F(EventosMcpApi, ReportsTravelWithTheirSchedule) {
  const zerezi::AgendaDeRelatorio agenda{"semanal", {0}, std::nullopt, 9, 0};
  const auto criado = base::rodar(McpEventosApi::criarRelatorio(agenda, "America/Sao_Paulo", "http://interno/mcp",
                                                                "Vendas", "as vendas da semana", "loja"));
  EXPECT_EQ(criado.id, "rel-1");
  EXPECT_EQ(servico.pedidos().back().corpo,
            R"({"conexao_slug":"loja","nome":"Vendas","pedido":"as vendas da semana",)"
            R"("agenda":{"freq":"semanal","dias_semana":[0],"dia_mes":null,"hora":9,"minuto":0},)"
            R"("fuso":"America/Sao_Paulo"})")
      << "no mcp_url for an address that is not public";
  base::rodar(McpEventosApi::pausarRelatorio("rel-1"));
  EXPECT_TRUE(base::rodar(McpEventosApi::listarRelatorios()).at(0).pausado);
  base::rodar(McpEventosApi::retomarRelatorio("rel-1"));
  base::rodar(McpEventosApi::editarRelatorio("rel-1", agenda, "UTC", "Vendas 2", "outro pedido"));
  const auto lidos = base::rodar(McpEventosApi::listarRelatorios());
  EXPECT_FALSE(lidos.at(0).pausado);
  EXPECT_EQ(lidos.at(0).nome, "Vendas 2");
  base::rodar(McpEventosApi::removerRelatorio("rel-1"));
  EXPECT_TRUE(base::rodar(McpEventosApi::listarRelatorios()).empty());

  eventos.relatorio({{"id", "ruim"}, {"conexao_slug", "loja"}, {"estado", "ativa"}});
  EXPECT_EQ(falha(McpEventosApi::listarRelatorios()), "Eventos MCP: dados inválidos.") << "one bad report fails all";
  servico.responder("GET", "/zu/mcp-relatorios", fakes::RespostaDoServico{200, R"({"relatorios":{}})"});
  EXPECT_EQ(falha(McpEventosApi::listarRelatorios()), "Lista MCP inválida.");
  servico.responder("GET", "/zu/mcp-relatorios", fakes::RespostaDoServico{200, "[1]"});
  EXPECT_EQ(falha(McpEventosApi::listarRelatorios()), "Eventos MCP: dados inválidos.");
}

TEST_F(EventosMcpApi, WithoutAnAccountNothingIsSent) {
  conta.clear();
  EXPECT_EQ(falha(McpEventosApi::listarAssinaturas()), "Entre na sua conta Zerezi.");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(EventosMcpApi, AnAnswerAfterTheAccountIsForgottenIsDropped) {
  servico.responder("GET", "/zu/mcp-relatorios",
                    fakes::RespostaDoServico{200, R"({"relatorios":[]})", {}, std::chrono::milliseconds(300)});
  auto lista = McpEventosApi::listarRelatorios();
  bool esqueceu = false;
  const unsigned fonte = g_timeout_add(50, [](gpointer d) {
    McpEventosApi::esquecer();
    *static_cast<bool*>(d) = true;
    return G_SOURCE_REMOVE;
  }, &esqueceu);
  const auto geracao = McpEventosApi::instance().geracao();
  EXPECT_EQ(falha(std::move(lista)), "A conta mudou. Abra a conversa novamente.");
  EXPECT_TRUE(esqueceu);
  (void)fonte;
  EXPECT_EQ(McpEventosApi::instance().geracao(), geracao + 1);
  EXPECT_FALSE(McpEventosApi::instance().temCliente());
  EXPECT_TRUE(base::rodar(McpEventosApi::listarRelatorios()).empty()) << "the next request opens a new client";
  EXPECT_TRUE(McpEventosApi::instance().temCliente());

  // Another account signed in while a request waited: its answer is dropped too.
  servico.responder("GET", "/zu/mcp-relatorios",
                    fakes::RespostaDoServico{200, R"({"relatorios":[]})", {}, std::chrono::milliseconds(200)});
  auto outra = McpEventosApi::listarRelatorios();
  g_timeout_add(50, [](gpointer d) {
    *static_cast<std::string*>(d) = "conta-bia";
    return G_SOURCE_REMOVE;
  }, &conta);
  EXPECT_EQ(falha(std::move(outra)), "A conta mudou. Abra a conversa novamente.");
}

TEST_F(EventosMcpApi, AReportAskedInTheChatIsNamedAfterItsRequestAndNeverFails) {
  std::string pedido;
  for (int i = 0; i < 70; ++i) pedido += "é";
  const std::string nome = pedido.substr(0, 120); // 60 code points of two bytes
  const zerezi::RelatorioReconhecido criar{{"criar", pedido, zerezi::AgendaDeRelatorio{"mensal", {}, 5, 7, 30}},
                                           servidor};
  EXPECT_EQ(base::rodar(zerezi::executarRelatorioNoChat(criar, "America/Sao_Paulo")),
            "Pronto: vou mandar «" + nome + "» dia 5 de cada mês às 07:30 aqui no Zerezi.");
  ASSERT_EQ(eventos.relatorios.size(), 1u);
  EXPECT_EQ(eventos.relatorios[0]["nome"], nome);
  EXPECT_EQ(eventos.relatorios[0]["pedido"], pedido);
  EXPECT_EQ(eventos.relatorios[0]["fuso"], "America/Sao_Paulo");

  const zerezi::RelatorioReconhecido remover{{"remover", "nada", std::nullopt}, servidor};
  EXPECT_EQ(base::rodar(zerezi::executarRelatorioNoChat(remover, "")),
            "Diga o nome exato do relatório.\n«" + nome + "»");
  servidor.nome = "Outra";
  const zerezi::RelatorioReconhecido deOutra{{"remover", "nada", std::nullopt}, servidor};
  EXPECT_EQ(base::rodar(zerezi::executarRelatorioNoChat(deOutra, "")),
            "Diga o nome exato do relatório.\nNenhum relatório programado nesta conexão.");
  conta.clear();
  EXPECT_EQ(base::rodar(zerezi::executarRelatorioNoChat(criar, "UTC")),
            "Não consegui atualizar o relatório. Tente novamente.");
}

// The account changes while the server subscribes: nothing read for the old
// account is stored under the new one.
TEST_F(EventosMcpApi, AnAccountChangeDuringTheHandshakeStoresNothing) {
  ligar();
  McpEventosApi::usarExecutor([this](zerezi::Mcp& mcp, std::string nome, zerezi::ValorJson argumentos) {
    if (nome.ends_with("__notificacoes_assinar")) conta = "conta-bia";
    return fakes::executarNoCanalDeTeste(mcp, std::move(nome), std::move(argumentos));
  });
  EXPECT_EQ(falha(McpEventosApi::ligarNotificacoes(zerezi::Mcp::instance(), servidor, {"pedido.novo"})),
            "A conta mudou. Abra a conversa novamente.");
  EXPECT_TRUE(chavesRemotas().empty());
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.metodo, "DELETE") << "no request for the other account";
}

TEST(UrlPublicaDoMcp, OnlyPlainHttpsAddressesAreShared) {
  struct Caso {
    const char* endereco;
    const char* publica;
  };
  for (const Caso& c : std::vector<Caso>{{" https://mcp.exemplo.com/v1?k=1#x ", "https://mcp.exemplo.com/v1"},
                                         {"https://mcp.exemplo.com:8443", "https://mcp.exemplo.com:8443"},
                                         {"https://mcp.exemplo.com:443/a", "https://mcp.exemplo.com:443/a"},
                                         {"http://mcp.exemplo.com/v1", ""},
                                         {"https://ana:senha@mcp.exemplo.com/", ""},
                                         {"https:///sem-host", ""},
                                         {"não é endereço", ""},
                                         {"", ""}}) {
    SCOPED_TRACE(c.endereco);
    EXPECT_EQ(McpEventosApi::urlPublicaDoMcp(c.endereco), c.publica);
  }
}

} // namespace
