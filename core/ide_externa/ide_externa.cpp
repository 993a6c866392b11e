#include "core/ide_externa/ide_externa.hpp"

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "base/processo.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

struct CandidatoIde {
  const char* id;
  const char* nome;
  std::vector<const char*> executaveis;
  bool opcoesDeJanela;
};

const std::vector<CandidatoIde>& candidatosIde() {
  static const std::vector<CandidatoIde> c = {
      {"vscode", "Visual Studio Code", {"code"}, true},
      {"cursor", "Cursor", {"cursor"}, true},
      {"windsurf", "Windsurf", {"windsurf"}, true},
      {"vscodium", "VSCodium", {"codium"}, true},
      {"zed", "Zed", {"zed"}, false},
      {"sublime", "Sublime Text", {"subl", "sublime_text"}, false},
      {"jetbrains", "JetBrains IDE", {"idea", "idea.sh"}, false},
  };
  return c;
}

// "%VAR%" runs become the variable's value, or nothing when it is unset.
std::string expandirVariaveisIde(const std::string& nome) {
  GRegex* re = g_regex_new("%([^%]+)%", G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT, nullptr);
  gchar* r = g_regex_replace_eval(
      re, nome.c_str(), -1, 0, G_REGEX_MATCH_DEFAULT,
      +[](const GMatchInfo* m, GString* saida, gpointer) -> gboolean {
        gchar* var = g_match_info_fetch(m, 1);
        if (const char* v = g_getenv(var)) g_string_append(saida, v);
        g_free(var);
        return FALSE;
      },
      nullptr, nullptr);
  std::string s = r ? r : "";
  g_free(r);
  g_regex_unref(re);
  return s;
}

bool arquivoExisteIde(const std::string& caminho) {
  std::error_code e;
  return std::filesystem::is_regular_file(caminho, e);
}

base::Tarefa<std::optional<std::string>> noPathIde(std::string nome) {
  std::vector<std::string> linhas;
  try {
    auto which = base::executarProcessoPorLinhas(
        {"which", nome}, {},
        [&linhas](std::string linha) {
          linhas.push_back(std::move(linha));
          return true;
        },
        std::chrono::seconds(2));
    auto r = co_await std::move(which);
    if (!r.status || *r.status != 0) co_return std::nullopt;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  for (const auto& l : linhas) {
    const std::string caminho = base::aparar(l);
    if (!caminho.empty() && arquivoExisteIde(caminho)) co_return caminho;
  }
  co_return std::nullopt;
}

base::Tarefa<std::optional<std::string>> resolverIde(std::string nome) {
  const std::string expandido = expandirVariaveisIde(nome);
  if (expandido.empty()) co_return std::nullopt;
  if (g_path_is_absolute(expandido.c_str())) {
    if (arquivoExisteIde(expandido)) co_return expandido;
    co_return std::nullopt;
  }
  auto procurar = noPathIde(expandido);
  auto achado = co_await std::move(procurar);
  co_return achado;
}

} // namespace

std::vector<std::string> IdeExterna::argumentosPara(const std::string& arquivo, const std::string& pasta) const {
  std::vector<std::string> a;
  if (opcoesDeJanela) a.push_back("--reuse-window");
  a.push_back(pasta);
  if (!base::aparar(arquivo).empty()) {
    if (opcoesDeJanela) a.push_back("--goto");
    a.push_back(arquivo);
  }
  return a;
}

void IdeExterna::abrir(const std::string& arquivo, const std::string& pasta) const {
  std::vector<std::string> args = argumentosPara(arquivo, pasta);
  args.insert(args.begin(), executavel);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GError* erro = nullptr;
  // Without DO_NOT_REAP the child is reaped by GLib and outlives us; its
  // own session keeps it out of this process's signals.
  const auto opcoes = static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL |
                                               G_SPAWN_STDIN_FROM_DEV_NULL);
  if (!g_spawn_async(nullptr, argv.data(), nullptr, opcoes, +[](gpointer) { setsid(); }, nullptr, nullptr, &erro)) {
    const std::string m = erro ? erro->message : executavel;
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
}

base::Tarefa<std::vector<IdeExterna>> IdeExternas::detectar() {
  std::vector<IdeExterna> r;
  for (const auto& c : candidatosIde()) {
    bool tomado = false;
    for (const auto& ja : r) tomado = tomado || ja.id == c.id;
    if (tomado) continue;
    for (const char* nome : c.executaveis) {
      auto resolver = resolverIde(nome);
      auto caminho = co_await std::move(resolver);
      if (!caminho) continue;
      r.push_back(IdeExterna{c.id, c.nome, *caminho, c.opcoesDeJanela});
      break;
    }
  }
  co_return r;
}

} // namespace zerezi
