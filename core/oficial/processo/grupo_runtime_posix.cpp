#include "core/oficial/processo/grupo_runtime_posix.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <gio/gio.h>
#include <unistd.h>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// In the child before exec: leading a group of its own lets the end reach
// whatever the tool starts.
void grupoProprioDoRuntime(gpointer) { setpgid(0, 0); }

} // namespace

struct GrupoRuntimePosix::Estado {
  GSubprocess* processo = nullptr;
  GDataInputStream* saida = nullptr;
  std::string erros;
  base::EscopoDeTarefas escopo;
  ~Estado() {
    if (saida) g_object_unref(saida);
    if (processo) g_object_unref(processo);
  }
};

bool GrupoRuntimePosix::grupoVivo(int pgid) { return base::grupoVivo(pgid); }

std::unique_ptr<GrupoRuntimePosix> GrupoRuntimePosix::iniciar(const Inicio& inicio) {
  int flags = G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE;
  if (inicio.entrada || inicio.entradaAberta) flags |= G_SUBPROCESS_FLAGS_STDIN_PIPE;
  GSubprocessLauncher* lancador = g_subprocess_launcher_new(GSubprocessFlags(flags));
  if (!inicio.pasta.empty()) g_subprocess_launcher_set_cwd(lancador, inicio.pasta.c_str());
  if (inicio.semHeranca) {
    const gchar* const vazio[] = {nullptr};
    g_subprocess_launcher_set_environ(lancador, const_cast<gchar**>(vazio));
  }
  for (const auto& [nome, valor] : inicio.ambiente) g_subprocess_launcher_setenv(lancador, nome.c_str(), valor.c_str(), TRUE);
  g_subprocess_launcher_set_child_setup(lancador, grupoProprioDoRuntime, nullptr, nullptr);
  std::vector<const gchar*> argv;
  argv.push_back(inicio.programa.c_str());
  for (const auto& a : inicio.argumentos) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* erro = nullptr;
  GSubprocess* p = g_subprocess_launcher_spawnv(lancador, argv.data(), &erro);
  g_object_unref(lancador);
  if (!p) {
    std::string m = erro ? erro->message : "spawn";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  auto e = std::make_shared<Estado>();
  e->processo = p;
  e->saida = g_data_input_stream_new(g_subprocess_get_stdout_pipe(p));
  g_data_input_stream_set_newline_type(e->saida, G_DATA_STREAM_NEWLINE_TYPE_ANY);
  const char* id = g_subprocess_get_identifier(p);
  const int pid = id ? std::atoi(id) : 0;

  // Standard error is gathered whole while the output is read.
  std::weak_ptr<Estado> fraco = e;
  e->escopo.disparar(
      [](std::weak_ptr<Estado> fraco, GInputStream* erros) -> base::Tarefa<void> {
        for (;;) {
          auto r = co_await base::gio([erros](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
            g_input_stream_read_bytes_async(erros, 16384, G_PRIORITY_DEFAULT, c, cb, d);
          });
          GBytes* b = g_input_stream_read_bytes_finish(erros, r, nullptr);
          if (!b) co_return;
          gsize n = 0;
          const auto* dados = static_cast<const char*>(g_bytes_get_data(b, &n));
          auto e = fraco.lock();
          if (e && n) e->erros.append(dados, n);
          g_bytes_unref(b);
          if (!e || n == 0) co_return;
        }
      }(fraco, g_subprocess_get_stderr_pipe(p)),
      "erros do runtime oficial");
  if (inicio.entrada && !inicio.entradaAberta) {
    e->escopo.disparar(
        [](GOutputStream* s, std::string texto) -> base::Tarefa<void> {
          auto r = co_await base::gio([s, &texto](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
            g_output_stream_write_all_async(s, texto.data(), texto.size(), G_PRIORITY_DEFAULT, c, cb, d);
          });
          g_output_stream_write_all_finish(s, r, nullptr, nullptr);
          // A tool that left without reading its input is no failure here.
          g_output_stream_close(s, nullptr, nullptr);
        }(g_subprocess_get_stdin_pipe(p), *inicio.entrada),
        "entrada do runtime oficial");
  }
  return std::unique_ptr<GrupoRuntimePosix>(new GrupoRuntimePosix(std::move(e), pid));
}

GrupoRuntimePosix::GrupoRuntimePosix(std::shared_ptr<Estado> estado, int pid) : e_(std::move(estado)), pid_(pid) {}

GrupoRuntimePosix::~GrupoRuntimePosix() {
  if (pid_ > 0 && grupoVivo(pid_)) kill(-pid_t(pid_), SIGKILL);
  if (e_->processo) g_subprocess_force_exit(e_->processo);
}

const std::string& GrupoRuntimePosix::erros() const { return e_->erros; }

base::Tarefa<void> GrupoRuntimePosix::escrever(std::string texto) {
  auto e = e_;
  GOutputStream* s = g_subprocess_get_stdin_pipe(e->processo);
  if (!s) throw std::runtime_error("sem entrada");
  auto r = co_await base::gio([s, &texto](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_output_stream_write_all_async(s, texto.data(), texto.size(), G_PRIORITY_DEFAULT, c, cb, d);
  });
  GError* erro = nullptr;
  if (!g_output_stream_write_all_finish(s, r, nullptr, &erro)) {
    std::string m = erro ? erro->message : "escrita";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
}

base::Tarefa<std::optional<std::string>> GrupoRuntimePosix::proximaLinha() {
  auto e = e_;
  auto r = co_await base::gio([s = e->saida](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_data_input_stream_read_line_async(s, G_PRIORITY_DEFAULT, c, cb, d);
  });
  gsize n = 0;
  char* linha = g_data_input_stream_read_line_finish(e->saida, r, &n, nullptr);
  if (!linha) co_return std::nullopt;
  std::string texto = base::utf8Leniente(std::string_view(linha, n));
  g_free(linha);
  co_return texto;
}

base::Tarefa<int> GrupoRuntimePosix::aguardarSaida() {
  auto e = e_;
  auto r = co_await base::gio([p = e->processo](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_wait_async(p, c, cb, d);
  });
  g_subprocess_wait_finish(e->processo, r, nullptr);
  if (g_subprocess_get_if_signaled(e->processo)) co_return 128 + g_subprocess_get_term_sig(e->processo);
  co_return g_subprocess_get_exit_status(e->processo);
}

base::Tarefa<bool> GrupoRuntimePosix::encerrarEConferir(std::chrono::milliseconds prazo) {
  if (encerrado_) co_return *encerrado_;
  using namespace std::chrono;
  const int pgid = pid_;
  if (grupoVivo(pgid)) {
    kill(-pid_t(pgid), SIGTERM);
    for (milliseconds passado{0}; passado < prazo && grupoVivo(pgid); passado += milliseconds(25))
      co_await base::esperar(milliseconds(25));
    if (grupoVivo(pgid)) {
      kill(-pid_t(pgid), SIGKILL);
      for (int i = 0; i < 40 && grupoVivo(pgid); ++i) co_await base::esperar(milliseconds(25));
    }
  }
  encerrado_ = !grupoVivo(pgid);
  co_return *encerrado_;
}

// ---- a program run elsewhere, known by its files ----

namespace {

constexpr const char* kGrupoNaoAdmitido = "O cliente não iniciou em um grupo de processos protegido.";
constexpr const char* kTerminoNaoComprovado =
    "Não foi possível comprovar o término do cliente e de seus subprocessos. O checkpoint permanece incompleto.";

std::optional<long long> grupoRemotoInteiro(const std::string& texto) {
  const std::string s = base::aparar(texto);
  if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(s);
}

gint64 grupoAgoraUs() { return g_get_monotonic_time(); }

// TERM, and the time it gets; then KILL, and the time that gets.
struct PassoDoGrupo {
  const char* sinal;
  gint64 prazoUs;
};
constexpr PassoDoGrupo kPassosDoGrupo[] = {{"TERM", 600000}, {"KILL", 3000000}};

} // namespace

std::string GrupoRuntimePosix::envolver(const std::string& comando, const std::string& arquivoDoPid,
                                        const std::string& arquivoDeLiberacao) {
  const std::string interno = "umask 077; printf \"%s\\n\" \"$$\" > " + aspasDeShell(arquivoDoPid) +
                              "; i=0; while [ ! -f " + aspasDeShell(arquivoDeLiberacao) +
                              " ]; do i=$((i+1)); [ \"$i\" -lt 200 ] || exit 125; sleep 0.05; done; exec sh -c " +
                              aspasDeShell(comando);
  // Where setsid is missing, perl forks so that the child is no group
  // leader and may start a session of its own.
  const std::string perl =
      "my $p = fork(); defined($p) or die \"fork\"; if($p) { waitpid($p, 0); exit(($? & 127) ? 128 + ($? & 127) : "
      "($? >> 8)); } POSIX::setsid() > 1 or die \"setsid\"; exec @ARGV or die \"exec\";";
  return "if command -v setsid >/dev/null 2>&1; then exec setsid -w sh -c " + aspasDeShell(interno) +
         "; elif command -v perl >/dev/null 2>&1; then exec perl -MPOSIX -e " + aspasDeShell(perl) + " sh -c " +
         aspasDeShell(interno) + "; else exit 125; fi";
}

base::Tarefa<std::string> GrupoRuntimePosix::controlarSsh(ClienteSsh* cliente, std::string comando) {
  if (!cliente) throw std::runtime_error("controle");
  std::shared_ptr<ClienteSsh> semDono(std::shared_ptr<ClienteSsh>{}, cliente);
  // One 6 s limit for starting and finishing; whatever the host's login
  // shell, the text runs under /bin/sh.
  auto rodar = executarNoHostComPrazo(std::move(semDono), "/bin/sh -c " + aspasDeShell(comando),
                                      std::chrono::seconds(6), 16384);
  const ResultadoDoComandoProjeto r = co_await std::move(rodar);
  if (r.status != 0 || r.saida.size() > 8192) throw std::runtime_error("controle");
  co_return r.saida;
}

struct GrupoRuntimePosix::PorArquivos::Estado {
  Operacoes operacoes;
  std::optional<long long> grupo;
  std::shared_ptr<banco::Sinal> fim;
  std::optional<std::string> falha;
};

GrupoRuntimePosix::PorArquivos::PorArquivos(Operacoes operacoes) : e_(std::make_shared<Estado>()) {
  e_->operacoes = std::move(operacoes);
}

std::optional<long long> GrupoRuntimePosix::PorArquivos::grupo() const { return e_->grupo; }

base::Tarefa<void> GrupoRuntimePosix::PorArquivos::admitir() {
  auto e = e_;
  const gint64 inicio = grupoAgoraUs();
  std::optional<std::string> lido;
  while (true) {
    if (grupoAgoraUs() - inicio >= 5000000) throw std::runtime_error(t(kGrupoNaoAdmitido));
    auto ler = e->operacoes.lerPid();
    lido = co_await std::move(ler);
    if (lido) break;
    co_await base::esperar(std::chrono::milliseconds(40));
  }
  const std::optional<long long> pid = grupoRemotoInteiro(*lido);
  if (!pid || *pid < 2) throw std::runtime_error(t(kGrupoNaoAdmitido));
  std::optional<long long> doPs;
  try {
    auto ps = e->operacoes.controlar("ps -o pgid= -p " + std::to_string(*pid));
    doPs = grupoRemotoInteiro(co_await std::move(ps));
  } catch (const std::exception&) {
  }
  // Only a shell that leads its group is a group whose end can be proven.
  if (doPs != pid) throw std::runtime_error(t(kGrupoNaoAdmitido));
  e->grupo = *pid;
  auto liberar = e->operacoes.liberar();
  co_await std::move(liberar);
}

namespace {

// Whether a member of the group still runs (zombies are gone); fails when
// the host's answer is not the listing asked for.
base::Tarefa<bool> grupoRemotoVivo(std::function<base::Tarefa<std::string>(std::string)> controlar, long long g) {
  const std::string gs = std::to_string(g);
  auto rodar = controlar("foto=\"$(LC_ALL=C ps -eo pid=,pgid=,stat=)\" || exit 126; printf \"%s\\n\" \"$foto\" | awk "
                         "'$2 == " + gs + " && $3 !~ /^Z/ {print $1}'; printf '__OK__\\n'");
  std::string saida;
  try {
    saida = co_await std::move(rodar);
  } catch (const std::exception&) {
    throw std::runtime_error(t(kTerminoNaoComprovado));
  }
  std::vector<std::string> linhas;
  std::string linha;
  for (char c : base::aparar(saida) + "\n") {
    if (c == '\r' || c == '\n') {
      if (!linha.empty()) linhas.push_back(linha);
      linha.clear();
    } else {
      linha += c;
    }
  }
  if (linhas.empty() || linhas.back() != "__OK__") throw std::runtime_error(t(kTerminoNaoComprovado));
  for (std::size_t i = 0; i + 1 < linhas.size(); ++i)
    if (!grupoRemotoInteiro(linhas[i])) throw std::runtime_error(t(kTerminoNaoComprovado));
  co_return linhas.size() > 1;
}

} // namespace

base::Tarefa<void> GrupoRuntimePosix::PorArquivos::encerrarEConferir() {
  auto e = e_;
  if (e->fim) {
    auto fim = e->fim;
    co_await fim->esperar();
    if (e->falha) throw std::runtime_error(*e->falha);
    co_return;
  }
  e->fim = std::make_shared<banco::Sinal>();
  try {
    if (!e->grupo) throw std::runtime_error(t(kGrupoNaoAdmitido));
    const long long g = *e->grupo;
    auto vivo = [&]() { return grupoRemotoVivo(e->operacoes.controlar, g); };
    auto primeiro = vivo();
    bool resta = co_await std::move(primeiro);
    for (const PassoDoGrupo& passo : kPassosDoGrupo) {
      if (!resta) break;
      auto mandar =
          e->operacoes.controlar(std::string("kill -") + passo.sinal + " -" + std::to_string(g) + " 2>/dev/null || :");
      co_await std::move(mandar);
      const gint64 desde = grupoAgoraUs();
      while (true) {
        auto testar = vivo();
        resta = co_await std::move(testar);
        if (!resta || grupoAgoraUs() - desde >= passo.prazoUs) break;
        co_await base::esperar(std::chrono::milliseconds(50));
      }
    }
    if (resta) throw std::runtime_error(t(kTerminoNaoComprovado));
  } catch (const std::exception& x) {
    e->falha = x.what();
  }
  e->fim->disparar();
  if (e->falha) throw std::runtime_error(*e->falha);
}

} // namespace zerezi
