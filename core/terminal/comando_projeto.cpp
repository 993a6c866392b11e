#include "core/terminal/comando_projeto.hpp"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <coroutine>
#include <thread>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/cancelamento.hpp"
#include "base/processo.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& comandoProjetoOpcoesFixas() {
  static const std::vector<std::string> kOpcoes = {"--no-optional-locks", "-c", "core.fsmonitor=false", "-c",
                                                   "core.hooksPath=/dev/null", "-c", "core.pager=cat"};
  return kOpcoes;
}

// The fixed variables, each replaced by an entry of the caller's of the same name.
std::vector<std::pair<std::string, std::string>> comandoProjetoVariaveis(
    const std::vector<std::pair<std::string, std::string>>& ambiente) {
  std::vector<std::pair<std::string, std::string>> r = {
      {"GIT_TERMINAL_PROMPT", "0"}, {"GIT_NO_REPLACE_OBJECTS", "1"}, {"GIT_PAGER", "cat"}};
  for (const auto& [k, v] : ambiente) {
    bool trocou = false;
    for (auto& fixo : r)
      if (fixo.first == k) {
        fixo.second = v;
        trocou = true;
      }
    if (!trocou) r.emplace_back(k, v);
  }
  return r;
}

[[noreturn]] void comandoProjetoFalha(const char* codigo) { throw std::runtime_error(codigo); }

// What a run kept of its streams. Each buffer keeps at most the cap; a chunk
// past it sets `estourou`, and the command is stopped at once.
struct ColetaDoComandoProjeto {
  int status = 0;
  std::string saida;
  std::string erros;
  bool estourou = false;
  bool expirou = false;
};

bool comandoProjetoGuardar(std::string& buffer, const char* dados, std::size_t n, std::size_t teto) {
  const std::size_t espaco = teto > buffer.size() ? teto - buffer.size() : 0;
  buffer.append(dados, std::min(espaco, n));
  return n > espaco;
}


void comandoProjetoGrupo(gpointer) { setpgid(0, 0); }

void comandoProjetoMatar(GPid pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

// On a worker: both streams read and the input written at once, until both
// streams end and the child is reaped, or the cap, the time limit or `parar`
// stops it (killed with its group).
ColetaDoComandoProjeto comandoProjetoColetar(GPid pid, int entrada, int saida, int erros,
                                             std::optional<std::string> bytes, std::size_t teto,
                                             std::chrono::steady_clock::time_point fim,
                                             const std::atomic<bool>& parar) {
  ColetaDoComandoProjeto r;
  if (entrada >= 0) fcntl(entrada, F_SETFL, fcntl(entrada, F_GETFL) | O_NONBLOCK);
  std::size_t escritos = 0;
  bool abertaSaida = true, abertaErros = true, reaped = false, parado = false;
  int w = 0;
  char buf[65536];
  auto fecharEntrada = [&] {
    if (entrada >= 0) ::close(entrada);
    entrada = -1;
  };
  if (!bytes || bytes->empty()) fecharEntrada();
  while (abertaSaida || abertaErros || !reaped) {
    if (std::chrono::steady_clock::now() >= fim) {
      r.expirou = true;
      break;
    }
    if (parar.load()) {
      parado = true;
      break;
    }
    if (!reaped && ::waitpid(pid, &w, WNOHANG) == pid) reaped = true;
    pollfd fds[3];
    nfds_t n = 0;
    if (abertaSaida) fds[n++] = {saida, POLLIN, 0};
    if (abertaErros) fds[n++] = {erros, POLLIN, 0};
    if (entrada >= 0) fds[n++] = {entrada, POLLOUT, 0};
    const auto falta =
        std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()).count();
    if (n == 0) {
      // Both pipes ended: wait for the exit itself.
      if (!reaped) reaped = base::esperarFilhoAte(pid, w, static_cast<int>(std::clamp<long long>(falta, 0, 100)));
      continue;
    }
    const int espera = static_cast<int>(std::clamp<long long>(falta, 0, (abertaSaida || abertaErros) ? 100 : 10));
    const int prontos = ::poll(fds, n, espera);
    if (prontos < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n && prontos > 0 && !r.estourou; ++i) {
      if (fds[i].fd == entrada) {
        if (!(fds[i].revents & (POLLOUT | POLLERR | POLLHUP))) continue;
        const ssize_t e = base::escreverSemSigpipe(entrada, bytes->data() + escritos, bytes->size() - escritos);
        if (e > 0) escritos += static_cast<std::size_t>(e);
        // A command that stops reading ends its input; its output still counts.
        if ((e < 0 && errno != EAGAIN && errno != EINTR) || escritos == bytes->size()) fecharEntrada();
        continue;
      }
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t lidos = ::read(fds[i].fd, buf, sizeof buf);
      const bool ehSaida = fds[i].fd == saida;
      if (lidos < 0 && errno == EINTR) continue;
      if (lidos <= 0) {
        (ehSaida ? abertaSaida : abertaErros) = false;
        continue;
      }
      if (comandoProjetoGuardar(ehSaida ? r.saida : r.erros, buf, static_cast<std::size_t>(lidos), teto))
        r.estourou = true;
    }
    if (r.estourou) break;
  }
  fecharEntrada();
  ::close(saida);
  ::close(erros);
  if (!reaped) {
    comandoProjetoMatar(pid);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < limite && ::waitpid(pid, &w, WNOHANG) != pid)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } else if (r.estourou) {
    // Whatever the command left in its group goes too.
    ::kill(-pid, SIGKILL);
  }
  g_spawn_close_pid(pid);
  if (parado) throw base::TarefaCancelada();
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : WIFSIGNALED(w) ? 128 + WTERMSIG(w) : w;
  return r;
}

