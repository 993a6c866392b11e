#include "core/git/git_paralelo.hpp"

#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "base/processo.hpp"
#include "base/texto.hpp"

namespace zerezi {

FalhaGitParalelo::FalhaGitParalelo(std::string codigo_, std::string detalhe_)
    : std::runtime_error(detalhe_.empty() ? codigo_ : codigo_ + ": " + detalhe_), codigo(std::move(codigo_)),
      detalhe(std::move(detalhe_)) {}

PrazoGitEsgotado::PrazoGitEsgotado(std::string texto, std::chrono::milliseconds prazo_)
    : std::runtime_error(std::move(texto)), prazo(prazo_) {}

SaidaProcessoGit resultadoProcessoGit(int pid, int codigoSaida, std::string saida, std::string erros, bool truncada,
                                      bool utf8Invalido) {
  return SaidaProcessoGit{pid, codigoSaida, std::move(saida), std::move(erros), truncada, utf8Invalido};
}

namespace {

using Relogio = std::chrono::steady_clock;

constexpr const char* kNomesDoAmbienteGit[] = {"PATH",    "HOME",      "USERPROFILE", "HOMEDRIVE",    "HOMEPATH",
                                               "SYSTEMROOT", "WINDIR", "COMSPEC",     "PATHEXT",      "APPDATA",
                                               "LOCALAPPDATA", "TMP",  "TEMP",        "TMPDIR",       "LANG",
                                               "LANGUAGE", "TZ"};

std::string maiusculasGitRunner(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What a finished child left; the caps are applied while reading.
struct ColetaGitRunner {
  int pid = 0;
  int status = 0;
  std::string saida;
  std::string erros;
  bool truncada = false;
  bool expirou = false;
};

void guardarGitRunner(std::string& buffer, const char* dados, std::size_t n, std::size_t teto, bool& truncada) {
  if (buffer.size() + n > teto) truncada = true;
  if (buffer.size() < teto) buffer.append(dados, std::min(n, teto - buffer.size()));
}

int statusGitRunner(int w) {
  if (WIFEXITED(w)) return WEXITSTATUS(w);
  if (WIFSIGNALED(w)) return 128 + WTERMSIG(w);
  return w;
}

void grupoGitRunner(gpointer) { setpgid(0, 0); }

// On a worker: starts the child with `ambiente` as its whole environment,
// stdin closed at once, and drains both pipes until they end and the child
// is reaped, or `fim` passes, or `parar` is raised (the awaiting frame went).
ColetaGitRunner coletarGitRunner(const std::string& caminho, const std::vector<std::string>& argumentos,
                                 const std::optional<std::string>& pasta, const AmbienteGit& ambiente,
                                 Relogio::time_point fim, std::size_t tetoDaSaida, const std::atomic<bool>& parar) {
  std::vector<std::string> envTextos;
  for (const auto& [k, v] : ambiente) envTextos.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& e : envTextos) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argTextos{caminho};
  argTextos.insert(argTextos.end(), argumentos.begin(), argumentos.end());
  for (auto& a : argTextos) argv.push_back(a.data());
  argv.push_back(nullptr);

  GPid pid = 0;
  int entrada = -1, saida = -1, erros = -1;
  GError* erro = nullptr;
  const auto flags = GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_CLOEXEC_PIPES);
  if (!g_spawn_async_with_pipes(pasta ? pasta->c_str() : nullptr, argv.data(), envp.data(), flags, grupoGitRunner,
                                nullptr, &pid, &entrada, &saida, &erros, &erro)) {
    std::runtime_error e(erro->message);
    g_error_free(erro);
    throw e;
  }
  ::close(entrada);
  ColetaGitRunner r;
  r.pid = pid;
  bool abertaSaida = true, abertaErros = true, reaped = false;
  int w = 0;
  char buf[65536];
  while (abertaSaida || abertaErros || !reaped) {
    if (Relogio::now() >= fim) {
      r.expirou = true;
      break;
    }
    if (parar.load()) break;
    if (!reaped && ::waitpid(pid, &w, WNOHANG) == pid) reaped = true;
    pollfd fds[2];
    nfds_t n = 0;
    if (abertaSaida) fds[n++] = {saida, POLLIN, 0};
    if (abertaErros) fds[n++] = {erros, POLLIN, 0};
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - Relogio::now()).count();
    if (n == 0) {
      // Both pipes ended: wait for the exit itself.
      if (!reaped) reaped = base::esperarFilhoAte(pid, w, static_cast<int>(std::clamp<long long>(falta, 0, 100)));
      continue;
    }
    const int espera = static_cast<int>(std::clamp<long long>(falta, 0, 100));
    const int prontos = ::poll(fds, n, espera);
    if (prontos < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n && prontos > 0; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t lidos = ::read(fds[i].fd, buf, sizeof buf);
      const bool ehSaida = fds[i].fd == saida;
      if (lidos < 0 && errno == EINTR) continue;
      if (lidos <= 0) {
        (ehSaida ? abertaSaida : abertaErros) = false;
        continue;
      }
      guardarGitRunner(ehSaida ? r.saida : r.erros, buf, static_cast<std::size_t>(lidos),
                       ehSaida ? tetoDaSaida : kLimiteSaidaGit, r.truncada);
    }
  }
  ::close(saida);
  ::close(erros);
  if (!reaped) {
    // Killed, then up to 5 s to reap it.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    const auto limite = Relogio::now() + std::chrono::seconds(5);
    while (Relogio::now() < limite && ::waitpid(pid, &w, WNOHANG) != pid)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    g_spawn_close_pid(pid);
    if (!r.expirou) throw base::TarefaCancelada();
    return r;
  }
  g_spawn_close_pid(pid);
  r.status = statusGitRunner(w);
  return r;
}

