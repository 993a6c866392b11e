// The run configurations a project declares: its own file first, then the
// editor's tasks and launch entries, each kept only when it can run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/area_trabalho/configuracoes_execucao.hpp"

namespace fs = std::filesystem;
using namespace zerezi;

namespace {

class ConfiguracoesExecucao : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = fs::temp_directory_path() / ("execucoes-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta);
    fs::create_directories(pasta / ".zerezi");
    fs::create_directories(pasta / ".vscode");
  }
  void TearDown() override { fs::remove_all(pasta); }
  void escrever(const std::string& relativo, const std::string& texto) { std::ofstream(pasta / relativo) << texto; }
  fs::path pasta;
};

TEST_F(ConfiguracoesExecucao, ReadsTheThreeFilesInOrderAndTurnsLaunchEntriesIntoCommands) {
  escrever(".zerezi/run.json", R"({"configurations":[
    {"name":"Servidor","command":"npm start","debugCommand":"npm run debug"},
    {"name":" Sem debug ","command":" make run ","debugCommand":"   "}]})");
  escrever(".vscode/tasks.json", R"(// the editor allows comments
  {"version":"2.0.0","tasks":[
    {"label":"Compilar","command":"make","args":["-j","4","a b; echo x"]},
    {"name":"Pelo nome","command":"ls"}]})");
  escrever(".vscode/launch.json", R"({"configurations":[
    {"name":"Node","type":"node","request":"launch","program":"src/app.js"},
    {"name":"Py","type":"python","request":"launch","program":"main.py"},
    {"name":"Go","type":"go","request":"launch","program":"cmd/x"},
    {"name":"Dart","type":"dart","request":"launch","program":"bin/m.dart"},
    {"name":"Variavel","type":"node","request":"launch","program":"${workspaceFolder}/a.js"},
    {"name":"Anexar","type":"node","request":"attach","program":"a.js"},
    {"name":"Outro","type":"cppdbg","request":"launch","program":"a.out"}]})");

  const std::vector<ConfiguracaoExecucaoProjeto> esperadas{
      {"Servidor", "npm start", "npm run debug", ".zerezi/run.json"},
      {"Sem debug", "make run", "   ", ".zerezi/run.json"},
      {"Compilar", "make '-j' '4' 'a b; echo x'", "", ".vscode/tasks.json"},
      {"Pelo nome", "ls", "", ".vscode/tasks.json"},
      {"Node", "node 'src/app.js'", "node --inspect-brk 'src/app.js'", ".vscode/launch.json"},
      {"Py", "python3 'main.py'", "python3 -m pdb 'main.py'", ".vscode/launch.json"},
      {"Go", "go run 'cmd/x'", "dlv debug 'cmd/x'", ".vscode/launch.json"},
      {"Dart", "dart run 'bin/m.dart'", "dart run --pause-isolates-on-start --observe 'bin/m.dart'", ".vscode/launch.json"},
  };
  const auto achadas = ConfiguracoesExecucaoProjeto::descobrir(pasta.string());
  EXPECT_EQ(achadas, esperadas);
  ASSERT_GE(achadas.size(), 2u);
  EXPECT_TRUE(achadas[0].permiteDebug());
  EXPECT_FALSE(achadas[1].permiteDebug()) << "a blank debug command allows no debugging";
}

TEST_F(ConfiguracoesExecucao, DropsWhatCannotRunRepeatsAndAnythingPastEighty) {
  struct Caso {
    const char* nome;
    std::string conteudo; // of run.json
    std::vector<std::string> nomes;
  };
  std::string muitas = R"({"configurations":[)";
  for (int i = 0; i < 90; ++i) muitas += std::string(i ? "," : "") + R"({"name":"c)" + std::to_string(i) + R"(","command":"x"})";
  muitas += "]}";
  const std::string longo(4001, 'a');
  const Caso casos[] = {
      {"blank and missing fields",
       R"({"configurations":[{"name":"","command":"x"},{"name":"a","command":"  "},{"command":"y"},{"name":"b"},{"name":"ok","command":"z"}]})",
       {"ok"}},
      {"too long a command",
       R"({"configurations":[{"name":"longo","command":")" + longo + R"("},{"name":"curto","command":")" +
           std::string(4000, 'a') + R"("}]})",
       {"curto"}},
      {"a NUL inside", R"({"configurations":[{"name":"nul","command":"a\u0000b"},{"name":"ok","command":"b"}]})", {"ok"}},
      {"the same name and command twice",
       R"({"configurations":[{"name":"a","command":"x"},{"name":"a","command":"x"},{"name":"a","command":"y"}]})",
       {"a", "a"}},
      {"malformed file", R"({"configurations":[{"name":"a")", {}},
      {"not an object", R"([{"name":"a","command":"x"}])", {}},
      {"wrong types", R"({"configurations":[{"name":1,"command":"x"},"texto",{"name":"ok","command":"x"}]})", {"ok"}},
  };
  for (const Caso& c : casos) {
    escrever(".zerezi/run.json", c.conteudo);
    std::vector<std::string> nomes;
    for (const auto& a : ConfiguracoesExecucaoProjeto::descobrir(pasta.string())) nomes.push_back(a.nome);
    EXPECT_EQ(nomes, c.nomes) << c.nome;
  }
  escrever(".zerezi/run.json", muitas);
  const auto todas = ConfiguracoesExecucaoProjeto::descobrir(pasta.string());
  ASSERT_EQ(todas.size(), 80u);
  EXPECT_EQ(todas.back().nome, "c79");
  fs::remove_all(pasta);
  EXPECT_TRUE(ConfiguracoesExecucaoProjeto::descobrir(pasta.string()).empty()) << "a missing folder gives nothing";
}

} // namespace