base::Tarefa<ColetaDoComandoProjeto> comandoProjetoLocal(std::vector<std::string> argumentos,
                                                         std::vector<std::string> ambiente, std::string pasta,
                                                         OpcoesDoComandoProjeto opcoes,
                                                         std::function<void()> validar) {
  const auto fim = std::chrono::steady_clock::now() + opcoes.prazo;
  std::vector<char*> argv, envp;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);
  GPid pid = 0;
  int entrada = -1, saida = -1, erros = -1;
  GError* erro = nullptr;
  // git from the search path, no shell.
  const auto flags = GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH | G_SPAWN_CLOEXEC_PIPES);
  if (!g_spawn_async_with_pipes(pasta.c_str(), argv.data(), envp.data(), flags, comandoProjetoGrupo, nullptr, &pid,
                                &entrada, &saida, &erros, &erro)) {
    std::runtime_error e(erro->message);
    g_error_free(erro);
    throw e;
  }
  try {
    validar();
  } catch (...) {
    comandoProjetoMatar(pid);
    ::close(entrada);
    ::close(saida);
    ::close(erros);
    int w = 0;
    ::waitpid(pid, &w, 0);
    g_spawn_close_pid(pid);
    throw;
  }
  auto parar = std::make_shared<std::atomic<bool>>(false);
  struct AoSair {
    std::shared_ptr<std::atomic<bool>> parar;
    ~AoSair() { parar->store(true); }
  } aoSair{parar};
  auto trabalho = base::emTrabalhador(
      [pid, entrada, saida, erros, bytes = std::move(opcoes.entrada), teto = opcoes.teto, fim, parar] {
        return comandoProjetoColetar(pid, entrada, saida, erros, bytes, teto, fim, *parar);
      });
  ColetaDoComandoProjeto c = co_await trabalho;
  // The overflow wins over the time limit.
  if (c.expirou && !c.estourou) comandoProjetoFalha("project_command_timeout");
  co_return c;
}

// The state of one run on the SSH host, shared by the run, the channel's
// callbacks, the timer and the opening, which may end after the run did.
struct RemotoDoComandoProjeto {
  std::unique_ptr<CanalDeComando> canal;
  ColetaDoComandoProjeto coleta;
  std::size_t teto = 0;
  std::optional<std::string> entrada;
  bool aberto = false;   // the channel arrived; the run still has to check its caller
  bool terminou = false; // the channel ended
  bool finalizado = false;
  std::exception_ptr falha;
  std::coroutine_handle<> aguardando;
  guint relogio = 0;
  guint retomada = 0;

