// The protocol's conformance suite runs our client program against its own
// servers; every check of the scenarios we support must pass.
#include <filesystem>

#include <gtest/gtest.h>

#include "base/processo.hpp"
#include "tests/core/mcp_canais/apoio_canais.hpp"

namespace {

using namespace teste_mcp;

// Every checks.json under `pasta`, with the checks that did not pass.
std::vector<std::string> checksQueFalharam(const std::string& pasta, int& arquivos) {
  std::vector<std::string> r;
  arquivos = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(pasta)) {
    if (e.path().filename() != "checks.json") continue;
    ++arquivos;
    for (const auto& c : Json::parse(teste::lerArquivo(e.path().string()))) {
      const std::string status = c.value("status", "");
      if (status == "FAILURE" || status == "WARNING") r.push_back(c.value("id", "") + ": " + c.dump());
    }
  }
  return r;
}

struct RodadaDaConformidade {
  base::ResultadoDeProcesso processo;
  std::vector<std::string> falhas;
  int arquivos = 0;
};

RodadaDaConformidade rodarCenario(const std::string& suite, const char* cenario) {
  PastaMcp resultados;
  base::OpcoesDeProcesso opcoes;
  opcoes.diretorio = resultados.caminho;
  auto execucao = base::executarProcesso(
      {suite, "client", "--command", ZEREZI_CLIENTE_CONFORMIDADE, "--scenario", cenario, "-o", resultados.caminho},
      opcoes);
  RodadaDaConformidade r;
  r.processo = base::rodar(std::move(execucao));
  r.falhas = checksQueFalharam(resultados.caminho, r.arquivos);
  return r;
}

#define PRECISA_DA_CONFORMIDADE(suite)                                                                                 \
  if (!std::filesystem::exists(suite)) GTEST_SKIP() << "conformance not installed (scripts/install-mcp-test.sh)"

// sse-retry: the tool's stream closes before its answer, which only a GET
// from the last event, after the wait the stream named, brings.
TEST(ConformidadeDoClienteMcp, TheSuitesClientScenariosPass) {
  const std::string suite = std::string(ZEREZI_MCP_DOS_TESTES) + "/conformance";
  PRECISA_DA_CONFORMIDADE(suite);
  for (const char* cenario : {"initialize", "tools_call", "sse-retry"}) {
    SCOPED_TRACE(cenario);
    const auto r = rodarCenario(suite, cenario);
    EXPECT_EQ(r.processo.status, 0) << r.processo.saida << r.processo.erros;
    EXPECT_EQ(r.falhas, std::vector<std::string>{}) << r.processo.saida;
    EXPECT_EQ(r.arquivos, 1) << r.processo.saida;
  }
}

} // namespace
