#include "core/git/git_credenciais.hpp"

#include <glib.h>

#include <filesystem>
#include <regex>
#include <set>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

const char* credenciaisUsuario(const std::string& host) {
  return host == CredenciaisGit::kHostGitlab ? "oauth2" : "x-access-token";
}

std::string credenciaisBase64(const std::string& texto) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(texto.data()), texto.size());
  std::string r(b);
  g_free(b);
  return r;
}

void credenciaisTrocar(std::string& texto, const std::string& de, const std::string& para) {
  if (de.empty()) return;
  for (auto p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size())) texto.replace(p, de.size(), para);
}

// git reads its configuration pairs from these three variables only.
void credenciaisPares(ParesDeAmbiente& ambiente, const ParesDeAmbiente& pares) {
  ambiente.emplace_back("GIT_CONFIG_COUNT", std::to_string(pares.size()));
  for (std::size_t i = 0; i < pares.size(); ++i) {
    ambiente.emplace_back("GIT_CONFIG_KEY_" + std::to_string(i), pares[i].first);
    ambiente.emplace_back("GIT_CONFIG_VALUE_" + std::to_string(i), pares[i].second);
  }
}

std::vector<std::string> credenciaisPartes(const std::string& saida) {
  std::vector<std::string> r;
  std::string atual;
  for (char c : saida) {
    if (c == '\0' || c == '\n') {
      if (!atual.empty()) r.push_back(std::move(atual));
      atual.clear();
    } else {
      atual.push_back(c);
    }
  }
  if (!atual.empty()) r.push_back(std::move(atual));
  return r;
}

// A throwaway tool configuration folder, gone when the run is.
struct PastaTemporariaDaFerramenta {
  std::string caminho;
  ~PastaTemporariaDaFerramenta() {
    std::error_code e;
    if (!caminho.empty()) fs::remove_all(caminho, e);
  }
};

} // namespace