  // Resumed from an idle, never inside a callback of the channel.
  void acordar() {
    if (retomada || !aguardando) return;
    retomada = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* r = static_cast<RemotoDoComandoProjeto*>(d);
          r->retomada = 0;
          if (auto h = std::exchange(r->aguardando, {})) h.resume();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  bool pronto() const { return falha || coleta.expirou || coleta.estourou || terminou || aberto; }
  void parar() {
    if (canal) canal->encerrar();
  }
  // Step 8: finished once, the channel closed, no callback left.
  void finalizar() {
    finalizado = true;
    if (relogio) g_source_remove(std::exchange(relogio, 0));
    if (retomada) g_source_remove(std::exchange(retomada, 0));
    aguardando = {};
    if (canal) {
      canal->aoReceber = nullptr;
      canal->aoTerminar = nullptr;
      canal.reset();
    }
  }
};

struct EsperaDoComandoProjeto {
  RemotoDoComandoProjeto* r;
  bool await_ready() const { return r->pronto(); }
  void await_suspend(std::coroutine_handle<> h) { r->aguardando = h; }
  void await_resume() const noexcept {}
};

base::Tarefa<void> comandoProjetoAbrirCanal(std::shared_ptr<ClienteSsh> ssh, std::string linha,
                                            std::shared_ptr<RemotoDoComandoProjeto> r) {
  std::unique_ptr<CanalDeComando> canal;
  try {
    auto abrir = ssh->abrirComando(std::move(linha));
    canal = co_await std::move(abrir);
  } catch (...) {
    if (!r->finalizado) {
      r->falha = std::current_exception();
      r->acordar();
    }
    co_return;
  }
  // Opened after the run had ended: nobody waits for it any more.
  if (r->finalizado) {
    canal->encerrar();
    co_return;
  }
  RemotoDoComandoProjeto* estado = r.get();
  canal->aoReceber = [estado](std::string_view bytes, bool doErro) {
    if (estado->coleta.estourou) return;
    if (comandoProjetoGuardar(doErro ? estado->coleta.erros : estado->coleta.saida, bytes.data(), bytes.size(),
                              estado->teto)) {
      estado->coleta.estourou = true;
      estado->parar();
    }
    estado->acordar();
  };
  canal->aoTerminar = [estado](std::optional<int> status) {
    estado->terminou = true;
    estado->coleta.status = status.value_or(1);
    estado->acordar();
  };
  if (r->entrada) canal->escrever(*r->entrada);
  canal->fecharEntrada();
  r->canal = std::move(canal);
  r->aberto = true;
  r->acordar();
}

base::Tarefa<ColetaDoComandoProjeto> comandoProjetoRemoto(std::shared_ptr<ClienteSsh> ssh, std::string linha,
                                                          OpcoesDoComandoProjeto opcoes,
                                                          std::function<void()> validar) {
  auto r = std::make_shared<RemotoDoComandoProjeto>();
  r->teto = opcoes.teto;
  r->entrada = std::move(opcoes.entrada);
  struct AoSair {
    std::shared_ptr<RemotoDoComandoProjeto> r;
    ~AoSair() {
      r->parar();
      r->finalizar();
    }
  } aoSair{r};
  r->relogio = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::int64_t>(0, opcoes.prazo.count())),
      +[](gpointer d) -> gboolean {
        auto* estado = static_cast<RemotoDoComandoProjeto*>(d);
        estado->relogio = 0;
        estado->coleta.expirou = true;
        estado->parar();
        estado->acordar();
        return G_SOURCE_REMOVE;
      },
      r.get(), nullptr);
  base::disparar(comandoProjetoAbrirCanal(std::move(ssh), std::move(linha), r), "comando do projeto no servidor");
  for (;;) {
    co_await EsperaDoComandoProjeto{r.get()};
    if (r->coleta.estourou) comandoProjetoFalha("project_output_limit");
    if (r->coleta.expirou) comandoProjetoFalha("project_command_timeout");
    if (r->falha) std::rethrow_exception(r->falha);
    if (r->aberto) {
      r->aberto = false;
      validar();
      continue;
    }
    if (r->terminou) break;
  }
  co_return std::move(r->coleta);
}


