// An MCP server run here from its command: one JSON message per line over
// the child's standard input and output.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include <gio/gio.h>
#include <gio/gunixoutputstream.h>
#include <glib-unix.h>

#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/mcp/canal_mcp_privado.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi::canal_mcp {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kProcessoMcpTerminou = "O processo MCP terminou.";
constexpr const char* kProcessoMcpSemComando = "O comando do servidor MCP não foi encontrado (código 127).";
constexpr const char* kProcessoMcpNaoExecuta = "O comando do servidor MCP não pôde ser executado (código 126).";
constexpr const char* kProcessoMcpLinhaGrande = "Uma mensagem do servidor MCP passou de 4 MB.";
constexpr const char* kProcessoMcpFechado = "A conexão com o servidor MCP foi encerrada.";
// How long the group has to leave after the termination signal.
constexpr auto kProcessoMcpTolerancia = 1500ms;
// What is kept of the server's standard error to explain its end.
constexpr std::size_t kProcessoMcpLinhasDeErro = 8;
constexpr std::size_t kProcessoMcpLarguraDoErro = 240;

// Runs in the child before exec: a session of its own makes the child lead a
// group, so closing reaches whatever the command starts.
void processoMcpNovaSessao(gpointer) { setsid(); }

bool processoMcpPareceSegredo(std::string_view nome) {
  const std::string n = base::minusculasAscii(nome);
  for (const char* palavra : {"key", "token", "secret", "password", "passwd", "credential", "auth", "cookie"})
    if (n.find(palavra) != std::string::npos) return true;
  return false;
}

bool processoMcpPermitida(std::string_view nome) {
  // LOCPATH goes with LANG: a language compiled outside the system's folder
  // is found only through it.
  static constexpr const char* kExatas[] = {"PATH",     "HOME",    "USER",   "LOGNAME", "LANG",
                                            "LANGUAGE", "LOCPATH", "TMPDIR", "SHELL",   "TERM"};
  for (const char* e : kExatas)
    if (nome == e) return true;
  for (const char* prefixo : {"LC_", "XDG_", "NODE_", "NPM_CONFIG_", "npm_config_"})
    if (nome.rfind(prefixo, 0) == 0) return true;
  return false;
}

} // namespace

// The environment a local server gets: what a program needs to run and find
// its files, never the application's keys (its provider keys live in the
// environment of many installs).
std::vector<std::string> ambienteDoServidorMcp(const std::vector<std::string>& origem) {
  std::vector<std::string> r;
  for (const auto& entrada : origem) {
    const auto igual = entrada.find('=');
    if (igual == std::string::npos || igual == 0) continue;
    const std::string_view nome(entrada.data(), igual);
    if (processoMcpPermitida(nome) && !processoMcpPareceSegredo(nome)) r.push_back(entrada);
  }
  return r;
}

namespace {

// The next piece of a pipe; empty at its end or on a failure.
base::Tarefa<std::string> lerPedacoProcessoMcp(GInputStream* fluxo, gsize tamanho, base::Cancelamento leitura) {
  auto iniciar = [fluxo, tamanho](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_input_stream_read_bytes_async(fluxo, tamanho, G_PRIORITY_DEFAULT, c, cb, d);
  };
  auto chamada = base::gio(iniciar, leitura);
  base::ResultadoGio r = co_await chamada;
  GBytes* b = g_input_stream_read_bytes_finish(fluxo, r, nullptr);
  if (!b) co_return std::string();
  gsize n = 0;
  const char* dados = static_cast<const char*>(g_bytes_get_data(b, &n));
  std::string pedaco(dados ? dados : "", n);
  g_bytes_unref(b);
  co_return pedaco;
}

struct PendenteMcp {
  banco::Sinal sinal;
  std::optional<Json> resposta;
  std::string falha;
  bool expirou = false;
  guint relogio = 0;
};

// Everything the channel's tasks touch, shared with the requests in flight
// so that a request outliving its channel finds it whole.
struct EstadoProcessoMcp {
  EstadoProcessoMcp(ServidorMcp s, OpcoesDoCanalMcp o) : servidor(std::move(s)), opcoes(o) {}
  ~EstadoProcessoMcp() {
    matarJa();
    if (observaEscrita) g_source_remove(observaEscrita);
    if (processo) g_object_unref(processo);
  }

