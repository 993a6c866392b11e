#include "core/terminal/pty_isolado.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <glib.h>

#include "base/texto.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace pty_detalhe {

enum class TipoDaOrdem { escrever, tamanho, matar };
struct Ordem {
  TipoDaOrdem tipo;
  std::string bytes;
  std::uint64_t numero = 0;
  int linhas = 0;
  int colunas = 0;
};

enum class TipoDaMensagem { pronto, falhou, bytes, escrito, fim };
// Where a start failed; the main loop writes the text (translation is its business).
enum class EtapaDaFalha : std::int64_t { terminal, pasta, shell };
struct Mensagem {
  TipoDaMensagem tipo;
  std::string dados;
  std::int64_t numero = 0;
};

// Waits in iniciar for the worker's first word.
struct Inicio {
  banco::Sinal sinal;
  std::optional<std::string> falha;
  EtapaDaFalha etapa = EtapaDaFalha::terminal;
  int pid = -1;
};

// Shared by the worker and the main loop. `dono`, `inicio` and `aguardandoDono`
// are touched on the main loop only; the rest under `m`.
struct Canal {
  std::mutex m;
  std::deque<Ordem> ordens;
  int acordar = -1; // eventfd the worker polls
  std::deque<Mensagem> mensagens;
  std::size_t bytesNaFila = 0;
  bool despachoAgendado = false;
  bool contido = false;

  PtyIsolado* dono = nullptr;
  std::shared_ptr<Inicio> inicio;
  // From the start's word until the handle is made: what the shell printed
  // meanwhile (its first prompt) waits for the handle instead of being lost.
  bool aguardandoDono = true;

  ~Canal() {
    if (acordar >= 0) close(acordar);
  }

  void ordenar(Ordem o) {
    {
      std::lock_guard trava(m);
      ordens.push_back(std::move(o));
    }
    acordarTrabalhador();
  }
  void acordarTrabalhador() const {
    const std::uint64_t um = 1;
    [[maybe_unused]] auto r = ::write(acordar, &um, sizeof um);
  }

  static void postar(const std::shared_ptr<Canal>& c, Mensagem msg) {
    std::lock_guard trava(c->m);
    if (msg.tipo == TipoDaMensagem::bytes) c->bytesNaFila += msg.dados.size();
    c->mensagens.push_back(std::move(msg));
    agendarDespacho(c);
  }
  // Called with `m` held.
  static void agendarDespacho(const std::shared_ptr<Canal>& c) {
    if (c->despachoAgendado || c->mensagens.empty()) return;
    c->despachoAgendado = true;
    GSource* fonte = g_idle_source_new();
    g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
    g_source_set_callback(fonte, &Canal::despachar, new std::shared_ptr<Canal>(c),
                          [](void* d) { delete static_cast<std::shared_ptr<Canal>*>(d); });
    g_source_attach(fonte, g_main_context_default());
    g_source_unref(fonte);
  }

  static int despachar(void* dado);
  void entregar(Mensagem& msg);
};

// While this much output waits for the main loop, the worker stops reading:
// the shell then blocks on its writes instead of the memory growing.
constexpr std::size_t kContencao = 4 << 20;
constexpr std::size_t kSoltura = 1 << 20;
// Output handled per dispatch, so that a flood still leaves frames drawn.
constexpr std::size_t kPorDespacho = 512 << 10;

int Canal::despachar(void* dado) {
  auto canal = *static_cast<std::shared_ptr<Canal>*>(dado);
  std::size_t feitos = 0;
  while (feitos < kPorDespacho) {
    Mensagem msg;
    bool soltar = false;
    {
      std::lock_guard trava(canal->m);
      if (canal->mensagens.empty()) {
        canal->despachoAgendado = false;
        return G_SOURCE_REMOVE;
      }
      const auto tipo = canal->mensagens.front().tipo;
      if (canal->aguardandoDono && !canal->inicio && tipo != TipoDaMensagem::pronto &&
          tipo != TipoDaMensagem::falhou) {
        // The handle schedules the rest once it exists.
        canal->despachoAgendado = false;
        return G_SOURCE_REMOVE;
      }
      msg = std::move(canal->mensagens.front());
      canal->mensagens.pop_front();
      if (msg.tipo == TipoDaMensagem::bytes) {
        canal->bytesNaFila -= msg.dados.size();
        feitos += msg.dados.size();
        if (canal->contido && canal->bytesNaFila < kSoltura) {
          canal->contido = false;
          soltar = true;
        }
      }
    }
    if (soltar) canal->acordarTrabalhador();
    canal->entregar(msg);
  }
  return G_SOURCE_CONTINUE;
}

