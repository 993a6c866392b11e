// Command tasks: a shell command in its own process group, its output
// collected as it comes, its end recorded with the exit status.
#include <csignal>
#include <cstdlib>

#include <sys/types.h>
#include <unistd.h>
#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <stdexcept>

#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints_comandos.hpp"
#include "core/ferramentas/decodificacao_da_saida.hpp"
#include "core/governanca/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kTetoDaSaida = 60000;
constexpr char kInicioCortado[] = "[... início cortado ...]";

// Before exec: leading its own group lets a stop reach every child.
void tarefasNovoGrupo(gpointer) { setpgid(0, 0); }

std::int64_t tarefasAgoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void tarefasAcrescentar(std::string& saida, std::string_view pedaco) {
  saida += pedaco;
  if (base::comprimentoUtf16(saida) <= kTetoDaSaida) return;
  // Keep the newest text, cut at a character boundary.
  std::size_t corte = saida.size() > kTetoDaSaida ? saida.size() - kTetoDaSaida : 0;
  while (corte < saida.size() && (static_cast<unsigned char>(saida[corte]) & 0xC0) == 0x80) ++corte;
  std::string resto = saida.substr(corte);
  if (resto.starts_with(kInicioCortado)) resto.erase(0, sizeof kInicioCortado - 1);
  saida = kInicioCortado + resto;
}

} // namespace

struct Tarefas::Processo {
  GSubprocess* p = nullptr;
  pid_t grupo = 0;
  bool parado = false;
  ~Processo() {
    if (!p) return;
    if (grupo > 0 && !g_subprocess_get_identifier(p)) grupo = 0;
    if (grupo > 0) kill(-grupo, SIGKILL);
    g_object_unref(p);
  }
};

void Tarefas::encerrarProcessos() {
  for (auto& [id, processo] : processos_) {
    processo->parado = true;
    if (processo->grupo > 0) kill(-processo->grupo, SIGTERM);
  }
}

Tarefa* Tarefas::achar(const std::string& id) {
  for (auto& t : lista)
    if (t.id == id) return &t;
  return nullptr;
}

std::vector<Tarefa> Tarefas::daConversa(const std::string& conversaId) const {
  std::vector<Tarefa> r;
  for (const auto& t : lista)
    if (t.conversaId == conversaId) r.push_back(t);
  return r;
}

base::Tarefa<Tarefa> Tarefas::iniciar(std::string comando, std::string conversaId, std::string titulo,
                                      InicioDeComando opcoes) {
  if (opcoes.execucaoBasicaDeRevisao && !opcoes.protegerConclusao)
    throw std::invalid_argument("A execução básica de revisão exige conclusão protegida.");
  if (opcoes.remoto) throw std::runtime_error("Tarefas em servidor SSH ainda não rodam em segundo plano.");
  auto portao = Permissoes::instance().exigirComando(Capacidade::terminalLocal, comando, opcoes.escopo);
  co_await std::move(portao);
  gchar* novoId = g_uuid_string_random();
  const std::string idDaTarefa = novoId;
  g_free(novoId);
  // The project is saved before the task touches it; its end captures what it changed.
  if (opcoes.pasta && !base::aparar(*opcoes.pasta).empty()) {
    CheckpointsComandos::instance().validarEscopo(opcoes.escopo);
    auto foto = SnapshotsProjeto::instance().antesDeComandoLocal(*opcoes.pasta);
    const std::optional<SnapshotDoProjeto> snapshot = co_await std::move(foto);
    auto pedido = CheckpointsComandos::instance().antes(idDaTarefa, opcoes.escopo, *opcoes.pasta, snapshot);
    co_await std::move(pedido);
  }
  // Stdin stays /dev/null: there is no keyboard behind a task.
  base::ObjetoG<GSubprocessLauncher> lancador(
      g_subprocess_launcher_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE)));
  if (opcoes.pasta && !opcoes.pasta->empty()) g_subprocess_launcher_set_cwd(lancador.get(), opcoes.pasta->c_str());
  g_subprocess_launcher_set_child_setup(lancador.get(), tarefasNovoGrupo, nullptr, nullptr);
  GError* erro = nullptr;
  const char* argv[] = {"/bin/sh", "-c", comando.c_str(), nullptr};
  GSubprocess* p = g_subprocess_launcher_spawnv(lancador.get(), argv, &erro);
  if (!p) {
    std::string m = erro->message;
    g_error_free(erro);
    auto fim = CheckpointsComandos::instance().finalizarComando(idDaTarefa);
    co_await std::move(fim);
    throw std::runtime_error("A tarefa não começou: " + m);
  }
  auto processo = std::make_shared<Processo>();
  processo->p = p;
  if (const char* id = g_subprocess_get_identifier(p)) processo->grupo = pid_t(std::atoll(id));

  Tarefa t;
  t.id = idDaTarefa;
  t.titulo = titulo.empty() ? comando : std::move(titulo);
  t.comando = std::move(comando);
  t.pasta = opcoes.pasta.value_or("");
  t.remoto = opcoes.remoto;
  t.conversaId = std::move(conversaId);
  t.estado = EstadoTarefa::rodando;
  t.criadaEm = tarefasAgoraMs();
  t.inicio = g_get_monotonic_time();
  lista.push_back(t);
  processos_[t.id] = processo;
  notifyListeners();
  escopo_.disparar(acompanhar(t.id, processo), "tarefa " + t.id);
  co_return t;
}

