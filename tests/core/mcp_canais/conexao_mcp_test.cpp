// The connection life cycle of `Mcp` over the stdio stand-in: states and
// error texts, the tool list's fields and pages, change notifications, two
// overlapping connections of one server, and closing everything.
#include <signal.h>

#include <gtest/gtest.h>

#include "core/mcp/cerca_mcp.hpp"
#include "tests/core/mcp_canais/apoio_canais.hpp"

namespace {

using namespace teste_mcp;
using zerezi::EstadoMcp;
using zerezi::Mcp;
using zerezi::ServidorMcp;

void conectarMcpAteOFim(Mcp& mcp, const ServidorMcp& s) { base::rodar(mcp.conectar(s)); }

std::vector<std::string> nomesDasFerramentasMcp(const std::vector<zerezi::FerramentaMcp>& lista) {
  std::vector<std::string> r;
  for (const auto& f : lista) r.push_back(f.name);
  return r;
}

struct McpComSubstituto {
  McpComSubstituto(const std::string& flags = "") {
    servidor = servidorLocal("sub", comandoDoSubstituto(flags, pasta / "pid"));
    mcp.servidores.push_back(servidor);
    ouvinte = mcp.adicionarOuvinte([this] { ++avisos; });
  }
  ~McpComSubstituto() { base::rodar(mcp.fecharTodos()); }
  PastaMcp pasta;
  Mcp mcp;
  ServidorMcp servidor;
  base::Ouvivel::Id ouvinte = 0;
  int avisos = 0;
};

TEST(ConexaoMcp, AConnectionListsTheToolsWithTheirFields) {
  McpComSubstituto t;
  conectarMcpAteOFim(t.mcp, t.servidor);
  EXPECT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::pronto);
  EXPECT_EQ(t.mcp.erroDe(t.servidor), "");
  const auto lista = t.mcp.ferramentasDe(t.servidor);
  EXPECT_EQ(nomesDasFerramentasMcp(lista), (std::vector<std::string>{"eco", "grande", "dormir", "morrer", "mudar"}));
  EXPECT_EQ(lista[0].servidor, "sub");
  EXPECT_EQ(lista[0].description, "Devolve o texto.");
  EXPECT_FALSE(lista[0].pedeConfirmacao);
  // Without a schema: an empty object schema; destructive: confirmation.
  EXPECT_EQ(lista[3].inputSchema.json(), (Json{{"type", "object"}, {"properties", Json::object()}}));
  EXPECT_TRUE(lista[3].pedeConfirmacao);
  EXPECT_TRUE(t.mcp.canais.count("sub"));
  EXPECT_GT(t.mcp.lidasEm["sub"], 0);
}

TEST(ConexaoMcp, PagesAreFollowedUpToTwenty) {
  struct Caso {
    const char* flags;
    std::size_t ferramentas;
  };
  for (const Caso& c : {Caso{"--paginas 3", 3}, Caso{"--cursor-sem-fim", 20}}) {
    SCOPED_TRACE(c.flags);
    McpComSubstituto t(c.flags);
    conectarMcpAteOFim(t.mcp, t.servidor);
    ASSERT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::pronto) << t.mcp.erroDe(t.servidor);
    EXPECT_EQ(t.mcp.ferramentasDe(t.servidor).size(), c.ferramentas);
  }
  McpComSubstituto t("--paginas 3");
  conectarMcpAteOFim(t.mcp, t.servidor);
  EXPECT_EQ(nomesDasFerramentasMcp(t.mcp.ferramentasDe(t.servidor)),
            (std::vector<std::string>{"eco", "grande", "dormir"}));
}