std::string decodificarGitRunner(std::string bytes, bool& invalido) {
  if (base::utf8SemReparo(bytes)) return bytes;
  std::string reparado = base::utf8Leniente(bytes);
  if (reparado != bytes) invalido = true;
  return reparado;
}

std::chrono::milliseconds restanteGitRunner(Relogio::time_point inicio, std::chrono::milliseconds prazo) {
  return prazo - std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio);
}

void conferirPrazoGitRunner(Relogio::time_point inicio, std::chrono::milliseconds prazo) {
  if (restanteGitRunner(inicio, prazo).count() <= 0) throw PrazoGitEsgotado("Prazo do Git esgotado", prazo);
}

bool criaCommitGitRunner(const std::vector<std::string>& argumentos) {
  static const std::set<std::string> kComCommit = {"commit", "merge", "rebase", "cherry-pick", "revert", "am"};
  if (std::find(argumentos.begin(), argumentos.end(), "--abort") != argumentos.end()) return false;
  return std::any_of(argumentos.begin(), argumentos.end(), [](const std::string& a) { return kComCommit.count(a); });
}

std::vector<std::string> prefixoSeguroGitRunner() {
  return {"--no-pager", "-c", "core.hooksPath=/dev/null", "-c", "core.fsmonitor=false",
          "-c",         "core.untrackedCache=false",      "-c", "submodule.recurse=false",
          "-c",         "fetch.recurseSubmodules=false",  "-c", "push.recurseSubmodules=no",
          "-c",         "credential.helper=",             "-c", "core.askPass="};
}

base::Tarefa<SaidaProcessoGit> processoGitRunner(std::string programa, std::vector<std::string> argumentos,
                                                 std::optional<std::string> pasta, AmbienteGit ambiente,
                                                 std::chrono::milliseconds limite,
                                                 std::size_t tetoDaSaida = kLimiteSaidaGit) {
  const std::string caminho = resolverExecutavelGit(programa, ambiente);
  if (programa == "glab") {
    ambiente["GLAB_SEND_TELEMETRY"] = "false";
    ambiente["GLAB_CHECK_UPDATE"] = "false";
    ambiente["GLAB_SHOW_WHATS_NEW"] = "false";
    ambiente["GLAB_NO_PROMPT"] = "1";
  }
  ambiente["GIT_TERMINAL_PROMPT"] = "0";
  ambiente["GIT_EDITOR"] = "true";
  ambiente["GIT_SEQUENCE_EDITOR"] = "true";
  ambiente["GIT_MERGE_AUTOEDIT"] = "no";
  auto parar = std::make_shared<std::atomic<bool>>(false);
  struct AoSairGitRunner {
    std::shared_ptr<std::atomic<bool>> parar;
    ~AoSairGitRunner() { parar->store(true); }
  } aoSair{parar};
  const auto fim = Relogio::now() + limite;
  auto trabalho = base::emTrabalhador(
      [caminho, argumentos = std::move(argumentos), pasta = std::move(pasta), ambiente = std::move(ambiente), fim,
       tetoDaSaida, parar] {
        return coletarGitRunner(caminho, argumentos, pasta, ambiente, fim, tetoDaSaida, *parar);
      });
  ColetaGitRunner c = co_await trabalho;
  if (c.expirou) throw PrazoGitEsgotado("Prazo do Git esgotado: o comando passou do limite", limite);
  bool invalido = false;
  std::string saida = decodificarGitRunner(std::move(c.saida), invalido);
  std::string erros = decodificarGitRunner(std::move(c.erros), invalido);
  co_return resultadoProcessoGit(c.pid, c.status, std::move(saida), std::move(erros), c.truncada, invalido);
}