void Canal::entregar(Mensagem& msg) {
  if (msg.tipo == TipoDaMensagem::pronto || msg.tipo == TipoDaMensagem::falhou) {
    auto i = std::exchange(inicio, nullptr);
    if (!i) {
      // Nobody waits for this shell any more.
      if (msg.tipo == TipoDaMensagem::pronto) ordenar({TipoDaOrdem::matar});
      return;
    }
    if (msg.tipo == TipoDaMensagem::pronto) i->pid = static_cast<int>(msg.numero);
    else {
      i->falha = msg.dados;
      i->etapa = static_cast<EtapaDaFalha>(msg.numero);
    }
    i->sinal.disparar();
    return;
  }
  if (dono) dono->receber(msg);
}

// ---- the worker ----

std::string textoDoErro(int erro) { return std::strerror(erro); }

// Every process of the session the shell leads. Read while the shell is not
// yet reaped, so its id cannot belong to anyone else.
std::vector<pid_t> daSessao(pid_t sessao) {
  std::vector<pid_t> r;
  DIR* d = opendir("/proc");
  if (!d) return r;
  while (dirent* e = readdir(d)) {
    char* fim = nullptr;
    const long pid = std::strtol(e->d_name, &fim, 10);
    if (pid <= 0 || *fim != '\0') continue;
    std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
    std::string linha;
    if (!std::getline(f, linha)) continue;
    const auto fecha = linha.rfind(')');
    if (fecha == std::string::npos) continue;
    // After the command name: state, ppid, pgrp, session.
    char estado = 0;
    long pai = 0, grupo = 0, sid = 0;
    if (std::sscanf(linha.c_str() + fecha + 1, " %c %ld %ld %ld", &estado, &pai, &grupo, &sid) != 4) continue;
    if (sid == sessao) r.push_back(static_cast<pid_t>(pid));
  }
  closedir(d);
  return r;
}