  ServidorMcp servidor;
  OpcoesDoCanalMcp opcoes;
  CanalMcp* canal = nullptr; // cleared when the channel goes
  GSubprocess* processo = nullptr;
  int pgid = 0;
  int entrada = -1;
  std::map<int, std::shared_ptr<PendenteMcp>> pendentes;
  int proximoId = 0;
  std::string aEscrever;
  guint observaEscrita = 0;
  bool saidaAcabou = false;
  bool errosAcabou = false;
  bool terminou = false;
  bool fechado = false;
  // Set when the channel can carry nothing more; later requests fail with it.
  std::string quebra;
  // The last lines of standard error, and the one still open.
  std::deque<std::string> ultimosErros;
  std::string erroAberto;
  base::Cancelamento leitura;
  base::EscopoDeTarefas escopo; // last: its tasks go before the rest

  void iniciar();
  void matarJa() noexcept {
    if (pgid > 0 && base::grupoVivo(pgid)) kill(-pid_t(pgid), SIGKILL);
  }
  void falharPendentes(const std::string& texto) {
    auto todos = std::move(pendentes);
    pendentes.clear();
    for (auto& [id, p] : todos) {
      p->falha = texto;
      p->sinal.disparar();
    }
  }
  void escrever(const Json& mensagem);
  void escreverPendente();
  void guardarErro(std::string_view pedaco);
  std::string motivoDoFim() const;
  void chegou(std::string_view linha);
  base::Tarefa<void> lerSaida(GInputStream* saida);
  base::Tarefa<void> lerErros(GInputStream* erros);
  base::Tarefa<void> vigiarFim();
  base::Tarefa<void> encerrarGrupo();
};

void EstadoProcessoMcp::iniciar() {
  GSubprocessLauncher* lancador = g_subprocess_launcher_new(GSubprocessFlags(
      G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
  std::vector<std::string> meu;
  gchar** env = g_get_environ();
  for (gchar** v = env; v && *v; ++v) meu.emplace_back(*v);
  g_strfreev(env);
  const auto limpo = ambienteDoServidorMcp(meu);
  std::vector<const gchar*> envp;
  for (const auto& e : limpo) envp.push_back(e.c_str());
  envp.push_back(nullptr);
  g_subprocess_launcher_set_environ(lancador, const_cast<gchar**>(envp.data()));
  g_subprocess_launcher_set_child_setup(lancador, processoMcpNovaSessao, nullptr, nullptr);
  const gchar* argv[] = {"/bin/sh", "-c", servidor.comando.c_str(), nullptr};
  GError* erro = nullptr;
  processo = g_subprocess_launcher_spawnv(lancador, argv, &erro);
  g_object_unref(lancador);
  if (!processo) {
    const std::string m = erro ? erro->message : "spawn";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  const char* id = g_subprocess_get_identifier(processo);
  pgid = id ? std::atoi(id) : 0;
  GOutputStream* s = g_subprocess_get_stdin_pipe(processo);
  entrada = g_unix_output_stream_get_fd(G_UNIX_OUTPUT_STREAM(s));
  fcntl(entrada, F_SETFL, fcntl(entrada, F_GETFL) | O_NONBLOCK);
  escopo.disparar(lerSaida(g_subprocess_get_stdout_pipe(processo)), "saída do servidor MCP");
  escopo.disparar(lerErros(g_subprocess_get_stderr_pipe(processo)), "erros do servidor MCP");
  escopo.disparar(vigiarFim(), "fim do servidor MCP");
}

void EstadoProcessoMcp::escrever(const Json& mensagem) {
  if (entrada < 0) return;
  aEscrever += mensagem.dump();
  aEscrever += '\n';
  escreverPendente();
}

// Writes what the pipe takes now and waits for room for the rest, so a
// server busy writing never stalls the loop.
void EstadoProcessoMcp::escreverPendente() {
  while (!aEscrever.empty() && entrada >= 0) {
    const long n = base::escreverSemSigpipe(entrada, aEscrever.data(), aEscrever.size());
    if (n > 0) {
      aEscrever.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!observaEscrita)
        observaEscrita = g_unix_fd_add(
            entrada, G_IO_OUT,
            +[](int, GIOCondition, gpointer d) -> gboolean {
              auto* e = static_cast<EstadoProcessoMcp*>(d);
              e->observaEscrita = 0;
              e->escreverPendente();
              return G_SOURCE_REMOVE;
            },
            this);
      return;
    }
    // The child no longer reads: its exit fails the waiting requests.
    aEscrever.clear();
    entrada = -1;
  }
}

void EstadoProcessoMcp::chegou(std::string_view linha) {
  Json m = Json::parse(linha.begin(), linha.end(), nullptr, false);
  if (m.is_discarded() || !m.is_object()) return;
  const auto metodo = m.find("method");
  const auto id = m.find("id");
  const bool semId = id == m.end() || id->is_null();
  if (metodo != m.end() && metodo->is_string()) {
    if (semId) {
      if (canal && canal->aoAvisar) canal->aoAvisar(metodo->get<std::string>());
      return;
    }
    escrever(respostaAoServidor(*id, metodo->get<std::string>()));
    return;
  }
  if (semId || !id->is_number_integer()) return;
  const auto p = pendentes.find(id->get<int>());
  if (p == pendentes.end()) return;
  auto pendente = p->second;
  pendentes.erase(p);
  pendente->resposta = std::move(m);
  pendente->sinal.disparar();
}

base::Tarefa<void> EstadoProcessoMcp::lerSaida(GInputStream* saida) {
  transporte::DivisorDeLinhas divisor;
  // Bytes of the line still open: one line may not pass the cap.
  std::size_t aberta = 0;
  try {
    for (;;) {
      auto leituraDoPedaco = lerPedacoProcessoMcp(saida, 65536, leitura);
      const std::string pedaco = co_await std::move(leituraDoPedaco);
      const std::size_t n = pedaco.size();
      if (n == 0) {
        // A last answer may come without its line feed.
        divisor.terminar([this](std::string_view l) { chegou(l); });
        break;
      }
      for (std::size_t i = 0; i < n;) {
        const void* lf = std::memchr(pedaco.data() + i, '\n', n - i);
        const std::size_t ate = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - pedaco.data()) : n;
        aberta += ate - i;
        if (aberta > kLimiteDaMensagem) break;
        if (lf) aberta = 0;
        i = ate + 1;
      }
      if (aberta > kLimiteDaMensagem) {
        quebra = kProcessoMcpLinhaGrande;
        falharPendentes(quebra);
        escopo.disparar(encerrarGrupo(), "encerrar o servidor MCP");
        break;
      }
      divisor.alimentar(pedaco, [this](std::string_view l) { chegou(l); });
    }
  } catch (...) {
    // Cancelled by fechar, or the pipe failed: either way the reading ends.
  }
  saidaAcabou = true;
}

base::Tarefa<void> EstadoProcessoMcp::lerErros(GInputStream* erros) {
  try {
    for (;;) {
      auto leituraDoPedaco = lerPedacoProcessoMcp(erros, 16384, leitura);
      const std::string pedaco = co_await std::move(leituraDoPedaco);
      if (pedaco.empty()) break;
      g_debug("[mcp %s] %s", servidor.slug().c_str(), base::utf8Leniente(pedaco).c_str());
      guardarErro(pedaco);
    }
  } catch (...) {
  }
  errosAcabou = true;
}

// Keeps the last few non-blank lines, each cut short, so a server that
// floods its standard error costs a bounded amount.
void EstadoProcessoMcp::guardarErro(std::string_view pedaco) {
  const auto guardar = [this](std::string_view linha) {
    std::string l = base::aparar(base::utf8Leniente(linha));
    if (l.empty()) return;
    ultimosErros.push_back(base::cortarUtf16(l, kProcessoMcpLarguraDoErro));
    if (ultimosErros.size() > kProcessoMcpLinhasDeErro) ultimosErros.pop_front();
  };
  for (;;) {
    const auto lf = pedaco.find('\n');
    if (lf == std::string_view::npos) break;
    if (erroAberto.empty()) {
      guardar(pedaco.substr(0, lf));
    } else {
      erroAberto.append(pedaco.substr(0, lf));
      guardar(erroAberto);
      erroAberto.clear();
    }
    pedaco.remove_prefix(lf + 1);
  }
  if (erroAberto.size() < 4 * kProcessoMcpLarguraDoErro)
    erroAberto.append(pedaco.substr(0, 4 * kProcessoMcpLarguraDoErro - erroAberto.size()));
}

// Why the process ended, told apart for the person: a command the shell
// could not find or run, an exit code, a signal; then what it last said on
// standard error.
std::string EstadoProcessoMcp::motivoDoFim() const {
  std::string r = kProcessoMcpTerminou;
  if (processo && g_subprocess_get_if_exited(processo)) {
    const int codigo = g_subprocess_get_exit_status(processo);
    if (codigo == 127)
      r = kProcessoMcpSemComando;
    else if (codigo == 126)
      r = kProcessoMcpNaoExecuta;
    else
      r = "O processo MCP terminou com o código " + std::to_string(codigo) + ".";
  } else if (processo && g_subprocess_get_if_signaled(processo)) {
    r = "O processo MCP terminou pelo sinal " + std::to_string(g_subprocess_get_term_sig(processo)) + ".";
  }
  std::vector<std::string> linhas(ultimosErros.begin(), ultimosErros.end());
  if (std::string aberto = base::aparar(base::utf8Leniente(erroAberto)); !aberto.empty()) {
    linhas.push_back(base::cortarUtf16(aberto, kProcessoMcpLarguraDoErro));
    if (linhas.size() > kProcessoMcpLinhasDeErro) linhas.erase(linhas.begin());
  }
  if (!linhas.empty()) {
    r += " Últimas linhas de erro do servidor:";
    for (const auto& l : linhas) r += "\n" + l;
  }
  return r;
}

base::Tarefa<void> EstadoProcessoMcp::vigiarFim() {
  GSubprocess* p = processo;
  auto iniciar = [p](GCancellable* c, GAsyncReadyCallback cb, gpointer d) { g_subprocess_wait_async(p, c, cb, d); };
  auto chamada = base::gio(iniciar);
  base::ResultadoGio r = co_await chamada;
  g_subprocess_wait_finish(p, r, nullptr);
  // Answers written just before the exit are still read; a grandchild that
  // keeps the pipe open only delays the failure a little.
  for (int i = 0; i < 40 && !(saidaAcabou && errosAcabou); ++i) co_await base::esperar(25ms);
  terminou = true;
  entrada = -1;
  // From here every request fails at once with the reason, and the owner
  // hears of it: a dead server does not stay ready.
  if (quebra.empty()) quebra = fechado ? std::string(kProcessoMcpFechado) : motivoDoFim();
  falharPendentes(quebra);
  if (!fechado && canal && canal->aoCair) canal->aoCair(quebra);
}

base::Tarefa<void> EstadoProcessoMcp::encerrarGrupo() {
  if (pgid <= 0) co_return;
  const int grupo = pgid;
  if (base::grupoVivo(grupo)) kill(-pid_t(grupo), SIGTERM);
  for (auto passado = 0ms; passado < kProcessoMcpTolerancia && base::grupoVivo(grupo); passado += 25ms)
    co_await base::esperar(25ms);
  if (base::grupoVivo(grupo)) kill(-pid_t(grupo), SIGKILL);
  for (int i = 0; i < 80 && (base::grupoVivo(grupo) || !terminou); ++i) co_await base::esperar(25ms);
}

class CanalProcessoMcp final : public CanalMcp {
public:
  CanalProcessoMcp(ServidorMcp servidor, OpcoesDoCanalMcp opcoes)
      : e_(std::make_shared<EstadoProcessoMcp>(std::move(servidor), opcoes)) {
    e_->canal = this;
  }
  ~CanalProcessoMcp() override {
    e_->canal = nullptr;
    e_->matarJa();
  }

  base::Tarefa<void> abrir() override {
    e_->iniciar();
    bool recuar = false;
    Json resposta;
    try {
      auto primeira = chamarCru("initialize", ValorJson(paramsInitialize(kVersaoAtual)));
      resposta = co_await std::move(primeira);
    } catch (const std::exception& e) {
      if (e_->fechado || !recusouVersao(e.what())) throw;
      recuar = true;
    }
    if (recuar) {
      auto segunda = chamarCru("initialize", ValorJson(paramsInitialize(kVersaoAnterior)));
      resposta = co_await std::move(segunda);
    }
    guardarAperto(*this, resposta);
    e_->escrever(avisoInicializado());
  }

  base::Tarefa<ValorJson> chamar(std::string metodo, ValorJson params) override {
    auto pedido = chamarCru(std::move(metodo), std::move(params));
    Json r = co_await std::move(pedido);
    co_return ValorJson(std::move(r));
  }

  base::Tarefa<void> fechar() override {
    auto e = e_;
    if (e->fechado) co_return;
    e->fechado = true;
    e->leitura.cancelar();
    for (int i = 0; i < 40 && !e->saidaAcabou; ++i) co_await base::esperar(25ms);
    auto fim = e->encerrarGrupo();
    co_await std::move(fim);
    e->falharPendentes(kProcessoMcpFechado);
  }

private:
  base::Tarefa<Json> chamarCru(std::string metodo, ValorJson params) {
    auto e = e_;
    if (e->fechado) throw FalhaDoCanalMcp(kProcessoMcpFechado);
    if (!e->quebra.empty()) throw FalhaDoCanalMcp(e->quebra);
    const int id = ++e->proximoId;
    auto p = std::make_shared<PendenteMcp>();
    e->pendentes[id] = p;
    // Removes the timer and the entry however this frame ends.
    struct Limpeza {
      EstadoProcessoMcp& e;
      PendenteMcp& p;
      int id;
      ~Limpeza() {
        if (p.relogio) g_source_remove(p.relogio);
        e.pendentes.erase(id);
      }
    } limpeza{*e, *p, id};
    const int segundos = timeoutMcpPara(metodo, e->servidor.timeoutFerramentaSegundos);
    p->relogio = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>((e->opcoes.segundo * segundos).count()),
        +[](gpointer d) -> gboolean {
          auto* p = static_cast<PendenteMcp*>(d);
          p->relogio = 0;
          p->expirou = true;
          p->sinal.disparar();
          return G_SOURCE_REMOVE;
        },
        p.get(), nullptr);
    e->escrever(pedido(id, metodo, params));
    co_await p->sinal.esperar();
    if (p->resposta) co_return resultadoDe(*p->resposta);
    if (p->expirou) throw TempoEsgotadoMcp(textoDoTempo(metodo, segundos));
    throw FalhaDoCanalMcp(p->falha);
  }

  std::shared_ptr<EstadoProcessoMcp> e_;
};

} // namespace

std::unique_ptr<CanalMcp> canalProcesso(const ServidorMcp& servidor, OpcoesDoCanalMcp opcoes) {
  return std::make_unique<CanalProcessoMcp>(servidor, opcoes);
}

} // namespace zerezi::canal_mcp