// What the runner needs from the configuration before each git run: the
// names of configured filters and merge drivers, and whether commits sign.
struct ConfigLidaGitRunner {
  std::vector<std::string> nomes;
  bool assina = false;
  // A value git itself would refuse: only commits fail on it.
  bool assinaInvalida = false;
  bool inclui = false;
};

// The state of one file the configuration or the repository's discovery
// rests on; `identidade` compares only what it is (a .git folder changes
// its times with every index lock).
struct MarcaGitRunner {
  std::string caminho;
  bool existe = false;
  bool identidade = false;
  struct stat st {};
};

bool mesmaMarcaGitRunner(const MarcaGitRunner& m) {
  struct stat st {};
  const bool existe = ::stat(m.caminho.c_str(), &st) == 0;
  if (existe != m.existe) return false;
  if (!existe) return true;
  if (st.st_ino != m.st.st_ino || st.st_dev != m.st.st_dev || (st.st_mode & S_IFMT) != (m.st.st_mode & S_IFMT))
    return false;
  if (m.identidade) return true;
  return st.st_size == m.st.st_size && st.st_mode == m.st.st_mode && st.st_mtim.tv_sec == m.st.st_mtim.tv_sec &&
         st.st_mtim.tv_nsec == m.st.st_mtim.tv_nsec && st.st_ctim.tv_sec == m.st.st_ctim.tv_sec &&
         st.st_ctim.tv_nsec == m.st.st_ctim.tv_nsec;
}

MarcaGitRunner marcarGitRunner(std::string caminho, bool identidade = false) {
  MarcaGitRunner m;
  m.caminho = std::move(caminho);
  m.identidade = identidade;
  m.existe = ::stat(m.caminho.c_str(), &m.st) == 0;
  return m;
}

// A configuration read once and reused while none of the files git would
// read it from, nor the way git finds the repository, has changed.
struct LeituraGuardadaGitRunner {
  ConfigLidaGitRunner config;
  std::vector<MarcaGitRunner> marcas;
};

std::mutex& travaLeiturasGitRunner() {
  static std::mutex m;
  return m;
}

std::map<std::string, LeituraGuardadaGitRunner>& leiturasGitRunner() {
  static std::map<std::string, LeituraGuardadaGitRunner> m;
  return m;
}

std::string chaveLeituraGitRunner(const std::optional<std::string>& pasta, const AmbienteGit& ambiente) {
  std::string chave = pasta.value_or(std::string(1, '\0'));
  for (const auto& [k, v] : ambiente) chave += std::string(1, '\0') + k + "=" + v;
  return chave;
}

// git's own reading of a boolean; what git would refuse is refused.
bool booleanoGitRunner(const std::string& valor, bool semValor) {
  if (semValor) return true;
  std::string v;
  for (char c : valor) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v.empty() || v == "false" || v == "no" || v == "off") return false;
  if (v == "true" || v == "yes" || v == "on") return true;
  std::size_t fim = 0;
  long long n = 0;
  try {
    n = std::stoll(v, &fim, 0);
  } catch (const std::exception&) {
    throw FalhaGitParalelo("config_git");
  }
  if (fim + 1 == v.size() && (v[fim] == 'k' || v[fim] == 'm' || v[fim] == 'g')) ++fim;
  if (fim != v.size()) throw FalhaGitParalelo("config_git");
  return n != 0;
}