// A task raced against a time limit; past it the task goes on detached and
// its result is dropped.
template <typename T>
struct CorridaDoComandoProjeto {
  std::optional<T> valor;
  std::exception_ptr falha;
  bool fim = false;
  std::coroutine_handle<> aguardando;
  guint relogio = 0;
  guint retomada = 0;
  void acordar() {
    fim = true;
    if (retomada || !aguardando) return;
    retomada = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* c = static_cast<CorridaDoComandoProjeto*>(d);
          c->retomada = 0;
          if (auto h = std::exchange(c->aguardando, {})) h.resume();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  bool await_ready() const { return fim; }
  void await_suspend(std::coroutine_handle<> h) { aguardando = h; }
  void await_resume() const noexcept {}
  ~CorridaDoComandoProjeto() {
    if (relogio) g_source_remove(relogio);
    if (retomada) g_source_remove(retomada);
  }
};

template <typename T>
base::Tarefa<void> comandoProjetoCorrer(base::Tarefa<T> tarefa, std::shared_ptr<CorridaDoComandoProjeto<T>> c) {
  try {
    c->valor.emplace(co_await std::move(tarefa));
  } catch (...) {
    c->falha = std::current_exception();
  }
  if (!c->fim) c->acordar();
}

template <typename T>
base::Tarefa<T> comandoProjetoComPrazo(base::Tarefa<T> tarefa, std::chrono::milliseconds prazo, const char* codigo) {
  auto c = std::make_shared<CorridaDoComandoProjeto<T>>();
  c->relogio = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(prazo.count()),
      +[](gpointer d) -> gboolean {
        auto* corrida = static_cast<CorridaDoComandoProjeto<T>*>(d);
        corrida->relogio = 0;
        corrida->acordar();
        return G_SOURCE_REMOVE;
      },
      c.get(), nullptr);
  base::disparar(comandoProjetoCorrer(std::move(tarefa), c), "leitura limitada do projeto");
  co_await *c;
  if (!c->valor && !c->falha) comandoProjetoFalha(codigo);
  if (c->falha) std::rethrow_exception(c->falha);
  co_return std::move(*c->valor);
}

bool comandoProjetoSemArquivo(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const ErroSftp& x) {
    return x.status() == ErroSftp::kSemArquivo;
  } catch (...) {
    return false;
  }
}

// The SFTP side of the bounded read: each step's attributes without
// following links, then the target read with at most one byte past the cap.
base::Tarefa<std::optional<std::string>> comandoProjetoLerPorSftp(ClienteSftp* sftp, std::filesystem::path pasta,
                                                                  std::vector<std::string> partes,
                                                                  std::filesystem::path alvo,
                                                                  std::function<void()> validar, std::size_t teto) {
  if (!sftp) comandoProjetoFalha("executor_unavailable");
  std::filesystem::path atual = pasta;
  std::optional<AtributosSftp> doAlvo;
  for (const auto& parte : partes) {
    if (parte == ".") continue;
    atual /= parte;
    std::exception_ptr falha;
    try {
      auto atributos = sftp->atributosSemSeguir(atual.string());
      doAlvo = co_await std::move(atributos);
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha && comandoProjetoSemArquivo(falha)) {
      validar();
      co_return std::nullopt;
    }
    if (falha) std::rethrow_exception(falha);
    validar();
    if (doAlvo->link()) comandoProjetoFalha("checkpoint_symlink");
  }
  if (!doAlvo || doAlvo->tipo != AtributosSftp::Tipo::regular || doAlvo->tamanho.value_or(teto + 1) > teto)
    comandoProjetoFalha("checkpoint_file_limit");
  std::vector<std::uint8_t> bytes;
  std::exception_ptr falha;
  try {
    auto ler = comandoProjetoComPrazo(sftp->ler(alvo.string(), teto + 1),
                                      std::chrono::duration_cast<std::chrono::milliseconds>(
                                          ComandoProjeto::kPrazoDaLeituraSftp),
                                      "project_command_timeout");
    bytes = co_await std::move(ler);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha && comandoProjetoSemArquivo(falha)) {
    validar();
    co_return std::nullopt;
  }
  if (falha) std::rethrow_exception(falha);
  validar();
  if (bytes.size() > teto) comandoProjetoFalha("checkpoint_file_limit");
  co_return std::string(bytes.begin(), bytes.end());
}
} // namespace

ComandoProjeto::ComandoProjeto(Projeto projeto, std::shared_ptr<ClienteSsh> ssh, std::function<void()> validar)
    : projeto_(std::move(projeto)), ssh_(std::move(ssh)), validar_(std::move(validar)) {
  if (!validar_) validar_ = [] {};
}

std::string ComandoProjeto::citar(const std::string& texto) {
  std::string r = "'";
  for (char c : texto) {
    if (c == '\'') r += "'\"'\"'";
    else r.push_back(c);
  }
  return r + "'";
}

