#include "base/processo.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <unistd.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>

#include "base/objeto_g.hpp"

namespace base {
namespace {

struct SoltarBytes {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
using Bytes = std::unique_ptr<GBytes, SoltarBytes>;

std::runtime_error erroDe(GError* erro) {
  std::runtime_error e(erro->message);
  g_error_free(erro);
  return e;
}

// Runs in the child before exec: leading its own process group lets a kill
// reach whatever the child started as well.
void novoGrupo(gpointer) { setpgid(0, 0); }

// Kills the child unless it was seen to end.
class Filho {
public:
  explicit Filho(GSubprocess* p) : p_(p) {}
  ~Filho() {
    if (!terminou_) matar();
    g_object_unref(p_);
  }
  Filho(const Filho&) = delete;
  Filho& operator=(const Filho&) = delete;

  GSubprocess* get() const { return p_; }
  void terminou() { terminou_ = true; }

private:
  void matar() noexcept {
    // Only while the leader is unreaped is its pid, and so the group id, still ours.
    if (const char* id = g_subprocess_get_identifier(p_)) kill(-pid_t(std::atoll(id)), SIGKILL);
    g_subprocess_force_exit(p_);
  }

  GSubprocess* p_;
  bool terminou_ = false;
};

std::string texto(GBytes* b) {
  if (!b) return {};
  gsize n = 0;
  auto* dados = static_cast<const char*>(g_bytes_get_data(b, &n));
  return std::string(dados ? dados : "", n);
}

Tarefa<ResultadoDeProcesso> executar(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                     std::optional<Cancelamento> cancelamento) {
  if (argumentos.empty()) throw std::invalid_argument("no program to run");
  if (cancelamento && cancelamento->cancelado()) throw TarefaCancelada();

  int flags = G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE |
              G_SUBPROCESS_FLAGS_SEARCH_PATH_FROM_ENVP;
  if (opcoes.entrada) flags |= G_SUBPROCESS_FLAGS_STDIN_PIPE;
  ObjetoG<GSubprocessLauncher> lancador(g_subprocess_launcher_new(GSubprocessFlags(flags)));
  if (!opcoes.diretorio.empty()) g_subprocess_launcher_set_cwd(lancador.get(), opcoes.diretorio.c_str());
  for (const auto& [nome, valor] : opcoes.ambiente)
    g_subprocess_launcher_setenv(lancador.get(), nome.c_str(), valor.c_str(), TRUE);
  g_subprocess_launcher_set_child_setup(lancador.get(), novoGrupo, nullptr, nullptr);

  std::vector<const char*> argv;
  argv.reserve(argumentos.size() + 1);
  for (const auto& a : argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(lancador.get(), argv.data(), &erro);
  if (!p) throw erroDe(erro);
  Filho filho(p);

  Bytes entrada(opcoes.entrada ? g_bytes_new(opcoes.entrada->data(), opcoes.entrada->size()) : nullptr);
  auto comunicar = [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_communicate_async(filho.get(), entrada.get(), c, cb, d);
  };
  // Ends once both pipes are closed and the child has exited.
  auto resposta = co_await detalhe::AguardaGio<decltype(comunicar)>(comunicar, cancelamento);

  GBytes* saida = nullptr;
  GBytes* erros = nullptr;
  bool ok = g_subprocess_communicate_finish(filho.get(), resposta, &saida, &erros, &erro);
  Bytes donoSaida(saida), donoErros(erros);
  if (!ok) throw erroDe(erro);
  filho.terminou();

  ResultadoDeProcesso r;
  if (g_subprocess_get_if_exited(p)) r.status = g_subprocess_get_exit_status(p);
  else if (g_subprocess_get_if_signaled(p)) r.status = 128 + g_subprocess_get_term_sig(p);
  r.saida = texto(saida);
  r.erros = texto(erros);
  co_return r;
}

int descritorDe(GInputStream* s) { return g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(s)); }

// On a worker: both pipes drained with poll, so a child that writes much to
// standard error never blocks; `parar` is raised when the awaiting frame goes.
ResultadoPorLinhas porLinhas(const std::vector<std::string>& argumentos, const OpcoesDeProcesso& opcoes,
                             const std::function<bool(std::string)>& aoLer, std::chrono::milliseconds prazo,
                             const std::atomic<bool>& parar) {
  const int flags = G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE |
                    G_SUBPROCESS_FLAGS_SEARCH_PATH_FROM_ENVP;
  ObjetoG<GSubprocessLauncher> lancador(g_subprocess_launcher_new(GSubprocessFlags(flags)));
  if (!opcoes.diretorio.empty()) g_subprocess_launcher_set_cwd(lancador.get(), opcoes.diretorio.c_str());
  for (const auto& [nome, valor] : opcoes.ambiente)
    g_subprocess_launcher_setenv(lancador.get(), nome.c_str(), valor.c_str(), TRUE);
  g_subprocess_launcher_set_child_setup(lancador.get(), novoGrupo, nullptr, nullptr);
  std::vector<const char*> argv;
  for (const auto& a : argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(lancador.get(), argv.data(), &erro);
  if (!p) {
    ProgramaNaoIniciou e(erro->message);
    g_error_free(erro);
    throw e;
  }
  Filho filho(p);
  const int saida = descritorDe(g_subprocess_get_stdout_pipe(p));
  const int erros = descritorDe(g_subprocess_get_stderr_pipe(p));
  ResultadoPorLinhas r;
  std::string pendente;
  bool abertaSaida = true, abertaErros = true, parou = false;
  const auto fim = std::chrono::steady_clock::now() + prazo;
  char buf[65536];
  auto entregar = [&](std::string linha) {
    if (!parou && !aoLer(std::move(linha))) parou = true;
  };
  while ((abertaSaida || abertaErros) && !parou) {
    const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    if (falta.count() <= 0) {
      r.expirou = true;
      break;
    }
    if (parar.load()) break;
    pollfd fds[2];
    nfds_t n = 0;
    if (abertaSaida) fds[n++] = {saida, POLLIN, 0};
    if (abertaErros) fds[n++] = {erros, POLLIN, 0};
    // Short slices, so a frame that went away is noticed soon.
    const int espera = static_cast<int>(std::min<long long>(falta.count(), 100));
    const int prontos = ::poll(fds, n, espera);
    if (prontos < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n && prontos > 0; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t lidos = ::read(fds[i].fd, buf, sizeof buf);
      const bool ehSaida = fds[i].fd == saida;
      if (lidos <= 0) {
        if (lidos < 0 && errno == EINTR) continue;
        (ehSaida ? abertaSaida : abertaErros) = false;
        continue;
      }
      if (!ehSaida) {
        r.erros.append(buf, static_cast<std::size_t>(lidos));
        continue;
      }
      pendente.append(buf, static_cast<std::size_t>(lidos));
      std::size_t inicio = 0;
      for (std::size_t q; !parou && (q = pendente.find('\n', inicio)) != std::string::npos; inicio = q + 1)
        entregar(pendente.substr(inicio, q - inicio));
      pendente.erase(0, inicio);
    }
  }
  if (!abertaSaida && !parou && !pendente.empty()) entregar(std::move(pendente));
  if (abertaSaida || abertaErros || parou) return r; // the child is killed with `filho`
  if (!g_subprocess_wait(p, nullptr, &erro)) throw erroDe(erro);
  filho.terminou();
  if (g_subprocess_get_if_exited(p)) r.status = g_subprocess_get_exit_status(p);
  else if (g_subprocess_get_if_signaled(p)) r.status = 128 + g_subprocess_get_term_sig(p);
  return r;
}

} // namespace

Tarefa<ResultadoPorLinhas> executarProcessoPorLinhas(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                                     std::function<bool(std::string linha)> aoLer,
                                                     std::chrono::milliseconds prazo) {
  if (argumentos.empty()) throw std::invalid_argument("no program to run");
  auto parar = std::make_shared<std::atomic<bool>>(false);
  struct AoSair {
    std::shared_ptr<std::atomic<bool>> parar;
    ~AoSair() { parar->store(true); }
  } aoSair{parar};
  auto trabalho = base::emTrabalhador([argumentos = std::move(argumentos), opcoes = std::move(opcoes),
                                       aoLer = std::move(aoLer), prazo, parar] {
    return porLinhas(argumentos, opcoes, aoLer, prazo, *parar);
  });
  auto r = co_await trabalho;
  co_return r;
}

Tarefa<ResultadoDeProcesso> executarProcesso(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes) {
  return executar(std::move(argumentos), std::move(opcoes), std::nullopt);
}

Tarefa<ResultadoDeProcesso> executarProcesso(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                             Cancelamento cancelamento) {
  return executar(std::move(argumentos), std::move(opcoes), std::move(cancelamento));
}

bool esperarFilhoAte(int pid, int& status, int ms) {
  if (::waitpid(pid, &status, WNOHANG) == pid) return true;
  if (ms <= 0) return false;
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    pollfd p{static_cast<int>(fd), POLLIN, 0};
    ::poll(&p, 1, ms);
    ::close(static_cast<int>(fd));
  } else {
    // Kernels before 5.3: a short sleep, as before.
    ::poll(nullptr, 0, std::min(ms, 10));
  }
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

bool grupoVivo(int pgid) {
  if (pgid <= 0) return false;
  if (kill(-pid_t(pgid), 0) != 0 && errno == ESRCH) return false;
  // A zombie left to an init that reaps late still answers kill(); only a
  // member that runs counts.
  std::error_code erro;
  for (const auto& d : std::filesystem::directory_iterator("/proc", erro)) {
    const std::string nome = d.path().filename().string();
    if (nome.empty() || nome.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(d.path() / "stat");
    std::string linha;
    if (!std::getline(f, linha)) continue;
    // pid (comm) state ppid pgrp ...: comm may hold spaces, so read after its ')'.
    const auto fim = linha.rfind(')');
    if (fim == std::string::npos) continue;
    std::istringstream resto(linha.substr(fim + 1));
    char estado = 0;
    long pai = 0, grupo = 0;
    resto >> estado >> pai >> grupo;
    if (grupo == pgid && estado != 'Z' && estado != 'X') return true;
  }
  return false;
}

// The signal is held for this thread only and taken back.
long escreverSemSigpipe(int fd, const char* dados, std::size_t n) {
  sigset_t pipe, antes;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &antes);
  const ssize_t r = ::write(fd, dados, n);
  if (r < 0 && errno == EPIPE) {
    const timespec zero{0, 0};
    sigtimedwait(&pipe, nullptr, &zero);
    errno = EPIPE;
  }
  const int e = errno;
  pthread_sigmask(SIG_SETMASK, &antes, nullptr);
  errno = e;
  return r;
}

} // namespace base
