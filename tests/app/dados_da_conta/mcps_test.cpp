// The account's MCP server list: first upload, owner switch, queue replay with
// revisions, and commands that must not come from the account.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"
#include "tests/comum/servidores_mcp.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::Mcp;
using zerezi::ServidorMcp;

class McpsTest : public teste::ComConta {
protected:
  void SetUp() override {
    ComConta::SetUp();
    Mcp::instance().usar(*store);
  }
  void TearDown() override {
    Mcp::instance().servidores.clear();
    ComConta::TearDown();
  }

  static ServidorMcp http(const std::string& slug) { return teste::servidorMcpRemoto(slug); }
  static ServidorMcp comando(const std::string& slug) { return teste::servidorMcpPorComando(slug); }

  std::optional<ServidorMcp> servidor(const std::string& slug) {
    auto l = Mcp::instance().comSlug(slug);
    if (l.empty()) return std::nullopt;
    return l.front();
  }

  static json entrada(std::int64_t id, const std::string& operacao, const std::string& slug) {
    json e = {{"id", id}, {"operacao", operacao}, {"slug", slug}};
    if (operacao == "salvar") e["servidor"] = http(slug).toJson();
    return e;
  }

  static json lista(std::vector<json> servidores, std::int64_t revisao) {
    return {{"data", servidores}, {"revision", revisao}};
  }

  void jaSincronizou() { base::rodar(store->setMcpContaDona("conta-ana")); }
};

TEST_F(McpsTest, TheFirstSyncUploadsOnlyTheOwnHttpServersTheAccountLacks) {
  Mcp::instance().servidores = {http("docs"), http("notas"), comando("local"), http("zerezi_casa"),
                                http("ja-na-conta")};
  servico.responder("GET", "/zu/mcps", responde(200, lista({http("ja-na-conta").toJson()}, 3)));
  servico.responder("PUT", "/zu/mcps/docs",
                    responde(200, lista({http("ja-na-conta").toJson(), http("docs").toJson()}, 4)));
  servico.responder(
      "PUT", "/zu/mcps/notas",
      responde(200, lista({http("ja-na-conta").toJson(), http("docs").toJson(), http("notas").toJson()}, 5)));

  base::rodar(dadosDaConta(*estado).sincronizarMcps());

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/mcps", "PUT /zu/mcps/docs @3", "PUT /zu/mcps/notas @4"}))
      << "each queued server has an id of its own, so sending one does not drop the other";
  EXPECT_EQ(json::parse(pedidosA("PUT", "/zu/mcps/docs")[0].corpo)["url"], "https://mcp.exemplo.com/docs");
  EXPECT_TRUE(store->filaSyncMcp().empty());
  EXPECT_EQ(store->mcpContaDona(), "conta-ana");
  EXPECT_TRUE(servidor("docs"));
  EXPECT_TRUE(servidor("notas"));
  ASSERT_TRUE(servidor("local"));
  EXPECT_EQ(servidor("local")->comando, "npx servidor-local") << "the command server stays this device's own";
  EXPECT_TRUE(dadosDaConta(*estado).erroDeMcp.empty());
  EXPECT_FALSE(dadosDaConta(*estado).sincronizandoMcps);
}

TEST_F(McpsTest, AnotherAccountOnThisDeviceDropsThePreviousServersAndQueueFirst) {
  base::rodar(store->setMcpContaDona("conta-bia"));
  Mcp::instance().servidores = {http("da-bia"), comando("meu")};
  base::rodar(store->setFilaSyncMcp({entrada(1, "apagar", "da-bia")}));
  servico.responder("GET", "/zu/mcps", responde(200, lista({http("da-ana").toJson()}, 1)));

  base::rodar(dadosDaConta(*estado).sincronizarMcps());

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/mcps"}));
  EXPECT_FALSE(servidor("da-bia"));
  EXPECT_TRUE(servidor("da-ana"));
  EXPECT_TRUE(servidor("meu"));
  EXPECT_TRUE(store->filaSyncMcp().empty());
  EXPECT_EQ(store->mcpContaDona(), "conta-ana");
}

TEST_F(McpsTest, TheQueueIsReplayedWithTheRevisionAndOneRetryAfterAConflict) {
  jaSincronizou();
  base::rodar(store->setFilaSyncMcp({entrada(1, "salvar", "a"), entrada(1, "salvar", "a"), entrada(2, "apagar", "b")}));
  servico.responder("GET", "/zu/mcps", emSequencia({responde(200, lista({}, 2)), responde(200, lista({}, 5))}));
  servico.responder("PUT", "/zu/mcps/a", emSequencia({conflito(), responde(200, lista({http("a").toJson()}, 6))}));
  servico.responder("DELETE", "/zu/mcps/b", responde(200, lista({http("a").toJson()}, 7)));

  base::rodar(dadosDaConta(*estado).sincronizarMcps());

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/mcps", "PUT /zu/mcps/a @2", "GET /zu/mcps",
                                                "PUT /zu/mcps/a @5", "DELETE /zu/mcps/b @6"}));
  EXPECT_TRUE(store->filaSyncMcp().empty()) << "both entries with id 1 went with one request";
  EXPECT_TRUE(servidor("a"));
  EXPECT_TRUE(dadosDaConta(*estado).erroDeMcp.empty());
}