std::string ComandoProjeto::linhaRemota(const std::string& pasta,
                                        const std::vector<std::pair<std::string, std::string>>& variaveis,
                                        const std::vector<std::string>& argumentos) {
  // env -i keeps only the remote PATH: nothing of the login shell reaches git.
  std::string r = "cd " + citar(pasta) + " && exec env -i \"PATH=$PATH\"";
  for (const auto& [k, v] : variaveis) r += " " + citar(k + "=" + v);
  r += " git";
  for (const auto& o : comandoProjetoOpcoesFixas()) r += " " + citar(o);
  for (const auto& a : argumentos) r += " " + citar(a);
  return r;
}

std::string ComandoProjeto::redigirSegredos(const std::string& texto) {
  // PCRE2 rather than std::regex: cleaning a mebibyte of project memory
  // spent most of its time here.
  static const base::Regex kMembro(
      R"RE((['"])(api[_-]?key|access[_-]?token|refresh[_-]?token|client[_-]?secret|secret|token|password|passwd|senha|authorization|cookie)(['"])(\s*:\s*)("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|[^,\r\n}\]]+))RE",
      {.ignorarCaixa = true});
  static const base::Regex kJwt(R"(\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\b)");
  std::string r = kMembro.substituir(texto, "$1$2$3$4\"[credencial omitida]\"");
  r = kJwt.substituir(r, "[credencial omitida]");
  return RedatorDeSegredos::redigir(r);
}

base::Tarefa<ResultadoDoComandoProjeto> ComandoProjeto::git(std::vector<std::string> argumentos,
                                                            OpcoesDoComandoProjeto opcoes) {
  validar_();
  if (projeto_.naRede() || opcoes.teto < 1 || (opcoes.entrada && opcoes.entrada->size() > kMaiorEntrada))
    comandoProjetoFalha("executor_unavailable");
  const auto variaveis = comandoProjetoVariaveis(opcoes.ambiente);
  ColetaDoComandoProjeto c;
  if (projeto_.remoto()) {
    if (!ssh_) comandoProjetoFalha("executor_unavailable");
    auto t = comandoProjetoRemoto(ssh_, linhaRemota(projeto_.caminho, variaveis, argumentos), opcoes, validar_);
    c = co_await std::move(t);
  } else {
    // The application's environment less everything git would read as its own.
    std::vector<std::string> ambiente;
    gchar** meu = g_get_environ();
    for (gchar** e = meu; e && *e; ++e) {
      const std::string par = *e;
      const std::string nome = base::minusculasAscii(par.substr(0, par.find('=')));
      if (nome.starts_with("git_")) continue;
      bool fixo = false;
      for (const auto& [k, v] : variaveis) fixo = fixo || base::minusculasAscii(k) == nome;
      if (!fixo) ambiente.push_back(par);
    }
    g_strfreev(meu);
    for (const auto& [k, v] : variaveis) ambiente.push_back(k + "=" + v);
    std::vector<std::string> argv = {"git"};
    for (const auto& o : comandoProjetoOpcoesFixas()) argv.push_back(o);
    argv.insert(argv.end(), argumentos.begin(), argumentos.end());
    auto t = comandoProjetoLocal(std::move(argv), std::move(ambiente), projeto_.caminho, opcoes, validar_);
    c = co_await std::move(t);
  }
  validar_();
  if (c.estourou) comandoProjetoFalha("project_output_limit");
  ResultadoDoComandoProjeto r;
  r.status = c.status;
  r.saida = opcoes.binario ? std::move(c.saida) : base::utf8Leniente(c.saida);
  r.erros = base::utf8Leniente(c.erros);
  co_return r;
}

base::Tarefa<std::string> ComandoProjeto::texto(std::vector<std::string> argumentos,
                                                std::vector<std::pair<std::string, std::string>> ambiente,
                                                std::optional<std::string> entrada) {
  OpcoesDoComandoProjeto o;
  o.ambiente = std::move(ambiente);
  o.entrada = std::move(entrada);
  auto t = git(std::move(argumentos), std::move(o));
  const auto r = co_await std::move(t);
  if (r.status != 0) comandoProjetoFalha("git_operation_failed");
  std::string s = r.saida;
  while (!s.empty() && g_ascii_isspace(s.back())) s.pop_back();
  co_return s;
}

