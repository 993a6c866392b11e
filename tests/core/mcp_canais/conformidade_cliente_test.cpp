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

TEST(ConformidadeDoClienteMcp, TheSuitesClientScenariosPass) {
  const std::string suite = std::string(ZEREZI_MCP_DOS_TESTES) + "/conformance";
  if (!std::filesystem::exists(suite)) GTEST_SKIP() << "conformance not installed (scripts/install-mcp-test.sh)";
  for (const char* cenario : {"initialize", "tools_call"}) {
    SCOPED_TRACE(cenario);
    PastaMcp resultados;
    base::OpcoesDeProcesso opcoes;
    opcoes.diretorio = resultados.caminho;
    auto execucao = base::executarProcesso({suite, "client", "--command", ZEREZI_CLIENTE_CONFORMIDADE, "--scenario",
                                            cenario, "-o", resultados.caminho},
                                           opcoes);
    const auto r = base::rodar(std::move(execucao));
    EXPECT_EQ(r.status, 0) << r.saida << r.erros;
    int arquivos = 0;
    EXPECT_EQ(checksQueFalharam(resultados.caminho, arquivos), std::vector<std::string>{}) << r.saida;
    EXPECT_EQ(arquivos, 1) << r.saida;
  }
}

} // namespace
