#include "core/area_trabalho/configuracoes_execucao.hpp"

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/terminal/comando_no_terminal.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaiorComandoDeExecucao = 4000;
constexpr std::size_t kMaisConfiguracoes = 80;
constexpr std::uintmax_t kMaiorArquivoDeExecucao = 1024 * 1024;

// The editor's files allow comments; a file that is not an object is skipped.
nlohmann::json jsonDaExecucao(const std::filesystem::path& caminho) {
  std::error_code erro;
  if (!std::filesystem::is_regular_file(caminho, erro) || std::filesystem::file_size(caminho, erro) > kMaiorArquivoDeExecucao)
    return nlohmann::json::object();
  std::ifstream f(caminho, std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(f)), {});
  auto j = nlohmann::json::parse(texto, nullptr, false, true);
  return j.is_object() ? j : nlohmann::json::object();
}

std::string textoDaExecucao(const nlohmann::json& j, const char* chave) {
  const auto i = j.find(chave);
  return i != j.end() && i->is_string() ? i->get<std::string>() : std::string();
}

// Arguments are quoted one by one, so a space or a ";" stays inside its word.
std::string comandoComArgumentos(const nlohmann::json& tarefa) {
  std::string c = base::aparar(textoDaExecucao(tarefa, "command"));
  if (c.empty()) return c;
  const auto args = tarefa.find("args");
  if (args == tarefa.end() || !args->is_array()) return c;
  for (const auto& a : *args)
    if (a.is_string()) c += " " + aspasDeShell(a.get<std::string>());
  return c;
}

// A launch entry as a pair of commands by its type; none for other types.
std::pair<std::string, std::string> comandosDoLancamento(const std::string& tipo, const std::string& programa) {
  const std::string p = aspasDeShell(programa);
  if (tipo == "node") return {"node " + p, "node --inspect-brk " + p};
  if (tipo == "python" || tipo == "debugpy") return {"python3 " + p, "python3 -m pdb " + p};
  if (tipo == "dart") return {"dart run " + p, "dart run --pause-isolates-on-start --observe " + p};
  if (tipo == "go") return {"go run " + p, "dlv debug " + p};
  return {};
}

} // namespace

bool ConfiguracaoExecucaoProjeto::permiteDebug() const { return !base::aparar(comandoDebug).empty(); }

std::vector<ConfiguracaoExecucaoProjeto> ConfiguracoesExecucaoProjeto::descobrir(const std::string& pasta) {
  const std::filesystem::path raiz(pasta);
  std::vector<ConfiguracaoExecucaoProjeto> achadas;

  const auto run = jsonDaExecucao(raiz / ".zerezi" / "run.json");
  if (const auto c = run.find("configurations"); c != run.end() && c->is_array())
    for (const auto& e : *c)
      if (e.is_object())
        achadas.push_back({textoDaExecucao(e, "name"), textoDaExecucao(e, "command"), textoDaExecucao(e, "debugCommand"),
                           ".zerezi/run.json"});

  const auto tasks = jsonDaExecucao(raiz / ".vscode" / "tasks.json");
  if (const auto c = tasks.find("tasks"); c != tasks.end() && c->is_array())
    for (const auto& e : *c)
      if (e.is_object()) {
        std::string nome = textoDaExecucao(e, "label");
        if (base::aparar(nome).empty()) nome = textoDaExecucao(e, "name");
        achadas.push_back({nome, comandoComArgumentos(e), "", ".vscode/tasks.json"});
      }

  const auto launch = jsonDaExecucao(raiz / ".vscode" / "launch.json");
  if (const auto c = launch.find("configurations"); c != launch.end() && c->is_array())
    for (const auto& e : *c) {
      if (!e.is_object() || textoDaExecucao(e, "request") != "launch") continue;
      const std::string programa = textoDaExecucao(e, "program");
      if (base::aparar(programa).empty() || programa.find("${") != std::string::npos) continue;
      auto [comando, debug] = comandosDoLancamento(textoDaExecucao(e, "type"), programa);
      achadas.push_back({textoDaExecucao(e, "name"), comando, debug, ".vscode/launch.json"});
    }

  std::vector<ConfiguracaoExecucaoProjeto> r;
  std::set<std::pair<std::string, std::string>> vistas;
  for (auto& c : achadas) {
    c.nome = base::aparar(c.nome);
    c.comando = base::aparar(c.comando);
    if (c.nome.empty() || c.comando.empty() || c.comando.size() > kMaiorComandoDeExecucao ||
        c.comando.find('\0') != std::string::npos || c.comandoDebug.find('\0') != std::string::npos)
      continue;
    if (!vistas.insert({c.nome, c.comando}).second) continue;
    r.push_back(std::move(c));
    if (r.size() == kMaisConfiguracoes) break;
  }
  return r;
}

} // namespace zerezi
