#include "core/area_trabalho/configuracoes_execucao.hpp"

#include <glib.h>

#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/terminal/comando_projeto.hpp"

namespace zerezi {

namespace {

using json = nlohmann::json;

constexpr std::size_t kCeMaiorComando = 4000;
constexpr std::size_t kCeMaisConfiguracoes = 80;
constexpr std::uintmax_t kCeMaiorArquivo = 262144;

// What a key holds as text: a string as it is, anything else as its JSON.
std::string ceTexto(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return std::string();
  return v.dump();
}

std::string ceCampo(const json& objeto, const char* chave) {
  const auto i = objeto.find(chave);
  return i == objeto.end() ? std::string() : base::aparar(ceTexto(*i));
}

// A list key holding anything but a list counts as absent.
const json* ceLista(const json& objeto, const char* chave) {
  const auto i = objeto.find(chave);
  return i != objeto.end() && i->is_array() ? &*i : nullptr;
}

// The objects of a file's list; anything else in it is skipped.
std::vector<const json*> ceObjetos(const std::optional<json>& arquivo, const char* chave) {
  std::vector<const json*> r;
  if (const json* lista = arquivo ? ceLista(*arquivo, chave) : nullptr)
    for (const auto& e : *lista)
      if (e.is_object()) r.push_back(&e);
  return r;
}

// Each argument is its own shell word, so a blank, a quote or a ";" in it
// stays inside that word.
std::string ceArgumentos(const json& objeto) {
  std::string r;
  if (const json* args = ceLista(objeto, "args"))
    for (const auto& a : *args) r += (r.empty() ? "" : " ") + ConfiguracoesExecucaoProjeto::_literal(ceTexto(a));
  return r;
}

bool ceBrancoJson(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

bool ConfiguracaoExecucaoProjeto::permiteDebug() const { return !base::aparar(comandoDebug).empty(); }

std::string ConfiguracoesExecucaoProjeto::_literal(const std::string& texto) { return ComandoProjeto::citar(texto); }

std::string ConfiguracoesExecucaoProjeto::_semComentarios(const std::string& texto) {
  enum class Onde { fora, linha, bloco, texto, escape };
  Onde onde = Onde::fora;
  std::string semComentarios;
  semComentarios.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    const char proximo = i + 1 < texto.size() ? texto[i + 1] : '\0';
    switch (onde) {
    case Onde::linha:
      if (c == '\n') {
        semComentarios.push_back(c);
        onde = Onde::fora;
      }
      continue;
    case Onde::bloco:
      if (c == '*' && proximo == '/') {
        ++i;
        onde = Onde::fora;
      }
      continue;
    case Onde::escape:
      onde = Onde::texto;
      break;
    case Onde::texto:
      if (c == '\\') onde = Onde::escape;
      else if (c == '"') onde = Onde::fora;
      break;
    case Onde::fora:
      if (c == '/' && (proximo == '/' || proximo == '*')) {
        onde = proximo == '/' ? Onde::linha : Onde::bloco;
        ++i;
        continue;
      }
      if (c == '"') onde = Onde::texto;
      break;
    }
    semComentarios.push_back(c);
  }
  // Trailing commas go over the whole text, strings included, as the
  // editor's own reader does.
  std::string r;
  r.reserve(semComentarios.size());
  for (std::size_t i = 0; i < semComentarios.size(); ++i) {
    if (semComentarios[i] == ',') {
      std::size_t j = i + 1;
      while (j < semComentarios.size() && ceBrancoJson(semComentarios[j])) ++j;
      if (j < semComentarios.size() && (semComentarios[j] == '}' || semComentarios[j] == ']')) {
        i = j - 1;
        continue;
      }
    }
    r.push_back(semComentarios[i]);
  }
  return r;
}

std::optional<json> ConfiguracoesExecucaoProjeto::_json(const std::filesystem::path& arquivo) {
  try {
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro)) return std::nullopt;
    const auto tamanho = std::filesystem::file_size(arquivo, erro);
    if (erro || tamanho > kCeMaiorArquivo) return std::nullopt;
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return std::nullopt;
    const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (texto.size() > kCeMaiorArquivo || !g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr))
      return std::nullopt;
    auto j = json::parse(_semComentarios(texto), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::pair<std::string, std::string> ConfiguracoesExecucaoProjeto::_comandosLaunch(const std::string& programa,
                                                                                 const std::string& argumentos,
                                                                                 const std::string& runtime,
                                                                                 const std::string& tipo) {
  const std::string& p = programa;
  const std::string s = argumentos.empty() ? std::string() : " " + argumentos;
  if (!runtime.empty() && runtime.find("${") == std::string::npos) return {_literal(runtime) + " " + p + s, ""};
  if (tipo == "node" || tipo == "pwa-node") return {"node " + p + s, "node inspect " + p + s};
  if (tipo == "python" || tipo == "debugpy") return {"python " + p + s, "python -m pdb " + p + s};
  if (tipo == "dart" && p.find("lib/main.dart") != std::string::npos)
    return {"flutter run -t " + p + s, "flutter run --debug -t " + p + s};
  if (tipo == "dart") return {"dart run " + p + s, "dart --enable-vm-service run " + p + s};
  if (tipo == "go") return {"go run " + p + s, base::aparar("dlv debug " + p + " -- " + argumentos)};
  return {};
}

std::vector<ConfiguracaoExecucaoProjeto> ConfiguracoesExecucaoProjeto::_lerZerezi(const std::filesystem::path& pasta) {
  std::vector<ConfiguracaoExecucaoProjeto> r;
  const auto arquivo = _json(pasta / ".zerezi" / "run.json");
  for (const json* e : ceObjetos(arquivo, "configurations"))
    r.push_back({ceCampo(*e, "name"), ceCampo(*e, "command"), ceCampo(*e, "debugCommand"), ".zerezi/run.json"});
  return r;
}

std::vector<ConfiguracaoExecucaoProjeto>
ConfiguracoesExecucaoProjeto::_lerTasksVsCode(const std::filesystem::path& pasta) {
  std::vector<ConfiguracaoExecucaoProjeto> r;
  const auto arquivo = _json(pasta / ".vscode" / "tasks.json");
  for (const json* objeto : ceObjetos(arquivo, "tasks")) {
    const json& e = *objeto;
    // The task's command is a shell line of the project's own; only its
    // arguments are quoted.
    const std::string comando = ceCampo(e, "command");
    if (comando.empty()) continue;
    const std::string argumentos = ceArgumentos(e);
    std::string nome = ceCampo(e, "label");
    if (nome.empty()) nome = ceCampo(e, "name");
    if (nome.empty()) nome = comando;
    r.push_back({nome, argumentos.empty() ? comando : comando + " " + argumentos, "", ".vscode/tasks.json"});
  }
  return r;
}

std::vector<ConfiguracaoExecucaoProjeto>
ConfiguracoesExecucaoProjeto::_lerLaunchVsCode(const std::filesystem::path& pasta) {
  std::vector<ConfiguracaoExecucaoProjeto> r;
  const auto arquivo = _json(pasta / ".vscode" / "launch.json");
  for (const json* objeto : ceObjetos(arquivo, "configurations")) {
    const json& e = *objeto;
    const auto pedido = e.find("request");
    if ((pedido == e.end() || pedido->is_null() ? std::string("launch") : ceTexto(*pedido)) != "launch") continue;
    // Editor variables are not resolved here, so such a program cannot run.
    const std::string programa = ceCampo(e, "program");
    if (programa.empty() || programa.find("${") != std::string::npos) continue;
    const auto tipo = e.find("type");
    auto [comando, debug] = _comandosLaunch(_literal(programa), ceArgumentos(e), ceCampo(e, "runtimeExecutable"),
                                            tipo == e.end() ? std::string() : base::minusculas(ceTexto(*tipo)));
    if (comando.empty()) continue;
    std::string nome = ceCampo(e, "name");
    r.push_back({nome.empty() ? programa : nome, std::move(comando), std::move(debug), ".vscode/launch.json"});
  }
  return r;
}

std::vector<ConfiguracaoExecucaoProjeto> ConfiguracoesExecucaoProjeto::descobrir(const std::string& pasta) {
  const std::filesystem::path raiz(pasta);
  std::vector<ConfiguracaoExecucaoProjeto> achadas = _lerZerezi(raiz);
  for (auto& c : _lerTasksVsCode(raiz)) achadas.push_back(std::move(c));
  for (auto& c : _lerLaunchVsCode(raiz)) achadas.push_back(std::move(c));

  // The first of a name and command wins: the run file over the tasks, the
  // tasks over the launch entries.
  std::vector<ConfiguracaoExecucaoProjeto> r;
  std::set<std::string> vistas;
  for (auto& c : achadas) {
    if (base::aparar(c.nome).empty() || base::aparar(c.comando).empty() ||
        base::comprimentoUtf16(c.comando) > kCeMaiorComando || c.comando.find('\0') != std::string::npos)
      continue;
    if (!vistas.insert(c.nome + '\0' + c.comando).second) continue;
    // A NUL would cut the debug line short when it runs: no debugging then.
    if (c.comandoDebug.find('\0') != std::string::npos) c.comandoDebug.clear();
    r.push_back(std::move(c));
    if (r.size() == kCeMaisConfiguracoes) break;
  }
  return r;
}

} // namespace zerezi
