// The run configurations a project declares: its own file first, then the
// editor's tasks and launch entries, each kept only when it can run, and every
// field that becomes a command line staying one shell word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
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
  void escrever(const std::string& relativo, const std::string& texto) {
    std::ofstream(pasta / relativo, std::ios::binary) << texto;
  }
  void limpar() {
    for (const char* f : {".zerezi/run.json", ".vscode/tasks.json", ".vscode/launch.json"}) fs::remove(pasta / f);
  }
  std::vector<ConfiguracaoExecucaoProjeto> descobrir() {
    return ConfiguracoesExecucaoProjeto::descobrir(pasta.string());
  }
  fs::path pasta;
};

TEST_F(ConfiguracoesExecucao, ReadsTheThreeFilesInOrderAndTurnsLaunchEntriesIntoCommands) {
  escrever(".zerezi/run.json", R"({"configurations":[
    {"name":"Servidor","command":"npm start","debugCommand":"npm run debug"},
    {"name":" Sem debug ","command":" make run ","debugCommand":"   "},
    {"name":"Compilar","command":"make '-j' '4'"},],})");
  escrever(".vscode/tasks.json", R"(// the editor allows comments
  {"version":"2.0.0", /* and blocks */ "tasks":[
    {"label":"Compilar","command":"make","args":["-j",4,],},
    {"name":"Pelo nome","command":"ls"},
    {"command":"  echo  "},
    {"label":"Sem comando"},
    "não é objeto",
  ]})");
  escrever(".vscode/launch.json", R"({
    // editor variables are not resolved
    "configurations":[
    {"name":"Node","type":"node","request":"launch","program":"src/app.js"},
    {"name":"Py","type":"debugpy","request":"launch","program":"main.py"},
    {"name":"Go","type":"go","request":"launch","program":"main.go"},
    {"name":"Go args","type":"go","program":"main.go","args":["-v"]},
    {"name":"Dart","type":"dart","request":"launch","program":"bin/m.dart"},
    {"name":"Flutter","type":"Dart","request":"launch","program":"lib/main.dart","args":["--flavor","dev"]},
    {"name":"Pwa","type":"pwa-node","request":"launch","program":"it's.js"},
    {"name":"Com runtime","type":"node","runtimeExecutable":"/opt/bun","program":"a.ts","args":["x"]},
    {"name":"Runtime variável","type":"python","runtimeExecutable":"${env:PY}","program":"a.py"},
    {"type":"python","request":"launch","program":"sem_nome.py"},
    {"name":"Variavel","type":"debugpy","request":"launch","program":"${workspaceFolder}/main.py"},
    {"name":"Anexar","type":"node","request":"attach","program":"a.js"},
    {"name":"Pedido com branco","type":"node","request":" launch","program":"a.js"},
    {"name":"Tipo com branco","type":" node","program":"a.js"},
    {"name":"Outro","type":"cppdbg","request":"launch","program":"a.out"},
    ]})");

  const std::vector<ConfiguracaoExecucaoProjeto> esperadas{
      {"Servidor", "npm start", "npm run debug", ".zerezi/run.json"},
      {"Sem debug", "make run", "", ".zerezi/run.json"},
      {"Compilar", "make '-j' '4'", "", ".zerezi/run.json"},
      {"Pelo nome", "ls", "", ".vscode/tasks.json"},
      {"echo", "echo", "", ".vscode/tasks.json"},
      {"Node", "node 'src/app.js'", "node inspect 'src/app.js'", ".vscode/launch.json"},
      {"Py", "python 'main.py'", "python -m pdb 'main.py'", ".vscode/launch.json"},
      {"Go", "go run 'main.go'", "dlv debug 'main.go' --", ".vscode/launch.json"},
      {"Go args", "go run 'main.go' '-v'", "dlv debug 'main.go' -- '-v'", ".vscode/launch.json"},
      {"Dart", "dart run 'bin/m.dart'", "dart --enable-vm-service run 'bin/m.dart'", ".vscode/launch.json"},
      {"Flutter", "flutter run -t 'lib/main.dart' '--flavor' 'dev'",
       "flutter run --debug -t 'lib/main.dart' '--flavor' 'dev'", ".vscode/launch.json"},
      {"Pwa", "node 'it'\"'\"'s.js'", "node inspect 'it'\"'\"'s.js'", ".vscode/launch.json"},
      {"Com runtime", "'/opt/bun' 'a.ts' 'x'", "", ".vscode/launch.json"},
      {"Runtime variável", "python 'a.py'", "python -m pdb 'a.py'", ".vscode/launch.json"},
      {"sem_nome.py", "python 'sem_nome.py'", "python -m pdb 'sem_nome.py'", ".vscode/launch.json"},
  };
  const auto achadas = descobrir();
  EXPECT_EQ(achadas, esperadas) << "the run file's Compilar wins over the task of the same name and command";
  ASSERT_GE(achadas.size(), 2u);
  EXPECT_TRUE(achadas[0].permiteDebug());
  EXPECT_FALSE(achadas[1].permiteDebug()) << "a blank debug command allows no debugging";
}