base::Tarefa<std::string> ComandoProjeto::estado() {
  auto t = git({"status", "--short", "--branch", "--untracked-files=no"});
  const auto r = co_await std::move(t);
  co_return r.status == 0 ? base::aparar(r.saida) : std::string();
}

base::Tarefa<std::optional<std::string>> ComandoProjeto::lerLimitado(Projeto projeto, std::string relativo,
                                                                     std::function<void()> validar, std::size_t teto) {
  auto ler = lerLimitado(std::move(projeto), std::move(relativo), nullptr, std::move(validar), teto);
  co_return co_await std::move(ler);
}

base::Tarefa<std::optional<std::string>> ComandoProjeto::lerLimitado(Projeto projeto, std::string relativo,
                                                                     ClienteSftp* sftp, std::function<void()> validar,
                                                                     std::size_t teto) {
  if (!validar) validar = [] {};
  validar();
  const auto resolvido = Projetos::instance().resolverProjeto(projeto);
  if (!resolvido || resolvido->naRede()) comandoProjetoFalha("invalid_checkpoint_path");
  const fs::path pasta = fs::path(resolvido->caminho).lexically_normal();
  bool valido = pasta.is_absolute() && !relativo.empty() && relativo.front() != '/' &&
                relativo.find('\\') == std::string::npos;
  std::vector<std::string> partes;
  for (std::size_t inicio = 0; valido && inicio <= relativo.size();) {
    const auto fim = std::min(relativo.find('/', inicio), relativo.size());
    std::string parte = relativo.substr(inicio, fim - inicio);
    if (parte.empty() || parte == "..") valido = false;
    partes.push_back(std::move(parte));
    inicio = fim + 1;
  }
  const fs::path alvo = (pasta / relativo).lexically_normal();
  const auto rel = alvo.lexically_relative(pasta);
  if (!valido || rel.empty() || rel == "." || *rel.begin() == "..") comandoProjetoFalha("invalid_checkpoint_path");
  auto& permissoes = Permissoes::instance();
  if (permissoes.de(Capacidade::arquivos) == Permissao::negar || !permissoes.dentroDaCerca(alvo.string()))
    comandoProjetoFalha("project_files_denied");
  if (resolvido->remoto()) {
    auto remoto = comandoProjetoLerPorSftp(sftp, pasta, partes, alvo, validar, teto);
    co_return co_await std::move(remoto);
  }
  fs::path atual = pasta;
  for (const auto& parte : partes) {
    if (parte == ".") continue;
    atual /= parte;
    std::error_code e;
    const auto st = fs::symlink_status(atual, e);
    validar();
    if (fs::is_symlink(st)) comandoProjetoFalha("checkpoint_symlink");
    if (atual == alvo && st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular &&
        st.type() != fs::file_type::none)
      comandoProjetoFalha("checkpoint_not_regular_file");
  }
  std::ifstream f(alvo, std::ios::binary);
  if (!f) {
    if (errno == ENOENT) {
      validar();
      co_return std::nullopt;
    }
    throw std::runtime_error("checkpoint_read_failed");
  }
  f.seekg(0, std::ios::end);
  const auto tamanho = static_cast<std::size_t>(f.tellg());
  f.seekg(0);
  validar();
  if (tamanho > teto) comandoProjetoFalha("checkpoint_file_limit");
  std::string bytes(teto + 1, '\0');
  f.read(bytes.data(), static_cast<std::streamsize>(teto + 1));
  bytes.resize(static_cast<std::size_t>(f.gcount()));
  validar();
  if (bytes.size() > teto) comandoProjetoFalha("checkpoint_file_limit");
  co_return bytes;
}

base::Tarefa<ResultadoDoComandoProjeto> executarNoHostComPrazo(std::shared_ptr<ClienteSsh> ssh, std::string linha,
                                                              std::chrono::milliseconds prazo, std::size_t teto) {
  OpcoesDoComandoProjeto opcoes;
  opcoes.prazo = prazo;
  opcoes.teto = teto;
  auto t = comandoProjetoRemoto(std::move(ssh), std::move(linha), std::move(opcoes), [] {});
  ColetaDoComandoProjeto c = co_await std::move(t);
  ResultadoDoComandoProjeto r;
  r.status = c.status;
  r.saida = std::move(c.saida);
  r.erros = std::move(c.erros);
  co_return r;
}

} // namespace zerezi