ConfigLidaGitRunner interpretarConfigGitRunner(const std::string& saida) {
  ConfigLidaGitRunner r;
  std::size_t de = 0;
  while (de < saida.size()) {
    const auto ate = std::min(saida.find('\0', de), saida.size());
    const std::string entrada = saida.substr(de, ate - de);
    de = ate + 1;
    if (entrada.empty()) continue;
    const auto quebra = entrada.find('\n');
    const std::string nome = entrada.substr(0, quebra);
    const std::string valor = quebra == std::string::npos ? std::string() : entrada.substr(quebra + 1);
    if (nome == "commit.gpgsign") {
      try {
        r.assina = booleanoGitRunner(valor, quebra == std::string::npos);
        r.assinaInvalida = false;
      } catch (const FalhaGitParalelo&) {
        r.assinaInvalida = true;
      }
    } else if (nome == "include.path" || nome.starts_with("includeif.")) {
      r.inclui = true;
    } else if (std::find(r.nomes.begin(), r.nomes.end(), nome) == r.nomes.end()) {
      r.nomes.push_back(nome);
    }
  }
  return r;
}

// Every file git reads its configuration from for a run in `pasta`, and
// every place on the way up that would change which repository it finds.
// Empty when the layout is one this does not follow (bare, inside .git).
std::vector<MarcaGitRunner> marcasDaLeituraGitRunner(const std::string& pasta, const std::string& executavel,
                                                     const AmbienteGit& ambiente, const std::string& descoberta) {
  namespace fs = std::filesystem;
  std::vector<std::string> linhas;
  std::size_t de = 0;
  while (de < descoberta.size()) {
    const auto ate = std::min(descoberta.find('\n', de), descoberta.size());
    linhas.push_back(descoberta.substr(de, ate - de));
    de = ate + 1;
  }
  if (linhas.size() != 5 || linhas[0] != "false" || linhas[1] != "false") return {};
  std::error_code e;
  const fs::path onde = fs::canonical(pasta, e);
  if (e) return {};
  const fs::path dirGit = fs::canonical(linhas[2], e);
  if (e) return {};
  fs::path comum = linhas[3];
  if (comum.is_relative()) comum = onde / comum;
  comum = fs::canonical(comum, e);
  if (e) return {};
  const fs::path topo = fs::canonical(linhas[4], e);
  if (e) return {};
  const auto [fimTopo, fimOnde] = std::mismatch(topo.begin(), topo.end(), onde.begin(), onde.end());
  if (fimTopo != topo.end()) return {};
  std::vector<MarcaGitRunner> r;
  const fs::path bin = fs::path(executavel).parent_path();
  r.push_back(marcarGitRunner(executavel));
  r.push_back(marcarGitRunner("/etc/gitconfig"));
  r.push_back(marcarGitRunner((bin.parent_path() / "etc" / "gitconfig").string()));
  for (const auto& [k, v] : ambiente) {
    if (k != "HOME" || v.empty()) continue;
    r.push_back(marcarGitRunner((fs::path(v) / ".gitconfig").string()));
    r.push_back(marcarGitRunner((fs::path(v) / ".config" / "git" / "config").string()));
  }
  for (fs::path d = onde;; d = d.parent_path()) {
    const bool ehTopo = d == topo;
    const auto git = marcarGitRunner((d / ".git").string());
    r.push_back(marcarGitRunner((d / ".git").string(), ehTopo && S_ISDIR(git.st.st_mode)));
    if (ehTopo) break;
    r.push_back(marcarGitRunner((d / "HEAD").string()));
    if (d == d.parent_path()) return {};
  }
  for (const fs::path& p : {dirGit / "commondir", dirGit / "config.worktree", comum / "config"})
    r.push_back(marcarGitRunner(p.string()));
  return r;
}