base::Tarefa<base::ResultadoDeProcesso> executarGitComAmbiente(std::string programa, std::vector<std::string> argumentos,
                                                               std::string pasta, ParesDeAmbiente ambiente) {
  std::vector<std::string> argv{programa};
  if (programa == "git") {
    for (auto& o : git_paralelo::opcoesEndurecidas({}, {})) argv.push_back(std::move(o));
    for (auto& [k, v] : ParesDeAmbiente{{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_ASKPASS", ""}, {"SSH_ASKPASS", ""},
                                    {"GIT_PAGER", "cat"}, {"GIT_EDITOR", "true"}})
      ambiente.insert(ambiente.begin(), {k, v});
  } else {
    ambiente.insert(ambiente.begin(), {"GH_PROMPT_DISABLED", "1"});
    ambiente.insert(ambiente.begin(), {"NO_COLOR", "1"});
  }
  argv.insert(argv.end(), argumentos.begin(), argumentos.end());
  base::Cancelamento prazo;
  auto* parar = new base::Cancelamento(prazo);
  const guint fonte = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, git_paralelo::kPrazoSegundos,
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

CredenciaisGit::CredenciaisGit(std::string dono, std::function<std::string()> donoAtual,
                               std::function<base::Tarefa<std::optional<std::string>>(std::string)> lerSegredo,
                               std::function<base::Tarefa<void>(std::string, std::string)> gravarSegredo,
                               ExecutorGitComAmbiente executor)
    : dono_(std::move(dono)), donoAtual_(std::move(donoAtual)), lerSegredo_(std::move(lerSegredo)),
      gravarSegredo_(std::move(gravarSegredo)), executor_(std::move(executor)) {
  if (!executor_) executor_ = executarGitComAmbiente;
}

void CredenciaisGit::conferir() {
  if (dono_.empty() || !donoAtual_ || donoAtual_() != dono_) revogada_ = true;
  if (revogada_) throw FalhaGitParalelo("conta");
}

std::optional<std::string> CredenciaisGit::hostDoRemoto(const std::string& endereco) {
  const std::string minusc = base::minusculasAscii(endereco);
  if (minusc.starts_with("https://")) {
    const std::string resto = endereco.substr(8);
    if (resto.find_first_of("?#") != std::string::npos) return std::nullopt;
    const std::string autoridade = resto.substr(0, resto.find('/'));
    if (autoridade.find('@') != std::string::npos || autoridade.find_first_of(" \t\r\n") != std::string::npos)
      return std::nullopt;
    std::string host = autoridade;
    const auto doisPontos = autoridade.find(':');
    if (doisPontos != std::string::npos) {
      if (autoridade.substr(doisPontos + 1) != "443") return std::nullopt;
      host = autoridade.substr(0, doisPontos);
    }
    host = base::minusculasAscii(host);
    if (host == kHostGithub || host == kHostGitlab) return host;
    return std::nullopt;
  }
  for (const char* h : {kHostGithub, kHostGitlab}) {
    const std::string prefixo = std::string("git@") + h + ":";
    if (endereco.starts_with(prefixo) && endereco.size() > prefixo.size() &&
        endereco.find_first_of(" \t\r\n\f\v", prefixo.size()) == std::string::npos)
      return std::string(h);
  }
  return std::nullopt;
}

std::string CredenciaisGit::chave(const std::string& host) const {
  if (host != kHostGithub && host != kHostGitlab) throw FalhaGitParalelo("host_git");
  return "git_token_" + dono_ + "_" + host;
}

std::string CredenciaisGit::semToken(std::string texto, const std::string& token) {
  if (token.empty()) return texto;
  // The Base64 forms first: the token itself may sit inside neither.
  credenciaisTrocar(texto, credenciaisBase64("x-access-token:" + token), "[redigido]");
  credenciaisTrocar(texto, credenciaisBase64("oauth2:" + token), "[redigido]");
  credenciaisTrocar(texto, token, "[redigido]");
  return texto;
}

ExecutorGit CredenciaisGit::comoExecutor() {
  return [this](std::string programa, std::vector<std::string> argumentos, std::string pasta) {
    return executar(std::move(programa), std::move(argumentos), std::move(pasta));
  };
}

base::Tarefa<std::vector<std::string>> CredenciaisGit::_nomesConfigurados(std::string pasta, std::string padrao) {
  auto t = executor_("git", {"config", "--null", "--name-only", "--get-regexp", padrao}, pasta, {});
  const auto r = co_await std::move(t);
  conferir();
  if (r.status != 0 && r.status != 1) throw FalhaGitParalelo("config_git");
  const std::regex casa(padrao, std::regex::icase | std::regex::ECMAScript);
  std::vector<std::string> nomes;
  for (auto& n : credenciaisPartes(r.saida)) {
    // Names are NUL-separated, and g_utf8_validate refuses a NUL in a length.
    if (!g_utf8_validate(n.data(), static_cast<gssize>(n.size()), nullptr)) throw FalhaGitParalelo("config_git");
    if (std::regex_search(n, casa)) nomes.push_back(std::move(n));
  }
  co_return nomes;
}

base::Tarefa<base::ResultadoDeProcesso> CredenciaisGit::executar(std::string programa, std::vector<std::string> argumentos,
                                                                 std::string pasta) {
  conferir();
  if (programa != "git" && programa != "gh" && programa != "glab") throw FalhaGitParalelo("comando_git");
  const bool git = programa == "git";
  if (git && std::none_of(argumentos.begin(), argumentos.end(),
                          [](const std::string& a) { return a == "push" || a == "fetch" || a == "pull"; })) {
    auto t = executor_(programa, std::move(argumentos), pasta, {});
    auto r = co_await std::move(t);
    conferir();
    co_return r;
  }

  auto tOrigem = executor_("git", {"remote", "get-url", "origin"}, pasta, {});
  const auto origem = co_await std::move(tOrigem);
  conferir();
  const std::string remoto = base::aparar(origem.saida);
  const auto host = origem.status == 0 ? hostDoRemoto(remoto) : std::nullopt;
  if (!host || (programa == "gh" && *host != kHostGithub) || (programa == "glab" && *host != kHostGitlab))
    throw FalhaGitParalelo("host_git");
  if (git) {
    auto tTransporte = _nomesConfigurados(
        pasta, "^http\\..*(curloptresolve|sslcainfo|sslcapath|sslcert|sslkey|cookiefile)$");
    if (!(co_await std::move(tTransporte)).empty()) throw FalhaGitParalelo("transporte_git");
  }
  auto tToken = lerSegredo_(chave(*host));
  const auto lido = co_await std::move(tToken);
  conferir();
  if (!lido || lido->empty()) throw FalhaGitParalelo("token_git");
  const std::string token = *lido;

  ParesDeAmbiente ambiente;
  PastaTemporariaDaFerramenta temporaria;
  if (git) {
    auto tPush = executor_("git", {"remote", "get-url", "--push", "--all", "origin"}, pasta, {});
    const auto push = co_await std::move(tPush);
    conferir();
    if (!remoto.starts_with("https://") || push.status != 0 || base::aparar(push.saida) != remoto)
      throw FalhaGitParalelo("host_git");
    ParesDeAmbiente pares;
    auto tNeutros = _nomesConfigurados(pasta, "^http\\..*(extraheader|sslverify|followredirects|proxy)$");
    for (const auto& nome : co_await std::move(tNeutros)) {
      const std::string m = base::minusculasAscii(nome);
      pares.emplace_back(nome, m.ends_with("sslverify") ? "true" : m.ends_with("followredirects") ? "false" : "");
    }
    for (auto& p : ParesDeAmbiente{{"http.followRedirects", "false"},
                               {"http.sslVerify", "true"},
                               {"http.proxy", ""},
                               {"credential.helper", ""},
                               {"credential.interactive", "false"},
                               {"protocol.allow", "never"},
                               {"protocol.https.allow", "always"}})
      pares.push_back(std::move(p));
    const std::string cabecalho = "http." + remoto + ".extraHeader";
    pares.emplace_back(cabecalho, "");
    pares.emplace_back(cabecalho,
                       "Authorization: Basic " + credenciaisBase64(std::string(credenciaisUsuario(*host)) + ":" + token));
    credenciaisPares(ambiente, pares);
  } else {
    if (programa == "gh") {
      ambiente = {{"GH_TOKEN", token}, {"GH_HOST", *host}, {"GH_PROMPT_DISABLED", "1"}, {"GH_NO_UPDATE_NOTIFIER", "1"}};
    } else {
      ambiente = {{"GITLAB_TOKEN", token}, {"GITLAB_HOST", *host}};
    }
    auto tFiltros = _nomesConfigurados(pasta, "^(filter\\..*\\.(clean|smudge|process)|merge\\..*\\.driver)$");
    const auto filtros = co_await std::move(tFiltros);
    ParesDeAmbiente pares = {{"core.hooksPath", "/dev/null"}, {"core.fsmonitor", "false"},       {"credential.helper", ""},
                         {"core.askPass", ""},            {"submodule.recurse", "false"},    {"fetch.recurseSubmodules", "false"},
                         {"push.recurseSubmodules", "no"}, {"protocol.allow", "never"}};
    std::set<std::string> vistos;
    for (const auto& [k, v] : pares) vistos.insert(k);
    auto definir = [&](const std::string& k, const std::string& v) {
      if (vistos.insert(k).second) pares.emplace_back(k, v);
    };
    for (const auto& nome : filtros) {
      const std::string m = base::minusculasAscii(nome);
      if (m.starts_with("filter.")) {
        const std::string filtro = nome.substr(0, nome.rfind('.'));
        for (const char* c : {".clean", ".smudge", ".process"}) definir(filtro + c, "");
        definir(filtro + ".required", "true");
      } else if (m.starts_with("merge.") && m.ends_with(".driver")) {
        definir(nome, "false");
      }
    }
    credenciaisPares(ambiente, pares);
    gchar* dir = g_dir_make_tmp("zerezi-git-cli-XXXXXX", nullptr);
    if (!dir) throw std::runtime_error("Não foi possível criar a pasta temporária da ferramenta.");
    temporaria.caminho = dir;
    g_free(dir);
    ambiente.emplace_back(programa == "gh" ? "GH_CONFIG_DIR" : "GLAB_CONFIG_DIR", temporaria.caminho);
  }
  conferir();
  std::vector<std::string> args = argumentos;
  if (programa == "gh" && !args.empty() && (args[0] == "auth" || args[0] == "api")) {
    args.push_back("--hostname");
    args.push_back(*host);
  } else if (programa == "gh" && args.size() >= 2 && args[0] == "repo" && args[1] == "view") {
    args.push_back(remoto);
  } else if (!git) {
    args.push_back("--repo");
    args.push_back(remoto);
  }
  base::ResultadoDeProcesso r;
  try {
    auto t = executor_(programa, std::move(args), pasta, std::move(ambiente));
    r = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const FalhaGitParalelo& e) {
    throw FalhaGitParalelo(e.codigo, semToken(e.detalhe, token));
  } catch (const std::exception& e) {
    // An error text may quote the environment or the command it ran.
    throw std::runtime_error(semToken(e.what(), token));
  }
  conferir();
  r.saida = semToken(std::move(r.saida), token);
  r.erros = semToken(std::move(r.erros), token);
  co_return r;
}

base::Tarefa<void> CredenciaisGit::salvar(std::string host, std::string token) {
  conferir();
  if (base::aparar(token).empty() || base::comprimentoUtf16(token) > 4096 ||
      token.find_first_of(" \t\r\n\f\v") != std::string::npos)
    throw FalhaGitParalelo("token_git");
  auto t = gravarSegredo_(chave(host), std::move(token));
  co_await std::move(t);
  conferir();
}

} // namespace zerezi