// A ready server that dies, killed, crashing in a call or flooding a line
// past the cap, no longer shows ready: its reason is the error, its channel
// is gone, and the next connection starts it again.
TEST(ConexaoMcp, AServerThatDiesShowsWhyAndTheNextConnectionStartsItAgain) {
  struct Caso {
    const char* como;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"killed", "Exception: O processo MCP terminou pelo sinal 9."},
      {"morrer", "Exception: O processo MCP terminou com o código 3. Últimas linhas de erro do servidor:\nsubstituto: "
                 "adeus"},
      {"grande", "Exception: Uma mensagem do servidor MCP passou de 4 MB."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.como);
    McpComSubstituto t;
    conectarMcpAteOFim(t.mcp, t.servidor);
    ASSERT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::pronto);
    const int grupo = pidsEm(t.pasta / "pid").at(0);
    const std::string como = c.como;
    if (como == "killed") {
      kill(-grupo, SIGKILL);
    } else {
      auto canal = t.mcp.canais.at("sub");
      auto r = chamarAteOFim(*canal, "tools/call",
                             chamadaDeFerramenta(como, {{"bytes", 5 * 1024 * 1024}}));
      EXPECT_NE(r.falha, "");
      EXPECT_FALSE(r.expirou);
    }
    ASSERT_TRUE(teste::esperarAte([&] { return t.mcp.estadoDe(t.servidor) == EstadoMcp::erro; }));
    EXPECT_EQ(t.mcp.erroDe(t.servidor), c.erro);
    EXPECT_FALSE(t.mcp.canais.count("sub"));

    conectarMcpAteOFim(t.mcp, t.servidor);
    EXPECT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::pronto);
    EXPECT_EQ(t.mcp.erroDe(t.servidor), "");
    const auto grupos = pidsEm(t.pasta / "pid");
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_TRUE(base::grupoVivo(grupos[1]));
  }
}

TEST(ConexaoMcp, FailuresShowAsErrorEvenWhenSwitchedOffAndAnAttemptClearsThem) {
  Mcp mcp;
  auto quebrado = servidorLocal("quebrado", "exit 1");
  mcp.servidores.push_back(quebrado);
  conectarMcpAteOFim(mcp, quebrado);
  EXPECT_EQ(mcp.estadoDe(quebrado), EstadoMcp::erro);
  EXPECT_EQ(mcp.erroDe(quebrado), "Exception: O processo MCP terminou com o código 1.");
  EXPECT_FALSE(mcp.canais.count("quebrado"));
  auto desligado = quebrado;
  desligado.ligado = false;
  EXPECT_EQ(mcp.estadoDe(desligado), EstadoMcp::erro);

  // The next attempt starts clean.
  std::vector<std::pair<EstadoMcp, std::string>> vistos;
  mcp.adicionarOuvinte([&] { vistos.emplace_back(mcp.estadoDe(quebrado), mcp.erroDe(quebrado)); });
  conectarMcpAteOFim(mcp, quebrado);
  ASSERT_FALSE(vistos.empty());
  EXPECT_EQ(vistos.front(), std::make_pair(EstadoMcp::conectando, std::string()));

  // Never tried: off. A reference to another device's process: never run.
  auto novo = servidorLocal("novo", "exit 1");
  novo.ligado = false;
  EXPECT_EQ(mcp.estadoDe(novo), EstadoMcp::desligado);
  conectarMcpAteOFim(mcp, novo);
  EXPECT_FALSE(mcp.estados.count("novo"));
  auto referencia = servidorLocal("ref", "exit 1");
  referencia.referenciaLocal = true;
  conectarMcpAteOFim(mcp, referencia);
  EXPECT_EQ(mcp.estadoDe(referencia), EstadoMcp::incompativel);
  EXPECT_FALSE(mcp.estados.count("ref"));
}

// A record stored before the fence, with its token over plain http to
// another machine, is never connected.
TEST(ConexaoMcp, AnAddressTheFenceRefusesIsNeverReached) {
  Mcp mcp;
  ServidorMcp antigo;
  antigo.nome = "Antigo";
  antigo.slugFixo = "antigo";
  antigo.url = "http://mcp.exemplo.com/mcp";
  antigo.token = "segredo";
  mcp.servidores.push_back(antigo);
  conectarMcpAteOFim(mcp, antigo);
  EXPECT_EQ(mcp.estadoDe(antigo), EstadoMcp::erro);
  EXPECT_EQ(mcp.erroDe(antigo), *zerezi::CercaMcp::recusa(antigo.url, true));
  EXPECT_FALSE(mcp.canais.count("antigo"));
}

