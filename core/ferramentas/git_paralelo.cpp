#include "core/ferramentas/git_paralelo.hpp"

#include <glib.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"

namespace zerezi {

FalhaGitParalelo::FalhaGitParalelo(std::string codigo_, std::string detalhe_)
    : std::runtime_error(detalhe_.empty() ? codigo_ : codigo_ + ": " + detalhe_), codigo(std::move(codigo_)),
      detalhe(std::move(detalhe_)) {}

namespace git_paralelo {
namespace {

// Sub-commands that write commits, which a signing repository would sign.
bool paraleloFazCommit(const std::vector<std::string>& argumentos) {
  static const std::set<std::string> kComCommit = {"commit", "merge", "rebase", "cherry-pick", "revert", "am", "pull"};
  return !argumentos.empty() && kComCommit.count(argumentos.front()) > 0;
}

std::vector<std::pair<std::string, std::string>> paraleloAmbiente(const std::string& programa) {
  if (programa == "gh") return {{"GH_PROMPT_DISABLED", "1"}, {"GH_NO_UPDATE_NOTIFIER", "1"}, {"NO_COLOR", "1"}};
  return {{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_ASKPASS", ""},      {"SSH_ASKPASS", ""},
          {"GIT_PAGER", "cat"},         {"PAGER", "cat"},         {"GIT_EDITOR", "true"},
          {"GIT_OPTIONAL_LOCKS", "0"},  {"GIT_EXTERNAL_DIFF", ""}};
}

// Runs one process, stopped after the deadline.
base::Tarefa<base::ResultadoDeProcesso> paraleloComPrazo(std::vector<std::string> argv, std::string pasta,
                                                         std::vector<std::pair<std::string, std::string>> ambiente) {
  base::Cancelamento prazo;
  auto* parar = new base::Cancelamento(prazo);
  const guint fonte = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kPrazoSegundos,
      +[](gpointer p) {
        static_cast<base::Cancelamento*>(p)->cancelar();
        return G_SOURCE_REMOVE;
      },
      parar, [](gpointer p) { delete static_cast<base::Cancelamento*>(p); });
  base::OpcoesDeProcesso opcoes;
  opcoes.diretorio = std::move(pasta);
  opcoes.ambiente = std::move(ambiente);
  std::exception_ptr falha;
  base::ResultadoDeProcesso r;
  try {
    auto processo = base::executarProcesso(std::move(argv), std::move(opcoes), prazo);
    r = co_await std::move(processo);
  } catch (...) {
    falha = std::current_exception();
  }
  const bool expirou = prazo.cancelado();
  if (!expirou) g_source_remove(fonte);
  if (expirou) throw std::runtime_error("Prazo do Git esgotado");
  if (falha) std::rethrow_exception(falha);
  co_return r;
}

// The names of the folder's configured filters and merge drivers.
base::Tarefa<std::pair<std::vector<std::string>, std::vector<std::string>>> paraleloConfigurados(std::string pasta) {
  std::vector<std::string> argv = {"git", "--no-pager", "config", "--name-only", "--get-regexp", "^(filter|merge)\\."};
  auto leitura = paraleloComPrazo(std::move(argv), pasta, paraleloAmbiente("git"));
  const auto r = co_await std::move(leitura);
  std::set<std::string> filtros, drivers;
  std::istringstream linhas(r.saida);
  for (std::string linha; std::getline(linhas, linha);) {
    linha = base::aparar(linha);
    const auto primeiro = linha.find('.');
    const auto ultimo = linha.rfind('.');
    if (primeiro == std::string::npos || ultimo <= primeiro) continue;
    const std::string secao = linha.substr(0, primeiro);
    const std::string nome = linha.substr(primeiro + 1, ultimo - primeiro - 1);
    if (secao == "filter") filtros.insert(nome);
    if (secao == "merge") drivers.insert(nome);
  }
  co_return std::pair{std::vector<std::string>(filtros.begin(), filtros.end()),
                      std::vector<std::string>(drivers.begin(), drivers.end())};
}

} // namespace

std::vector<std::string> opcoesEndurecidas(const std::vector<std::string>& filtros,
                                           const std::vector<std::string>& drivers) {
  // Literal pathspecs: a path of the model is one path, never a glob or ":/".
  std::vector<std::string> r = {"--no-pager",
                                "--literal-pathspecs",
                                "-c", "core.pager=cat",
                                "-c", "core.hooksPath=/dev/null",
                                "-c", "core.fsmonitor=false",
                                "-c", "core.untrackedCache=false",
                                "-c", "submodule.recurse=false",
                                "-c", "credential.helper=",
                                "-c", "core.askPass=",
                                "-c", "protocol.ext.allow=never",
                                "-c", "color.ui=false"};
  // An empty command disables a filter; an empty driver makes git refuse
  // the merge rather than run the configured program.
  for (const auto& f : filtros) {
    for (const char* chave : {"clean", "smudge", "process"}) {
      r.push_back("-c");
      r.push_back("filter." + f + "." + chave + "=");
    }
    r.push_back("-c");
    r.push_back("filter." + f + ".required=false");
  }
  for (const auto& d : drivers) {
    r.push_back("-c");
    r.push_back("merge." + d + ".driver=");
  }
  return r;
}

base::Tarefa<base::ResultadoDeProcesso> executarGitLocal(std::string programa, std::vector<std::string> argumentos,
                                                         std::string pasta) {
  if (programa != "git") {
    std::vector<std::string> argv{programa};
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    auto t = paraleloComPrazo(std::move(argv), std::move(pasta), paraleloAmbiente(programa));
    auto r = co_await std::move(t);
    co_return r;
  }
  auto configurados = paraleloConfigurados(pasta);
  const auto [filtros, drivers] = co_await std::move(configurados);
  if (paraleloFazCommit(argumentos)) {
    std::vector<std::string> argv = {"git", "--no-pager", "config", "--bool", "--get", "commit.gpgSign"};
    auto leitura = paraleloComPrazo(std::move(argv), pasta, paraleloAmbiente("git"));
    const auto assinatura = co_await std::move(leitura);
    if (base::aparar(assinatura.saida) == "true") throw FalhaGitParalelo("assinatura_git");
  }
  std::vector<std::string> argv{"git"};
  for (auto& o : opcoesEndurecidas(filtros, drivers)) argv.push_back(std::move(o));
  argv.insert(argv.end(), argumentos.begin(), argumentos.end());
  auto t = paraleloComPrazo(std::move(argv), std::move(pasta), paraleloAmbiente("git"));
  auto r = co_await std::move(t);
  co_return r;
}

bool referenciaGitSegura(const std::string& nome) {
  static const std::regex kForma("^[A-Za-z0-9][A-Za-z0-9._/-]{0,180}$");
  if (!std::regex_match(nome, kForma)) return false;
  if (nome.find("..") != std::string::npos || nome.find("//") != std::string::npos) return false;
  if (nome.back() == '/' || nome.back() == '.') return false;
  std::size_t inicio = 0;
  while (inicio <= nome.size()) {
    const auto fim = std::min(nome.find('/', inicio), nome.size());
    const std::string parte = nome.substr(inicio, fim - inicio);
    if (parte.starts_with(".") || parte.ends_with(".lock")) return false;
    inicio = fim + 1;
  }
  return true;
}

} // namespace git_paralelo
} // namespace zerezi