base::Tarefa<ConfigLidaGitRunner> configEndurecidaGitRunner(std::optional<std::string> pasta, AmbienteGit ambiente,
                                                           Relogio::time_point inicio, std::chrono::milliseconds prazo) {
  const std::string chave = chaveLeituraGitRunner(pasta, ambiente);
  std::optional<ConfigLidaGitRunner> guardada;
  {
    std::lock_guard<std::mutex> trava(travaLeiturasGitRunner());
    auto& guardadas = leiturasGitRunner();
    auto achada = guardadas.find(chave);
    if (achada != guardadas.end()) {
      if (std::all_of(achada->second.marcas.begin(), achada->second.marcas.end(), mesmaMarcaGitRunner))
        guardada = achada->second.config;
      else
        guardadas.erase(achada);
    }
  }
  if (guardada) co_return std::move(*guardada);
  std::string descoberta;
  if (pasta) {
    std::vector<std::string> consulta = prefixoSeguroGitRunner();
    for (const char* a : {"rev-parse", "--is-inside-git-dir", "--is-bare-repository", "--absolute-git-dir",
                          "--git-common-dir", "--show-toplevel"})
      consulta.emplace_back(a);
    conferirPrazoGitRunner(inicio, prazo);
    auto t = processoGitRunner("git", std::move(consulta), pasta, ambiente, restanteGitRunner(inicio, prazo));
    const SaidaProcessoGit r = co_await std::move(t);
    if (r.codigoSaida == 0 && !r.truncada && !r.utf8Invalido) descoberta = base::aparar(r.saida);
  }
  std::vector<std::string> consulta = prefixoSeguroGitRunner();
  for (const char* a : {"config", "--null", "--get-regexp",
                        "^(filter\\..*\\.(clean|smudge|process)|merge\\..*\\.driver|commit\\.gpgsign|include\\.path|"
                        "includeif\\..*\\.path)$"})
    consulta.emplace_back(a);
  conferirPrazoGitRunner(inicio, prazo);
  auto t = processoGitRunner("git", std::move(consulta), pasta, ambiente, restanteGitRunner(inicio, prazo));
  const SaidaProcessoGit r = co_await std::move(t);
  if ((r.codigoSaida != 0 && r.codigoSaida != 1) || r.truncada || r.utf8Invalido) throw FalhaGitParalelo("config_git");
  ConfigLidaGitRunner config = interpretarConfigGitRunner(r.saida);
  // Included files are not followed here: such a configuration is read every time.
  if (pasta && !descoberta.empty() && !config.inclui) {
    auto marcas = marcasDaLeituraGitRunner(*pasta, resolverExecutavelGit("git", ambiente), ambiente, descoberta);
    if (!marcas.empty()) {
      std::lock_guard<std::mutex> trava(travaLeiturasGitRunner());
      auto& guardadas = leiturasGitRunner();
      if (guardadas.size() >= 64) guardadas.clear();
      guardadas[chave] = LeituraGuardadaGitRunner{config, std::move(marcas)};
    }
  }
  co_return config;
}

} // namespace

AmbienteGit ambienteBaseGit() {
  static const std::set<std::string> kNomes(std::begin(kNomesDoAmbienteGit), std::end(kNomesDoAmbienteGit));
  AmbienteGit r;
  gchar** env = g_get_environ();
  for (gchar** p = env; p && *p; ++p) {
    const std::string par = *p;
    const auto igual = par.find('=');
    if (igual == std::string::npos || igual == 0) continue;
    const std::string nome = par.substr(0, igual);
    if (kNomes.count(maiusculasGitRunner(nome)) || nome.starts_with("LC_")) r[nome] = par.substr(igual + 1);
  }
  g_strfreev(env);
  return r;
}

std::string resolverExecutavelGit(const std::string& programa, const AmbienteGit& ambiente) {
  if (programa != "git" && programa != "gh" && programa != "glab") return programa;
  namespace fs = std::filesystem;
  std::string path;
  for (const auto& [nome, valor] : ambiente) {
    if (maiusculasGitRunner(nome) == "PATH") {
      path = valor;
      break;
    }
  }
  std::size_t inicio = 0;
  while (inicio <= path.size()) {
    const auto fimEntrada = std::min(path.find(':', inicio), path.size());
    std::string entrada = path.substr(inicio, fimEntrada - inicio);
    inicio = fimEntrada + 1;
    if (entrada.size() >= 2 && entrada.front() == '"' && entrada.back() == '"')
      entrada = entrada.substr(1, entrada.size() - 2);
    if (entrada.empty() || entrada.front() != '/') continue;
    std::error_code e;
    const fs::path candidato = fs::path(entrada) / programa;
    if (!fs::exists(candidato, e)) continue;
    const fs::path real = fs::canonical(candidato, e);
    if (e) continue;
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return real.string();
  }
  throw FalhaGitParalelo("cli_git_ausente", programa);
}