TEST_F(ConfiguracoesExecucao, CommentsGoOutsideStringsAndTrailingCommasEverywhere) {
  const struct {
    std::string texto, saida;
  } casos[] = {
      {"{\"a\": \"http://x/*y*/\", // fim\n\"b\": 1 /* c */}", "{\"a\": \"http://x/*y*/\", \n\"b\": 1 }"},
      {"{\"a\": \"aspas \\\" // dentro\"}", "{\"a\": \"aspas \\\" // dentro\"}"},
      {"{\"a\": \"barra \\\\\"// fora\n}", "{\"a\": \"barra \\\\\"\n}"},
      {"[1, 2 , \n ]", "[1, 2 ]"},
      {"{\"a\": \"x,}\"}", "{\"a\": \"x}\"}"},
      {"[1,,]", "[1,]"},
      {"/* sem fim", ""},
      {"// só comentário", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ConfiguracoesExecucaoProjeto::_semComentarios(c.texto), c.saida) << c.texto;
}

TEST_F(ConfiguracoesExecucao, DropsWhatCannotRunRepeatsOversizedFilesAndAnythingPastEighty) {
  struct Caso {
    const char* nome;
    std::map<std::string, std::string> arquivos;
    std::vector<std::string> nomes;
  };
  std::string muitas = R"({"configurations":[)";
  for (int i = 0; i < 90; ++i)
    muitas += std::string(i ? "," : "") + R"({"name":"c)" + std::to_string(i) + R"(","command":"x"})";
  muitas += "]}";
  auto comComando = [](const std::string& nome, const std::string& comando) {
    return R"({"configurations":[{"name":")" + nome + R"(","command":")" + comando +
           R"("},{"name":"ok","command":"z"}]})";
  };
  std::string e3000, emoji2001;
  for (int i = 0; i < 3000; ++i) e3000 += "\xC3\xA9";
  for (int i = 0; i < 2001; ++i) emoji2001 += "\xF0\x9F\x98\x80";
  std::string noLimite = R"({"configurations":[{"name":"ok","command":"z"}]})";
  noLimite += std::string(262144 - noLimite.size(), ' ');
  const Caso casos[] = {
      {"blank and missing fields",
       {{".zerezi/run.json",
         R"({"configurations":[{"name":"","command":"x"},{"name":"a","command":"  "},{"command":"y"},)"
         R"({"name":"b"},{"name":"ok","command":"z"}]})"}},
       {"ok"}},
      {"4,001 characters", {{".zerezi/run.json", comComando("longo", std::string(4001, 'a'))}}, {"ok"}},
      {"4,000 characters", {{".zerezi/run.json", comComando("curto", std::string(4000, 'a'))}}, {"curto", "ok"}},
      {"6,000 bytes are 3,000 characters", {{".zerezi/run.json", comComando("acentos", e3000)}}, {"acentos", "ok"}},
      {"2,001 emoji are 4,002 characters", {{".zerezi/run.json", comComando("emoji", emoji2001)}}, {"ok"}},
      {"a NUL inside", {{".zerezi/run.json", comComando("nul", "a\\u0000b")}}, {"ok"}},
      {"the same name and command twice",
       {{".zerezi/run.json",
         R"({"configurations":[{"name":"a","command":"x"},{"name":"a","command":"x"},{"name":"a","command":"y"}]})"}},
       {"a", "a"}},
      {"the same task in both files",
       {{".zerezi/run.json", R"({"configurations":[{"name":"t","command":"make"}]})"},
        {".vscode/tasks.json", R"({"tasks":[{"label":"t","command":"make"},{"label":"u","command":"make"}]})"}},
       {"t", "u"}},
      {"malformed file beside a good one",
       {{".zerezi/run.json", R"({"configurations":[{"name":"a")"},
        {".vscode/tasks.json", R"({"tasks":[{"label":"t","command":"make"}]})"}},
       {"t"}},
      {"not an object", {{".zerezi/run.json", R"([{"name":"a","command":"x"}])"}}, {}},
      {"not UTF-8", {{".zerezi/run.json", "{\"configurations\":[{\"name\":\"a\",\"command\":\"x\"}]} // \xFF"}}, {}},
      {"lists holding text",
       {{".zerezi/run.json", R"({"configurations":"x"})"},
        {".vscode/tasks.json", R"({"tasks":[{"label":"t","command":"make","args":"-j4"}]})"},
        {".vscode/launch.json", R"({"configurations":{"name":"n"}})"}},
       {"t"}},
      {"numbers are text",
       {{".zerezi/run.json", R"({"configurations":[{"name":7,"command":"x"},"texto",{"name":"ok","command":"x"}]})"}},
       {"7", "ok"}},
      {"a file of exactly 256 KiB", {{".zerezi/run.json", noLimite}}, {"ok"}},
      {"a file one byte over", {{".zerezi/run.json", noLimite + " "}}, {}},
      {"eighty at most", {{".zerezi/run.json", muitas}}, {}},
  };
  for (const Caso& c : casos) {
    limpar();
    for (const auto& [arquivo, texto] : c.arquivos) escrever(arquivo, texto);
    std::vector<std::string> nomes;
    for (const auto& a : descobrir()) nomes.push_back(a.nome);
    if (std::string(c.nome) == "eighty at most") {
      ASSERT_EQ(nomes.size(), 80u);
      EXPECT_EQ(nomes.back(), "c79");
      continue;
    }
    EXPECT_EQ(nomes, c.nomes) << c.nome;
  }
  limpar();
  escrever(".zerezi/run.json", R"({"configurations":[{"name":"a","command":"x","debugCommand":"y\u0000z"}]})");
  const auto semDebug = descobrir();
  ASSERT_EQ(semDebug.size(), 1u);
  EXPECT_FALSE(semDebug[0].permiteDebug()) << "a debug line that a NUL would cut short is not offered";
  fs::remove_all(pasta);
  EXPECT_TRUE(descobrir().empty()) << "a missing folder gives nothing";
}