TEST_F(McpsTest, ASecondConflictLeavesTheEntryFirstAndShowsTheFailure) {
  jaSincronizou();
  base::rodar(store->setFilaSyncMcp({entrada(1, "salvar", "a"), entrada(2, "salvar", "c")}));
  servico.responder("GET", "/zu/mcps", responde(200, lista({}, 2)));
  servico.responder("PUT", "/zu/mcps/a", conflito());

  base::rodar(dadosDaConta(*estado).sincronizarMcps());

  EXPECT_EQ(pedidosA("PUT", "/zu/mcps/a").size(), 2u);
  EXPECT_TRUE(pedidosA("PUT", "/zu/mcps/c").empty());
  auto fila = store->filaSyncMcp();
  ASSERT_EQ(fila.size(), 2u);
  EXPECT_EQ(fila[0]["slug"], "a");
  EXPECT_FALSE(dadosDaConta(*estado).erroDeMcp.empty());
  EXPECT_FALSE(dadosDaConta(*estado).sincronizandoMcps);
}

// An answer without its list must not empty the account's servers here.
TEST_F(McpsTest, AReplyWithoutTheListKeepsTheAccountServers) {
  jaSincronizou();
  Mcp::instance().servidores = {http("da-conta")};
  for (const char* corpo : {R"({"revision":3})", R"({"data":null})", R"({"data":{"x":1}})"}) {
    SCOPED_TRACE(corpo);
    servico.responder("GET", "/zu/mcps", RespostaDoServico{200, corpo});
    base::rodar(dadosDaConta(*estado).sincronizarMcps());
    EXPECT_TRUE(servidor("da-conta"));
    EXPECT_FALSE(dadosDaConta(*estado).erroDeMcp.empty());
  }
  servico.responder("GET", "/zu/mcps", responde(200, lista({}, 4)));
  base::rodar(dadosDaConta(*estado).sincronizarMcps());
  EXPECT_FALSE(servidor("da-conta")) << "an explicit empty list does empty it";
  EXPECT_TRUE(dadosDaConta(*estado).erroDeMcp.empty());
}

// A command from the account would run on this computer: it arrives only as
// a reference to the device it was configured on, and the fence still holds.
TEST_F(McpsTest, AnAccountServerWithACommandIsOnlyAReferenceHere) {
  jaSincronizou();
  json cmd = comando("cmd").toJson();
  cmd["ligado"] = true;
  json processo = http("proc").toJson();
  processo["processo_local"] = true;
  json semCerca = http("sem-cerca").toJson();
  semCerca["url"] = "http://10.0.0.9/mcp";
  semCerca["token_no_cofre"] = true;
  servico.responder("GET", "/zu/mcps", responde(200, lista({cmd, processo, http("web").toJson(), semCerca}, 1)));

  base::rodar(dadosDaConta(*estado).sincronizarMcps());

  ASSERT_TRUE(servidor("cmd"));
  EXPECT_TRUE(servidor("cmd")->referenciaLocal);
  EXPECT_TRUE(servidor("cmd")->comando.empty());
  EXPECT_TRUE(servidor("proc")->referenciaLocal);
  EXPECT_TRUE(servidor("web")->ligado);
  EXPECT_FALSE(servidor("sem-cerca")) << "a token over plain http to another host is kept out";

  base::rodar(Mcp::instance().alternar(*servidor("cmd"), false));
  EXPECT_TRUE(servidor("cmd")->ligado) << "a reference is not switched here";
}

TEST_F(McpsTest, AnOperationQueuedDuringTheReplayGoesInTheSameRun) {
  jaSincronizou();
  base::rodar(store->setFilaSyncMcp({entrada(1, "apagar", "a")}));
  servico.responder("GET", "/zu/mcps", responde(200, lista({}, 1)));
  servico.responder("DELETE", "/zu/mcps/a", [this](const PedidoAoServico&) {
    auto fila = store->filaSyncMcp();
    fila.push_back(entrada(2, "apagar", "c"));
    base::disparar(store->setFilaSyncMcp(fila), "fila durante a sincronia");
    return responde(200, lista({}, 2));
  });
  servico.responder("DELETE", "/zu/mcps/c", responde(200, lista({}, 3)));

  base::rodar(dadosDaConta(*estado).sincronizarMcps());

  EXPECT_EQ(resumo(), (std::vector<std::string>{"GET /zu/mcps", "DELETE /zu/mcps/a @1", "DELETE /zu/mcps/c @2"}));
  EXPECT_TRUE(store->filaSyncMcp().empty());
}

TEST_F(McpsTest, NothingIsAskedWithoutASignedInAccount) {
  sincronizacaoDaConta(*estado).conta.reset();
  base::rodar(dadosDaConta(*estado).sincronizarMcps());
  sincronizacaoDaConta(*estado).conta = zerezi::ZuAccount{};
  base::rodar(dadosDaConta(*estado).sincronizarMcps());
  EXPECT_TRUE(servico.pedidos().empty());
}

} // namespace