void encerrarSessao(pid_t shell) {
  ::kill(shell, SIGKILL);
  // Jobs of an interactive shell sit in process groups of their own, and a
  // child may fork while the sweep runs: sweep until nothing is left.
  for (int volta = 0; volta < 8; ++volta) {
    const auto vivos = daSessao(shell);
    bool algum = false;
    for (pid_t p : vivos) {
      std::ifstream f("/proc/" + std::to_string(p) + "/stat");
      std::string linha;
      std::getline(f, linha);
      const auto fecha = linha.rfind(')');
      if (fecha != std::string::npos && fecha + 2 < linha.size() && linha[fecha + 2] == 'Z') continue;
      ::kill(p, SIGKILL);
      algum = true;
    }
    if (!algum) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct Pedido {
  std::string shell;
  std::map<std::string, std::string> ambiente;
  int colunas = 80;
  int linhas = 24;
  std::string pasta;
};

int codigoDoStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The child side between fork and exec: only async-signal-safe calls.
[[noreturn]] void noFilho(int escravo, int aviso, const char* pasta, const char* shell, char* const* argv,
                          char* const* envp) {
  setsid();
  ioctl(escravo, TIOCSCTTY, 0);
  dup2(escravo, 0);
  dup2(escravo, 1);
  dup2(escravo, 2);
  if (escravo > 2) close(escravo);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  sigset_t nenhum;
  sigemptyset(&nenhum);
  sigprocmask(SIG_SETMASK, &nenhum, nullptr);
  int etapa = 0;
  if (pasta[0] != '\0' && chdir(pasta) != 0) {
    etapa = 1;
  } else {
    if (aviso > 3) syscall(SYS_close_range, 3u, static_cast<unsigned>(aviso - 1), 0u);
    syscall(SYS_close_range, static_cast<unsigned>(aviso + 1), ~0u, 0u);
    execve(shell, argv, envp);
    etapa = 2;
  }
  const int falha[2] = {etapa, errno};
  [[maybe_unused]] auto r = ::write(aviso, falha, sizeof falha);
  _exit(127);
}

// A started shell: the terminal's side the worker keeps and the child.
struct ShellIniciado {
  int mestre = -1;
  pid_t pid = -1;
};

// Opens the terminal and starts the shell on it; a failure is posted to the
// main loop and gives nothing back.
std::optional<ShellIniciado> iniciarShell(const std::shared_ptr<Canal>& canal, const Pedido& pedido) {
  auto falhar = [&](EtapaDaFalha etapa, int erro) {
    Canal::postar(canal, {TipoDaMensagem::falhou, textoDoErro(erro), static_cast<std::int64_t>(etapa)});
  };

  int mestre = -1, escravo = -1;
  winsize tamanho{};
  tamanho.ws_col = static_cast<unsigned short>(pedido.colunas > 0 ? pedido.colunas : 80);
  tamanho.ws_row = static_cast<unsigned short>(pedido.linhas > 0 ? pedido.linhas : 24);
  if (openpty(&mestre, &escravo, nullptr, nullptr, &tamanho) != 0) {
    falhar(EtapaDaFalha::terminal, errno);
    return std::nullopt;
  }
  int aviso[2];
  if (pipe2(aviso, O_CLOEXEC) != 0) {
    falhar(EtapaDaFalha::terminal, errno);
    close(mestre);
    close(escravo);
    return std::nullopt;
  }
  std::vector<std::string> pares;
  for (const auto& [k, v] : pedido.ambiente) pares.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& p : pares) envp.push_back(p.data());
  envp.push_back(nullptr);
  std::string arg0 = pedido.shell;
  char* argv[] = {arg0.data(), nullptr};

  const pid_t pid = fork();
  if (pid == 0) noFilho(escravo, aviso[1], pedido.pasta.c_str(), pedido.shell.c_str(), argv, envp.data());
  close(escravo);
  close(aviso[1]);
  if (pid < 0) {
    const int e = errno;
    close(aviso[0]);
    close(mestre);
    falhar(EtapaDaFalha::terminal, e);
    return std::nullopt;
  }
  int falha[2] = {0, 0};
  ssize_t lidos;
  do lidos = read(aviso[0], falha, sizeof falha);
  while (lidos < 0 && errno == EINTR);
  close(aviso[0]);
  if (lidos == static_cast<ssize_t>(sizeof falha)) {
    int status = 0;
    waitpid(pid, &status, 0);
    close(mestre);
    falhar(falha[0] == 1 ? EtapaDaFalha::pasta : EtapaDaFalha::shell, falha[1]);
    return std::nullopt;
  }
  return ShellIniciado{.mestre = mestre, .pid = pid};
}

// The worker's side of a running shell: output gathered into batches, input
// written as the terminal takes it, the main loop's orders carried out.
struct LacoDoPty {
  using Relogio = std::chrono::steady_clock;

  std::shared_ptr<Canal> canal;
  int mestre;
  pid_t pid;
  int pidfd;
  std::string lote;
  std::optional<Relogio::time_point> despejo; // when the batch goes out
  std::optional<Relogio::time_point> prazoDoFim; // output still drains after the exit
  std::optional<int> codigo;
  bool semSaida = false;
  std::string aEscrever;
  char buf[65536];

  LacoDoPty(std::shared_ptr<Canal> c, ShellIniciado shell, int fd)
      : canal(std::move(c)), mestre(shell.mestre), pid(shell.pid), pidfd(fd) {}

  void despejar() {
    despejo.reset();
    if (lote.empty()) return;
    Canal::postar(canal, {TipoDaMensagem::bytes, std::move(lote)});
    lote.clear();
  }

  void verSaida() {
    if (codigo) return;
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      codigo = codigoDoStatus(status);
      prazoDoFim = Relogio::now() + std::chrono::seconds(1);
    }
  }

  // Until the nearest deadline; -1 when none.
  int tempoDeEspera() const {
    int espera = -1;
    const auto agora = Relogio::now();
    auto ate = [&](Relogio::time_point t) {
      const int ms =
          static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(t - agora).count());
      espera = espera < 0 ? std::max(ms, 0) : std::min(espera, std::max(ms, 0));
    };
    if (despejo) ate(*despejo);
    if (prazoDoFim) ate(*prazoDoFim);
    if (pidfd < 0 && !codigo) ate(agora + std::chrono::milliseconds(50));
    return espera;
  }

  void lerDoMestre() {
    for (int volta = 0; volta < 16 && !semSaida; ++volta) {
      const ssize_t r = read(mestre, buf, sizeof buf);
      if (r > 0) {
        lote.append(buf, static_cast<std::size_t>(r));
        if (!despejo) despejo = Relogio::now() + std::chrono::milliseconds(8);
        continue;
      }
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) break;
      semSaida = true; // EIO: every holder of the terminal's other side is gone
    }
    {
      std::lock_guard trava(canal->m);
      if (canal->bytesNaFila + lote.size() > kContencao) canal->contido = true;
    }
  }

  void escreverNoMestre() {
    const ssize_t r = ::write(mestre, aEscrever.data(), aEscrever.size());
    if (r > 0) aEscrever.erase(0, static_cast<std::size_t>(r));
    else if (r < 0 && errno != EAGAIN && errno != EINTR) aEscrever.clear();
  }

  void atenderOrdens() {
    std::uint64_t v;
    [[maybe_unused]] auto r = read(canal->acordar, &v, sizeof v);
    std::deque<Ordem> ordens;
    {
      std::lock_guard trava(canal->m);
      ordens.swap(canal->ordens);
    }
    for (auto& o : ordens) {
      switch (o.tipo) {
      case TipoDaOrdem::escrever:
        // What was read so far came before these bytes.
        despejar();
        Canal::postar(canal, {TipoDaMensagem::escrito, {}, static_cast<std::int64_t>(o.numero)});
        aEscrever += o.bytes;
        break;
      case TipoDaOrdem::tamanho: {
        winsize w{};
        w.ws_row = static_cast<unsigned short>(o.linhas);
        w.ws_col = static_cast<unsigned short>(o.colunas);
        ioctl(mestre, TIOCSWINSZ, &w);
        break;
      }
      case TipoDaOrdem::matar:
        if (!codigo) encerrarSessao(pid);
        break;
      }
    }
  }

  // Until the shell has exited and its output drained (or the drain's time ran out).
  void rodar() {
    for (;;) {
      verSaida();
      if (codigo && (semSaida || Relogio::now() >= *prazoDoFim)) break;

      bool contido;
      {
        std::lock_guard trava(canal->m);
        contido = canal->contido;
      }
      pollfd fds[3];
      int n = 0;
      const int iMestre = n;
      // A terminal whose other side is gone reports a hang-up at every poll.
      fds[n++] = {semSaida ? -1 : mestre,
                  static_cast<short>((contido ? 0 : POLLIN) | (aEscrever.empty() ? 0 : POLLOUT)), 0};
      fds[n++] = {canal->acordar, POLLIN, 0};
      if (pidfd >= 0 && !codigo) fds[n++] = {pidfd, POLLIN, 0};

      if (poll(fds, static_cast<nfds_t>(n), tempoDeEspera()) < 0 && errno != EINTR) break;

      if (fds[iMestre].revents & (POLLIN | POLLHUP | POLLERR)) lerDoMestre();
      if (!aEscrever.empty() && (fds[iMestre].revents & POLLOUT)) escreverNoMestre();
      if (fds[1].revents & POLLIN) atenderOrdens();
      if (despejo && Relogio::now() >= *despejo) despejar();
    }
  }
};

