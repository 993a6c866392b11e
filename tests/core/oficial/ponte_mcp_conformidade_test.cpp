// The per-turn MCP bridge against the protocol's own conformance suite: its
// server scenarios of the handshake, ping, the tool list and tool calls
// (text, an image, a failure), each run by the suite's client over real HTTP
// on loopback, with the bridge's bearer token on every request. The suite's
// other scenarios ask for resources, prompts, logging, completion, sampling
// and content kinds the bridge neither offers nor announces.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The standing bridge in a process of its own.
class PonteEmProcesso {
public:
  explicit PonteEmProcesso(const std::string& arquivoDoToken) {
    const std::string programa = fs::read_symlink("/proc/self/exe").parent_path() / "ponte_mcp_conformidade";
    processo_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, nullptr, programa.c_str(), arquivoDoToken.c_str(),
                                 nullptr);
    if (!processo_) return;
    GDataInputStream* saida = g_data_input_stream_new(g_subprocess_get_stdout_pipe(processo_));
    char* linha = g_data_input_stream_read_line_utf8(saida, nullptr, nullptr, nullptr);
    if (linha) url_ = linha;
    g_free(linha);
    g_object_unref(saida);
  }
  ~PonteEmProcesso() {
    if (!processo_) return;
    g_subprocess_send_signal(processo_, SIGTERM);
    g_subprocess_wait(processo_, nullptr, nullptr);
    g_object_unref(processo_);
  }
  PonteEmProcesso(const PonteEmProcesso&) = delete;
  PonteEmProcesso& operator=(const PonteEmProcesso&) = delete;
  const std::string& url() const { return url_; }

private:
  GSubprocess* processo_ = nullptr;
  std::string url_;
};

// Every check the suite wrote for one scenario under `pasta`.
json checksDoCenario(const fs::path& pasta) {
  json todos = json::array();
  if (!fs::exists(pasta)) return todos;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) {
    if (e.path().filename() != "checks.json") continue;
    std::ifstream f(e.path());
    for (auto& c : json::parse(f, nullptr, false)) todos.push_back(c);
  }
  return todos;
}

TEST(PonteMcpConformidade, PassesTheSuitesServerScenarios) {
  const std::string suite = ZEREZI_SUITE_DE_CONFORMIDADE_MCP;
  if (!fs::exists(suite)) GTEST_SKIP() << "conformance suite not installed (scripts/install-mcp-test.sh)";
  char* p = g_dir_make_tmp("ponte-conformidade-XXXXXX", nullptr);
  const fs::path pasta = p;
  g_free(p);
  const std::string arquivoDoToken = pasta / "token";
  {
    PonteEmProcesso ponte(arquivoDoToken);
    ASSERT_TRUE(ponte.url().starts_with("http://127.0.0.1:")) << ponte.url();
    EXPECT_EQ(fs::status(arquivoDoToken).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    base::OpcoesDeProcesso opcoes;
    opcoes.ambiente = {{"NODE_OPTIONS", std::string("--require ") + ZEREZI_TOKEN_DA_PONTE_JS},
                       {"ZEREZI_ARQUIVO_DO_TOKEN", arquivoDoToken},
                       {"NO_COLOR", "1"}};
    for (const char* cenario : {"server-initialize", "ping", "tools-list", "tools-call-simple-text",
                                "tools-call-image", "tools-call-error"}) {
      const fs::path resultados = pasta / cenario;
      auto conformance = base::executarProcesso(
          {suite, "server", "--url", ponte.url(), "--scenario", cenario, "-o", resultados.string()}, opcoes);
      const auto r = base::rodar(std::move(conformance));
      const json checks = checksDoCenario(resultados);
      ASSERT_FALSE(checks.empty()) << cenario << ": no checks written\n" << r.saida << r.erros;
      int certos = 0;
      for (const auto& c : checks) {
        const std::string status = c.value("status", "");
        certos += status == "SUCCESS";
        // INFO checks only report what the server said.
        EXPECT_TRUE(status == "SUCCESS" || status == "INFO")
            << cenario << ": " << c.value("id", "") << " " << status << " "
            << c.value("errorMessage", c.value("description", ""));
      }
      EXPECT_GT(certos, 0) << cenario;
      EXPECT_EQ(r.status, 0) << cenario << "\n" << r.saida << r.erros;
    }
  }
  fs::remove_all(pasta);
}

} // namespace
} // namespace zerezi