base::Tarefa<void> Tarefas::acompanhar(std::string id, std::shared_ptr<Processo> processo) {
  GInputStream* entrada = g_subprocess_get_stdout_pipe(processo->p);
  while (true) {
    auto r = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(entrada, 65536, G_PRIORITY_DEFAULT, c, cb, d);
    });
    GError* erro = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(entrada, r, &erro);
    if (erro) g_error_free(erro);
    gsize n = 0;
    const char* dados = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &n)) : nullptr;
    if (!bytes || n == 0) {
      if (bytes) g_bytes_unref(bytes);
      break;
    }
    if (Tarefa* t = achar(id)) {
      tarefasAcrescentar(t->saida, std::string_view(dados, n));
      t->ultimaSaida = g_get_monotonic_time();
    }
    g_bytes_unref(bytes);
  }
  auto fim = co_await base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_subprocess_wait_async(processo->p, c, cb, d);
  });
  g_subprocess_wait_finish(processo->p, fim, nullptr);
  processo->grupo = 0; // reaped: the id may belong to someone else now
  std::optional<int> codigo;
  if (g_subprocess_get_if_exited(processo->p)) codigo = g_subprocess_get_exit_status(processo->p);
  processos_.erase(id);
  // Before the end is told, so whoever waits for it sees the capture done.
  auto capturar = CheckpointsComandos::instance().finalizarComando(id);
  co_await std::move(capturar);
  Tarefa* t = achar(id);
  if (!t || t->estado == EstadoTarefa::cancelada) co_return;
  t->codigoSaida = codigo;
  // Decoded once whole: a chunk may end inside a character.
  t->saida = decodificarSaidaDeComando(t->saida);
  const EstadoTarefa estado = processo->parado  ? EstadoTarefa::cancelada
                              : codigo == 0     ? EstadoTarefa::terminou
                                                : EstadoTarefa::falhou;
  concluir(id, estado);
}

base::Tarefa<bool> Tarefas::parar(std::string id) {
  Tarefa* t = achar(id);
  if (!t || (t->estado != EstadoTarefa::rodando && t->estado != EstadoTarefa::pausada)) co_return false;
  auto it = processos_.find(id);
  if (it == processos_.end()) {
    const Tarefa copia = *t;
    concluir(id, EstadoTarefa::cancelada);
    // A worker's own turns stop with it.
    if (copia.agente && cancelarTrabalhador) {
      auto cancelar = cancelarTrabalhador(copia);
      co_await std::move(cancelar);
    }
    co_return true;
  }
  std::shared_ptr<Processo> processo = it->second;
  processo->parado = true;
  if (processo->grupo > 0) kill(-processo->grupo, SIGTERM);
  // Whatever ignores the polite signal is killed a little later.
  for (int i = 0; i < 20 && processos_.count(id); ++i) co_await base::esperar(std::chrono::milliseconds(100));
  if (processos_.count(id) && processo->grupo > 0) kill(-processo->grupo, SIGKILL);
  for (int i = 0; i < 20 && processos_.count(id); ++i) co_await base::esperar(std::chrono::milliseconds(100));
  co_return true;
}

} // namespace zerezi