void trabalhar(std::shared_ptr<Canal> canal, Pedido pedido) {
  const std::optional<ShellIniciado> shell = iniciarShell(canal, pedido);
  if (!shell) return;
  const int mestre = shell->mestre;
  fcntl(mestre, F_SETFL, fcntl(mestre, F_GETFL) | O_NONBLOCK);
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, shell->pid, 0));
  Canal::postar(canal, {TipoDaMensagem::pronto, {}, shell->pid});

  LacoDoPty laco(canal, *shell, pidfd);
  laco.rodar();
  laco.despejar();
  Canal::postar(canal, {TipoDaMensagem::fim, {}, laco.codigo.value_or(-1)});
  if (pidfd >= 0) close(pidfd);
  close(mestre);
}

} // namespace pty_detalhe

namespace pd = pty_detalhe;

// ---- decoding ----

std::string DecodificadorUtf8::decodificar(std::string_view bytes) {
  std::string junto = std::move(resto_);
  junto.append(bytes);
  resto_.clear();
  // A character whose last bytes are still to come waits for the next batch.
  std::size_t i = junto.size();
  std::size_t voltas = 0;
  while (i > 0 && voltas < 4 && (static_cast<unsigned char>(junto[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++voltas;
  }
  if (i > 0) {
    const auto c = static_cast<unsigned char>(junto[i - 1]);
    const std::size_t precisa = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (precisa > 1 && junto.size() - (i - 1) < precisa) {
      resto_ = junto.substr(i - 1);
      junto.resize(i - 1);
    }
  }
  if (base::utf8SemReparo(junto)) return junto;
  return base::utf8Leniente(junto);
}

std::string DecodificadorUtf8::fechar() {
  std::string r = base::utf8Leniente(resto_);
  resto_.clear();
  return r;
}

// ---- the handle ----

base::Tarefa<std::unique_ptr<PtyIsolado>> PtyIsolado::iniciar(std::string shell,
                                                              std::map<std::string, std::string> ambiente,
                                                              int colunas, int linhas, std::string pasta) {
  auto canal = std::make_shared<pd::Canal>();
  canal->acordar = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (canal->acordar < 0) throw std::runtime_error(t("O terminal não abriu: ") + pd::textoDoErro(errno));
  auto inicio = std::make_shared<pd::Inicio>();
  canal->inicio = inicio;
  // Dropped on the way (the caller gave up): the shell that starts is ended.
  struct Abandono {
    std::shared_ptr<pd::Canal> c;
    ~Abandono() {
      if (!c) return;
      c->inicio = nullptr;
      c->aguardandoDono = false;
    }
  } abandono{canal};
  std::thread(pd::trabalhar, canal, pd::Pedido{shell, std::move(ambiente), colunas, linhas, pasta}).detach();
  co_await inicio->sinal.esperar();
  abandono.c = nullptr;
  canal->aguardandoDono = false;
  if (inicio->falha) {
    switch (inicio->etapa) {
    case pd::EtapaDaFalha::pasta:
      throw std::runtime_error(t("Não consegui entrar na pasta ") + pasta + ": " + *inicio->falha);
    case pd::EtapaDaFalha::shell:
      throw std::runtime_error(t("Não consegui iniciar o shell ") + shell + ": " + *inicio->falha);
    default:
      throw std::runtime_error(t("O terminal não abriu: ") + *inicio->falha);
    }
  }
  std::unique_ptr<PtyIsolado> pty(new PtyIsolado(canal, inicio->pid));
  canal->dono = pty.get();
  {
    // From the main loop, once the caller has set its listeners.
    std::lock_guard trava(canal->m);
    pd::Canal::agendarDespacho(canal);
  }
  co_return pty;
}

PtyIsolado::PtyIsolado(std::shared_ptr<pd::Canal> canal, int pid) : canal_(std::move(canal)), pid_(pid) {}

PtyIsolado::~PtyIsolado() {
  canal_->dono = nullptr;
  if (!codigo_) canal_->ordenar({pd::TipoDaOrdem::matar});
}

std::uint64_t PtyIsolado::write(std::string_view bytes) {
  const std::uint64_t n = ++escritas_;
  canal_->ordenar({pd::TipoDaOrdem::escrever, std::string(bytes), n});
  return n;
}

void PtyIsolado::resize(int linhas, int colunas) {
  if (linhas <= 0 || colunas <= 0) return;
  canal_->ordenar({pd::TipoDaOrdem::tamanho, {}, 0, linhas, colunas});
}

bool PtyIsolado::kill() {
  if (codigo_) return false;
  canal_->ordenar({pd::TipoDaOrdem::matar});
  return true;
}

void PtyIsolado::receber(pd::Mensagem& m) {
  switch (m.tipo) {
  case pd::TipoDaMensagem::bytes:
    if (!codigo_) {
      auto texto = decodificador_.decodificar(m.dados);
      if (!texto.empty() && aoReceber) aoReceber(texto);
    }
    break;
  case pd::TipoDaMensagem::escrito:
    if (aoEscrever) aoEscrever(static_cast<std::uint64_t>(m.numero));
    break;
  case pd::TipoDaMensagem::fim:
    terminar(static_cast<int>(m.numero));
    break;
  default:
    break;
  }
}

void PtyIsolado::terminar(int codigo) {
  if (codigo_) return;
  auto ultimo = decodificador_.fechar();
  if (!ultimo.empty() && aoReceber) aoReceber(ultimo);
  codigo_ = codigo;
  canal_->dono = nullptr;
  // The listener may drop this handle.
  if (auto fim = aoTerminar) fim(codigo);
}

} // namespace zerezi
