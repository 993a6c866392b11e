// The address fence and the choice of servers in a conversation, as tables.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "core/mcp/cerca_mcp.hpp"
#include "core/mcp/escolha_mcp.hpp"
#include "core/mcp/mcp.hpp"

namespace {

using zerezi::BloqueioMcp;
using zerezi::CercaMcp;
using zerezi::ContextoMcp;
using zerezi::RecusaTravaMcp;
using zerezi::ServidorMcp;
using Slugs = std::set<std::string>;

const std::string kInvalido = "Endereço inválido. Use algo como https://mcp.exemplo.com/mcp";
const std::string kSoHttps = "Só https (ou http para a própria máquina).";
const std::string kComToken = "Com token, o endereço precisa ser https — em http o token atravessa a rede em texto "
                              "puro e qualquer um no caminho o lê.";

TEST(CercaDoMcp, RefusesByTheFirstRuleThatMatches) {
  struct Caso {
    std::string endereco;
    bool comToken;
    std::optional<std::string> recusa;
  };
  const Caso casos[] = {
      {"", false, "Falta o endereço do servidor."},
      {"   ", true, "Falta o endereço do servidor."},
      {"mcp.exemplo.com/mcp", false, kInvalido},
      {"localhost:3000/mcp", false, kInvalido},
      {"http:///mcp", false, kInvalido},
      {"https://", false, kInvalido},
      {"ws://mcp.exemplo.com/mcp", false, kSoHttps},
      {"ftp://mcp.exemplo.com/", true, kSoHttps},
      {"file:///etc/passwd", false, kInvalido},
      {"https://mcp.exemplo.com/mcp", true, std::nullopt},
      {"  https://mcp.exemplo.com/mcp  ", true, std::nullopt},
      {"HTTPS://MCP.EXEMPLO.COM/mcp", true, std::nullopt},
      // Plain http to another machine goes only without a token.
      {"http://10.0.0.5:8080/mcp", false, std::nullopt},
      {"http://10.0.0.5:8080/mcp", true, kComToken},
      {"http://mcp.exemplo.com/mcp", true, kComToken},
      {"http://localhost.exemplo.com/mcp", true, kComToken},
      {"http://127.0.0.2/mcp", true, kComToken},
      {"http://localhost:3000/mcp", true, std::nullopt},
      {"HTTP://LocalHost:3000/mcp", true, std::nullopt},
      {"http://127.0.0.1:9/mcp", true, std::nullopt},
      {"http://[::1]:9/mcp", true, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.endereco + (c.comToken ? " +token" : ""));
    EXPECT_EQ(CercaMcp::recusa(c.endereco, c.comToken), c.recusa);
  }
}

TEST(CercaDoMcp, WarnsOnlyForPlainHttpToAnotherMachine) {
  const std::string aviso = "Este endereço é http: o que for enviado atravessa a rede sem proteção. Prefira https "
                            "quando o servidor tiver.";
  EXPECT_EQ(CercaMcp::aviso("http://10.0.0.5/mcp"), aviso);
  EXPECT_EQ(CercaMcp::aviso(" http://mcp.exemplo.com "), aviso);
  for (const char* sem : {"https://mcp.exemplo.com/mcp", "http://localhost:3000/mcp", "http://[::1]/mcp",
                          "http://127.0.0.1/", "ws://mcp.exemplo.com/", "", "lixo"})
    EXPECT_EQ(CercaMcp::aviso(sem), std::nullopt) << sem;
  for (const char* h : {"localhost", "LOCALHOST", "127.0.0.1", "::1", "[::1]"})
    EXPECT_TRUE(CercaMcp::ehDaPropriaMaquina(h)) << h;
  for (const char* h : {"", "127.0.0.2", "0.0.0.0", "localhost.exemplo.com", "mcp.exemplo.com"})
    EXPECT_FALSE(CercaMcp::ehDaPropriaMaquina(h)) << h;
}

ServidorMcp servidor(const std::string& slug, bool exclusivo = false) {
  ServidorMcp s;
  s.nome = slug;
  s.slugFixo = slug;
  s.exclusivo = exclusivo;
  return s;
}

TEST(EscolhaDoMcp, TheNextSelectionKeepsAnExclusiveServerAlone) {
  const auto ehExclusivo = [](const std::string& slug) { return slug == "so" || slug == "unico"; };
  struct Caso {
    const char* nome;
    Slugs atual;
    ServidorMcp servidor;
    bool ligar;
    Slugs esperada;
  };
  const Caso casos[] = {
      {"an exclusive one clears the others", {"a", "b"}, servidor("so", true), true, {"so"}},
      {"another drops the exclusive ones", {"so", "unico"}, servidor("a"), true, {"a"}},
      {"a normal one joins", {"a"}, servidor("b"), true, {"a", "b"}},
      {"switching off removes only it", {"a", "b"}, servidor("a"), false, {"b"}},
      {"switching off an absent one", {"a"}, servidor("z"), false, {"a"}},
      {"switching on twice", {"a"}, servidor("a"), true, {"a"}},
  };
  for (const auto& c : casos) {
    const Slugs antes = c.atual;
    EXPECT_EQ(zerezi::proximaSelecaoMcp(c.atual, ehExclusivo, c.ligar, c.servidor), c.esperada) << c.nome;
    EXPECT_EQ(c.atual, antes) << c.nome << ": the input is left as it was";
  }
}

TEST(EscolhaDoMcp, PinsRefuseDroppingAServerOrASecondSistemaServer) {
  const auto ehSistema = [](const std::string& slug) { return slug != "util"; };
  struct Caso {
    const char* nome;
    Slugs cravados;
    ServidorMcp servidor;
    bool ligar;
    Slugs proxima;
    std::optional<RecusaTravaMcp> recusa;
  };
  const Caso casos[] = {
      {"no pins", {}, servidor("b"), false, {}, std::nullopt},
      {"switching a pinned one off", {"a", "b"}, servidor("b"), false, {"a"}, RecusaTravaMcp::fixoNaConversa},
      {"an exclusive one drops the pins", {"a", "b"}, servidor("c", true), true, {"c"}, RecusaTravaMcp::fixoNaConversa},
      {"a utility joins", {"a", "b"}, servidor("util"), true, {"a", "b", "util"}, std::nullopt},
      {"a second sistema server", {"a"}, servidor("b"), true, {"a", "b"}, RecusaTravaMcp::outroSistemaFixo},
      {"pinned to a utility only", {"util"}, servidor("b"), true, {"util", "b"}, std::nullopt},
      {"a pinned one again", {"a"}, servidor("a"), true, {"a"}, std::nullopt},
      {"switching off an unpinned one", {"a"}, servidor("util"), false, {"a"}, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::recusaDaTravaMcp(c.cravados, ehSistema, c.ligar, c.proxima, c.servidor), c.recusa) << c.nome;
}

TEST(EscolhaDoMcp, AReferenceIsBlockedEverywhereAndProjectsNeedTheirPermission) {
  ServidorMcp nada = servidor("nada");
  ServidorMcp local = servidor("local");
  local.permiteProjetoLocal = true;
  ServidorMcp remoto = servidor("remoto");
  remoto.permiteProjetoRemoto = true;
  ServidorMcp referencia = servidor("ref");
  referencia.referenciaLocal = true;
  referencia.permiteProjetoLocal = referencia.permiteProjetoRemoto = true;
  struct Caso {
    const ServidorMcp& servidor;
    ContextoMcp contexto;
    std::optional<BloqueioMcp> bloqueio;
  };
  const Caso casos[] = {
      {nada, ContextoMcp::chat, std::nullopt},
      {nada, ContextoMcp::projetoLocal, BloqueioMcp::projetoLocal},
      {nada, ContextoMcp::projetoRemoto, BloqueioMcp::projetoRemoto},
      {local, ContextoMcp::projetoLocal, std::nullopt},
      {local, ContextoMcp::projetoRemoto, BloqueioMcp::projetoRemoto},
      {remoto, ContextoMcp::projetoRemoto, std::nullopt},
      {remoto, ContextoMcp::projetoLocal, BloqueioMcp::projetoLocal},
      {referencia, ContextoMcp::chat, BloqueioMcp::aparelhoIncompativel},
      {referencia, ContextoMcp::projetoLocal, BloqueioMcp::aparelhoIncompativel},
      {referencia, ContextoMcp::projetoRemoto, BloqueioMcp::aparelhoIncompativel},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::bloqueioDoMcp(c.servidor, c.contexto), c.bloqueio)
        << c.servidor.slugFixo << " in context " << static_cast<int>(c.contexto);
}

} // namespace