// Every program the commands name prints its own name and then each argument
// it received, NUL after each, so a word holding a line feed stays whole.
TEST_F(ConfiguracoesExecucao, EveryArgumentReachesTheProgramAsOneWordThroughARealShell) {
  const fs::path bin = pasta / "bin";
  const fs::path estranha = pasta / "pasta d'um \"x\" $(touch invadido0) ;";
  fs::create_directories(bin);
  fs::create_directories(estranha);
  const std::string eco = "#!/bin/sh\nprintf '%s\\0' \"${0##*/}\" \"$@\"\n";
  for (const char* p : {"node", "python", "go", "dlv", "dart", "flutter", "mostrar"}) {
    escrever("bin/" + std::string(p), eco);
    fs::permissions(bin / p, fs::perms::owner_all);
  }
  std::ofstream(estranha / "runtime") << eco;
  fs::permissions(estranha / "runtime", fs::perms::owner_all);

  const std::vector<std::string> hostis{"a b",          "$(touch invadido1)", "`touch invadido2`", "x; touch invadido3",
                                        "linha\nnova",  "\"aspas\"",          "'",                 "it's",
                                        "$HOME",        "*",                  "",                  "a\\b",
                                        "--",           "&& touch invadido4", "|",                 "\t"};
  nlohmann::json args = hostis;
  const std::string programa = "prog $(touch invadido5) it's.py";
  const std::string runtime = (estranha / "runtime").string();
  escrever(".zerezi/run.json", R"({"configurations":[{"name":"próprio","command":"mostrar um 'dois três'"}]})");
  const nlohmann::json tarefa = {{"label", "tarefa"}, {"command", "mostrar --flag"}, {"args", args}};
  escrever(".vscode/tasks.json", nlohmann::json{{"tasks", nlohmann::json::array({tarefa})}}.dump());
  nlohmann::json lancamentos = nlohmann::json::array();
  for (const char* tipo : {"node", "debugpy", "go", "dart"})
    lancamentos.push_back({{"name", tipo}, {"type", tipo}, {"program", programa}, {"args", args}});
  lancamentos.push_back({{"name", "flutter"}, {"type", "dart"}, {"program", "lib/main.dart"}, {"args", args}});
  lancamentos.push_back({{"name", "runtime"}, {"type", "node"}, {"runtimeExecutable", runtime}, {"program", programa},
                         {"args", args}});
  escrever(".vscode/launch.json", nlohmann::json{{"configurations", lancamentos}}.dump());

  auto palavras = [](std::vector<std::string> antes, const std::vector<std::string>& depois) {
    antes.insert(antes.end(), depois.begin(), depois.end());
    return antes;
  };
  std::vector<std::string> comPrograma = palavras({programa}, hostis);
  const std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> esperadas{
      {"próprio", {{"mostrar", "um", "dois três"}, {}}},
      {"tarefa", {palavras({"mostrar", "--flag"}, hostis), {}}},
      {"node", {palavras({"node"}, comPrograma), palavras({"node", "inspect"}, comPrograma)}},
      {"debugpy", {palavras({"python"}, comPrograma), palavras({"python", "-m", "pdb"}, comPrograma)}},
      {"go", {palavras({"go", "run"}, comPrograma), palavras({"dlv", "debug", programa, "--"}, hostis)}},
      {"dart", {palavras({"dart", "run"}, comPrograma), palavras({"dart", "--enable-vm-service", "run"}, comPrograma)}},
      {"flutter",
       {palavras({"flutter", "run", "-t", "lib/main.dart"}, hostis),
        palavras({"flutter", "run", "--debug", "-t", "lib/main.dart"}, hostis)}},
      {"runtime", {palavras({"runtime"}, comPrograma), {}}},
  };

  auto rodar = [&](const std::string& comando) {
    base::OpcoesDeProcesso opcoes{.diretorio = pasta.string(),
                                  .ambiente = {{"PATH", bin.string() + ":/usr/bin:/bin"}, {"HOME", "/casa"}}};
    const auto r = base::rodar(base::executarProcesso({"sh", "-c", comando}, opcoes));
    EXPECT_EQ(r.status, 0) << comando << "\n" << r.erros;
    std::vector<std::string> recebidas;
    for (std::size_t ini = 0, fim; (fim = r.saida.find('\0', ini)) != std::string::npos; ini = fim + 1)
      recebidas.push_back(r.saida.substr(ini, fim - ini));
    return recebidas;
  };
  const auto achadas = descobrir();
  ASSERT_EQ(achadas.size(), esperadas.size());
  for (const auto& c : achadas) {
    const auto& [execucao, debug] = esperadas.at(c.nome);
    EXPECT_EQ(rodar(c.comando), execucao) << c.nome << ": " << c.comando;
    EXPECT_EQ(c.permiteDebug(), !debug.empty()) << c.nome;
    if (c.permiteDebug()) {
      EXPECT_EQ(rodar(c.comandoDebug), debug) << c.nome << ": " << c.comandoDebug;
    }
  }
  for (int i = 0; i <= 5; ++i)
    EXPECT_FALSE(fs::exists(pasta / ("invadido" + std::to_string(i)))) << "a field ran a command of its own: " << i;
}

} // namespace