base::Tarefa<SaidaProcessoGit> executarGitLocal(std::string programa, std::vector<std::string> argumentos,
                                                std::optional<std::string> pasta, AmbienteGit ambiente,
                                                std::chrono::milliseconds prazo, std::size_t tetoDaSaida) {
  const auto inicio = Relogio::now();
  conferirPrazoGitRunner(inicio, prazo);
  const AmbienteGit ambienteBase = ambienteBaseGit();
  std::vector<std::string> prefixo;
  if (programa == "git") {
    prefixo = prefixoSeguroGitRunner();
    conferirPrazoGitRunner(inicio, prazo);
    auto ler = configEndurecidaGitRunner(pasta, ambienteBase, inicio, prazo);
    const ConfigLidaGitRunner config = co_await std::move(ler);
    if (criaCommitGitRunner(argumentos)) {
      if (config.assinaInvalida) throw FalhaGitParalelo("config_git");
      if (config.assina) throw FalhaGitParalelo("assinatura_git");
    }
    for (const auto& nome : config.nomes) {
      if (nome.starts_with("merge.")) {
        prefixo.insert(prefixo.end(), {"-c", nome + "=false"});
        continue;
      }
      const std::string tronco = nome.substr(0, nome.rfind('.'));
      for (const char* chave : {".clean=", ".smudge=", ".process=", ".required=true"})
        prefixo.insert(prefixo.end(), {"-c", tronco + chave});
    }
  }
  std::vector<std::string> final = std::move(prefixo);
  final.insert(final.end(), std::make_move_iterator(argumentos.begin()), std::make_move_iterator(argumentos.end()));
  AmbienteGit ambienteFinal = ambienteBase;
  for (auto& [k, v] : ambiente) ambienteFinal[k] = std::move(v);
  conferirPrazoGitRunner(inicio, prazo);
  auto t = processoGitRunner(programa, std::move(final), std::move(pasta), std::move(ambienteFinal),
                             restanteGitRunner(inicio, prazo), tetoDaSaida);
  SaidaProcessoGit r = co_await std::move(t);
  static const std::regex kFiltroFalhou("(?:clean|smudge) filter '.+' failed");
  if (r.codigoSaida != 0 && std::regex_search(r.erros, kFiltroFalhou))
    throw FalhaGitParalelo("filtro_git");
  co_return r;
}

ExecutorGitParalelo executorGitLocal() {
  return [](std::string programa, std::vector<std::string> argumentos, std::string pasta) {
    return executarGitLocal(std::move(programa), std::move(argumentos), std::move(pasta), {}, kPrazoGitPadrao,
                            kLimiteListagemGit);
  };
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

namespace git_paralelo {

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
  AmbienteGit extra;
  if (programa == "git") {
    // A path of the model is one path, never a glob or ":/"; no colour codes in what the model reads.
    argumentos.insert(argumentos.begin(), {"--literal-pathspecs", "-c", "protocol.ext.allow=never", "-c",
                                           "color.ui=false", "-c", "core.pager=cat"});
    extra = {{"GIT_OPTIONAL_LOCKS", "0"}, {"GIT_EXTERNAL_DIFF", ""}, {"GIT_PAGER", "cat"}, {"PAGER", "cat"}};
  } else if (programa == "gh") {
    extra = {{"GH_PROMPT_DISABLED", "1"}, {"GH_NO_UPDATE_NOTIFIER", "1"}, {"NO_COLOR", "1"}};
  }
  std::optional<std::string> onde;
  if (!pasta.empty()) onde = std::move(pasta);
  SaidaProcessoGit r;
  try {
    auto t = zerezi::executarGitLocal(programa, std::move(argumentos), std::move(onde), std::move(extra),
                                      kPrazoGitPadrao, kLimiteListagemGit);
    r = co_await std::move(t);
  } catch (const FalhaGitParalelo& f) {
    // The flow answers a missing tool as a program that did not start.
    if (f.codigo != "cli_git_ausente") throw;
    throw base::ProgramaNaoIniciou(programa + " não está instalado");
  }
  if (saidaGitTruncada(r) && r.saida.size() >= kLimiteListagemGit) throw FalhaGitParalelo("saida_git_grande");
  base::ResultadoDeProcesso p;
  p.status = r.codigoSaida;
  p.saida = std::move(r.saida);
  p.erros = std::move(r.erros);
  co_return p;
}

} // namespace git_paralelo
} // namespace zerezi