TEST(ConexaoMcp, ListChangedRepaintsOnlyWhenTheSignatureChanges) {
  McpComSubstituto t;
  conectarMcpAteOFim(t.mcp, t.servidor);
  auto canal = t.mcp.canais.at("sub");
  struct Caso {
    Json argumentos;
    bool repinta;
    std::string primeira;
  };
  // The same tools in another order differ; the same list does not.
  for (const Caso& c : {Caso{Json::object(), true, "mudar"}, Caso{{{"mesma", true}}, false, "mudar"},
                        Caso{Json::object(), true, "eco"}}) {
    SCOPED_TRACE(c.argumentos.dump());
    const auto lidaAntes = t.mcp.lidasEm["sub"];
    const int antes = t.avisos;
    g_usleep(2000);
    ASSERT_EQ(chamarAteOFim(*canal, "tools/call", chamadaDeFerramenta("mudar", c.argumentos)).falha, "");
    ASSERT_TRUE(teste::esperarAte([&] { return t.mcp.lidasEm["sub"] != lidaAntes; }));
    EXPECT_EQ(t.avisos - antes, c.repinta ? 1 : 0);
    EXPECT_EQ(t.mcp.ferramentasDe(t.servidor).front().name, c.primeira);
  }
}

TEST(ConexaoMcp, AReplacedChannelIsIgnoredAndClosed) {
  McpComSubstituto t;
  // Two connections of one server at once: the one registered last is used
  // and the other's process ends.
  base::rodar([](Mcp& mcp, ServidorMcp s) -> base::Tarefa<void> {
    base::EscopoDeTarefas escopo;
    escopo.disparar(mcp.conectar(s), "primeira");
    auto segunda = mcp.conectar(s);
    co_await std::move(segunda);
    while (escopo.emAndamento()) co_await base::esperar(std::chrono::milliseconds(20));
  }(t.mcp, t.servidor));
  EXPECT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::pronto);
  ASSERT_EQ(t.mcp.canais.size(), 1u);
  const auto grupos = pidsEm(t.pasta / "pid");
  ASSERT_EQ(grupos.size(), 2u);
  ASSERT_TRUE(teste::esperarAte([&] { return base::grupoVivo(grupos[0]) != base::grupoVivo(grupos[1]); }));

  // A notification from a channel that is no longer registered changes nothing.
  auto antigo = std::move(t.mcp.canais.at("sub"));
  t.mcp.canais["sub"] = std::shared_ptr<zerezi::CanalMcp>(zerezi::novoCanalMcp(t.servidor));
  const auto lida = t.mcp.lidasEm["sub"];
  t.mcp._aoAvisar("sub", antigo.get(), "notifications/tools/list_changed");
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_EQ(t.mcp.lidasEm["sub"], lida);
  fecharAteOFim(*antigo);
}

TEST(ConexaoMcp, CloseAllLeavesEveryServerOffWithItsToolsAndNoProcess) {
  McpComSubstituto t;
  auto quebrado = servidorLocal("quebrado", "exit 1");
  t.mcp.servidores.push_back(quebrado);
  conectarMcpAteOFim(t.mcp, t.servidor);
  conectarMcpAteOFim(t.mcp, quebrado);
  const int grupo = pidsEm(t.pasta / "pid").at(0);
  ASSERT_TRUE(base::grupoVivo(grupo));
  base::rodar(t.mcp.fecharTodos());
  EXPECT_TRUE(t.mcp.canais.empty());
  EXPECT_FALSE(base::grupoVivo(grupo));
  EXPECT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::desligado);
  EXPECT_EQ(t.mcp.estadoDe(quebrado), EstadoMcp::desligado);
  EXPECT_EQ(t.mcp.ferramentasDe(t.servidor).size(), 5u);
}

TEST(ConexaoMcp, OldListsAreReadAgainAndAFailedReadingKeepsTheirTime) {
  McpComSubstituto t;
  conectarMcpAteOFim(t.mcp, t.servidor);
  const auto lida = t.mcp.lidasEm["sub"];
  // Fresh lists are left alone.
  t.mcp.relerFerramentasSeVelhas(lida + Mcp::kFerramentasVelhasMs - 1);
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_EQ(t.mcp.lidasEm["sub"], lida);
  t.mcp.relerFerramentasSeVelhas(lida + Mcp::kFerramentasVelhasMs);
  ASSERT_TRUE(teste::esperarAte([&] { return t.mcp.lidasEm["sub"] != lida; }));

  // A channel that no longer carries anything: the reading fails and the time stays.
  const auto depois = t.mcp.lidasEm["sub"];
  fecharAteOFim(*t.mcp.canais.at("sub"));
  t.mcp.relerFerramentasSeVelhas(depois + Mcp::kFerramentasVelhasMs);
  teste::girar(std::chrono::milliseconds(300));
  EXPECT_EQ(t.mcp.lidasEm["sub"], depois);
  EXPECT_EQ(t.mcp.estadoDe(t.servidor), EstadoMcp::pronto);
}

} // namespace
