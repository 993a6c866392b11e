// Watching a command task: a pulse every second reads its log into the
// task's buffer, checks its ceilings and notices its end.
#include <glib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/texto.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "core/terminal/decodificacao_da_saida.hpp"
#include "data/log_local.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace fs = std::filesystem;
using tarefas::comandoAgoraMs;

namespace {

struct PulsoDoMonitor {
  Tarefas* tarefas;
  std::string id;
};

gboolean comandoAoPulsar(gpointer dado) {
  auto* pulso = static_cast<PulsoDoMonitor*>(dado);
  pulso->tarefas->pulsarParaMonitor(pulso->id);
  return G_SOURCE_CONTINUE;
}

void comandoSoltarPulso(gpointer dado) { delete static_cast<PulsoDoMonitor*>(dado); }

} // namespace

void Tarefas::_monitorarLocal(const std::string& id) {
  if (auto it = estado_->monitores.find(id); it != estado_->monitores.end()) {
    g_source_remove(it->second);
    estado_->monitores.erase(it);
  }
  _pulsarLocal(id);
  estado_->monitores[id] = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(intervaloDoMonitor.count()),
                                              comandoAoPulsar, new PulsoDoMonitor{this, id}, comandoSoltarPulso);
}

void Tarefas::_pulsarLocal(const std::string& id) {
  const Tarefa* tarefa = porId(id);
  if (!tarefa || !_monitorAtivo(id, tarefa->serie)) return;
  _acompanhar(id, _verificarTarefaLocal(id), "verificação " + id);
}

bool Tarefas::_monitorAtivo(const std::string& id, std::uint64_t serie) const {
  const Tarefa* tarefa = porId(id);
  return tarefa && tarefa->serie == serie &&
         (tarefa->estado == EstadoTarefa::rodando || tarefa->estado == EstadoTarefa::pausada);
}

namespace {

// What the task's buffer shows of its log: the buffer keeps the last 60,000
// characters, so only the log's tail is read (4 bytes a character at most),
// behind the cut marker when the log is longer.
std::string comandoBufferDoLog(const std::string& caminho) {
  constexpr std::uintmax_t kCauda = 60000 * 4 + 4;
  std::error_code ec;
  const std::uintmax_t tamanho = fs::file_size(caminho, ec);
  if (ec) return {};
  std::ifstream f(caminho, std::ios::binary);
  std::string bytes;
  const bool cortado = tamanho > kCauda;
  if (cortado) {
    f.seekg(static_cast<std::streamoff>(tamanho - kCauda));
    bytes.resize(kCauda);
    f.read(bytes.data(), static_cast<std::streamsize>(kCauda));
    bytes.resize(static_cast<std::size_t>(f.gcount()));
    // Start on a character.
    std::size_t i = 0;
    while (i < bytes.size() && i < 4 && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80) ++i;
    bytes.erase(0, i);
  } else {
    std::ostringstream s;
    s << f.rdbuf();
    bytes = s.str();
  }
  // A tail that long always holds more than 60,000 characters, so the cut
  // and its marker come from the buffer's own rule.
  Tarefa buffer;
  buffer._escrever(decodificarSaidaDeComando(bytes));
  return buffer.saida;
}

} // namespace

void Tarefas::_aplicarSaida(Tarefa& tarefa, std::string buffer) {
  if (buffer == tarefa.saida) return;
  tarefa.saida = std::move(buffer);
  tarefa.ultimaSaida = g_get_monotonic_time();
}

void Tarefas::atualizarSaida(const std::string& id) {
  Tarefa* tarefa = achar(id);
  if (tarefa && !tarefa->agente && !tarefa->remoto) _lerSaida(*tarefa);
}

void Tarefas::_lerSaida(Tarefa& tarefa) {
  if (tarefa.saidaArquivo.empty() || !fs::exists(tarefa.saidaArquivo)) return;
  _aplicarSaida(tarefa, comandoBufferDoLog(tarefa.saidaArquivo));
}

base::Tarefa<void> Tarefas::_verificarTarefaLocal(std::string id) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || (tarefa->estado != EstadoTarefa::rodando && tarefa->estado != EstadoTarefa::pausada)) co_return;
  if (!estado_->verificando.insert(id).second) co_return;
  const std::uint64_t serie = tarefa->serie;
  try {
    // Read off the main loop: the log may be large.
    if (!tarefa->saidaArquivo.empty()) {
      auto ler = base::emTrabalhador([caminho = tarefa->saidaArquivo] {
        return fs::exists(caminho) ? std::optional(comandoBufferDoLog(caminho)) : std::nullopt;
      });
      const std::optional<std::string> buffer = co_await std::move(ler);
      if (buffer && _monitorAtivo(id, serie)) _aplicarSaida(*achar(id), *buffer);
    }
    bool parar = !_monitorAtivo(id, serie);
    if (!parar) parar = co_await _concluirLocalSeDisponivel(id, serie);
    if (!parar && achar(id)->estado != EstadoTarefa::pausada) {
      _acompanhar(id, _medirRecursos(id), "amostra " + id);
      using Teto = base::Tarefa<bool> (Tarefas::*)(std::string);
      struct Passo {
        Teto medir;
        const char* evento;
        const char* texto;
      };
      static const Passo passos[] = {
          {&Tarefas::_discoAbaixoDaReserva, "tarefa_interrompida_por_disco",
           "Tarefa interrompida porque o espaço livre caiu abaixo da reserva configurada. Libere espaço e retome pelo "
           "último checkpoint seguro."},
          {&Tarefas::_memoriaAcimaDoTeto, "tarefa_interrompida_por_memoria",
           "Tarefa interrompida porque a árvore de processos ultrapassou o limite de memória configurado. Ajuste o "
           "limite ou retome pelo último checkpoint seguro."},
          {&Tarefas::_cpuAcimaDoTeto, "tarefa_interrompida_por_cpu",
           "Tarefa interrompida porque a árvore de processos manteve uso de CPU acima do limite configurado. Ajuste o "
           "limite ou retome pelo último checkpoint seguro."},
          {&Tarefas::_processosAcimaDoTeto, "tarefa_interrompida_por_processos",
           "Tarefa interrompida porque a árvore abriu mais processos que o limite configurado. Ajuste o limite ou "
           "retome pelo último checkpoint seguro."}};
      for (const Passo& passo : passos) {
        auto medir = (this->*passo.medir)(id);
        const bool passou = co_await std::move(medir);
        if (!_monitorAtivo(id, serie)) {
          parar = true;
          break;
        }
        if (passou) {
          auto interromper = _interromperPorRecurso(id, passo.evento, t(passo.texto));
          co_await std::move(interromper);
          parar = true;
          break;
        }
        if ((parar = co_await _concluirLocalSeDisponivel(id, serie))) break;
      }
      if (!parar) notifyListeners();
    }
  } catch (const std::exception& e) {
    if (const Tarefa* agora = porId(id)) _registrarFalhaMonitor(*agora, e.what());
  }
  estado_->verificando.erase(id);
  const Tarefa* agora = porId(id);
  // A launcher that ended during this pass is never missed.
  if (agora && agora->estado == EstadoTarefa::rodando && estado_->statusDoLancador.count(id))
    _acompanhar(id, _verificarTarefaLocal(id), "verificação " + id);
}

base::Tarefa<bool> Tarefas::_concluirLocalSeDisponivel(std::string id, std::uint64_t serie) {
  if (!_monitorAtivo(id, serie)) co_return true;
  std::optional<int> codigo;
  if (auto it = estado_->statusDoLancador.find(id); it != estado_->statusDoLancador.end()) {
    codigo = it->second;
    estado_->statusDoLancador.erase(it);
  }
  const Tarefa* tarefa = porId(id);
  // The status run.sh published wins over the launcher's own.
  if (auto publicado = tarefas::codigoPersistido(tarefa->estadoArquivo)) codigo = publicado;
  if (!_monitorAtivo(id, serie)) co_return true;
  if (!codigo && !estado_->lancadores.count(id) && !tarefas::pidVivo(tarefa->pidOs)) {
    // Taken up after a restart: with no launcher of ours, a process that is
    // gone without publishing a status ends the task here, else it would
    // stay running forever.
    Tarefa* t = achar(id);
    t->estado = EstadoTarefa::falhou;
    t->fim = comandoAgoraMs();
    t->_escrever("\n[processo interrompido antes de gravar a saída final]\n");
    _limparMonitor(id);
    base::disparar(_persistir(), "tarefas: gravar fim sem código");
    notifyListeners();
    if (const Tarefa* agora = porId(id)) _notificarConclusaoSeCanonica(*agora);
    co_return true;
  }
  if (!codigo) co_return false;
  if (auto it = estado_->monitores.find(id); it != estado_->monitores.end()) {
    g_source_remove(it->second);
    estado_->monitores.erase(it);
  }
  auto encerrar = _encerrou(id, *codigo);
  co_await std::move(encerrar);
  co_return true;
}

base::Tarefa<void> Tarefas::_encerrou(std::string id, int codigo) {
  Tarefa* tarefa = achar(id);
  if (!tarefa || (tarefa->estado != EstadoTarefa::rodando && tarefa->estado != EstadoTarefa::pausada)) co_return;
  if (!tarefa->remoto) _lerSaida(*tarefa);
  // What the command changed is captured before its end is told, so whoever
  // waits for the end finds the capture done.
  if (pertenceAContaAtual(*tarefa)) {
    const std::uint64_t serie = tarefa->serie;
    auto finalizar = CheckpointsComandos::instance().finalizarComando(id);
    co_await std::move(finalizar);
    tarefa = achar(id);
    if (!tarefa || tarefa->serie != serie ||
        (tarefa->estado != EstadoTarefa::rodando && tarefa->estado != EstadoTarefa::pausada))
      co_return;
  }
  tarefa->codigoSaida = codigo;
  tarefa->estado = codigo == 0 ? EstadoTarefa::terminou : EstadoTarefa::falhou;
  tarefa->fim = comandoAgoraMs();
  estado_->lancadores.erase(id);
  _limparMonitor(id);
  const Tarefa copia = *tarefa;
  auto persistir = _persistir();
  try {
    co_await std::move(persistir);
  } catch (const std::exception&) {
  }
  notifyListeners();
  if (const Tarefa* agora = porId(id)) _notificarConclusaoSeCanonica(*agora);
}

void Tarefas::_limparMonitor(const std::string& id) {
  if (auto it = estado_->monitores.find(id); it != estado_->monitores.end()) {
    g_source_remove(it->second);
    estado_->monitores.erase(it);
  }
  estado_->statusDoLancador.erase(id);
  estado_->medidas.erase(id);
  estado_->ultimaFalhaLog.erase(id);
}

void Tarefas::_registrarFalhaMonitor(const Tarefa& tarefa, const std::string& falha) {
  const gint64 agora = g_get_monotonic_time();
  auto it = estado_->ultimaFalhaLog.find(tarefa.id);
  if (it != estado_->ultimaFalhaLog.end() && agora - it->second < 60 * G_USEC_PER_SEC) return;
  estado_->ultimaFalhaLog[tarefa.id] = agora;
  LogLocal::instance().registrar("tarefa_monitor_falhou",
                                 {{"tarefa_id", tarefa.id}, {"remota", tarefa.remoto}, {"erro", falha}},
                                 NivelDoLog::aviso);
}

void Tarefas::_acompanhar(const std::string& id, base::Tarefa<void> trabalho, std::string oque) {
  ++estado_->trabalhos[id];
  escopo_.disparar(
      [](Tarefas* self, std::string id, base::Tarefa<void> t) -> base::Tarefa<void> {
        try {
          co_await std::move(t);
        } catch (const std::exception& e) {
          if (const Tarefa* tarefa = self->porId(id)) self->_registrarFalhaMonitor(*tarefa, e.what());
        }
        if (--self->estado_->trabalhos[id] <= 0) self->estado_->trabalhos.erase(id);
      }(this, id, std::move(trabalho)),
      std::move(oque));
}

base::Tarefa<void> Tarefas::_drenarMonitores(std::set<std::string> ids) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (true) {
    bool algum = false;
    for (const auto& id : ids) algum = algum || estado_->trabalhos.count(id);
    if (!algum) co_return;
    if (std::chrono::steady_clock::now() >= limite)
      throw std::runtime_error("Monitores não encerraram no prazo de 60 segundos.");
    co_await base::esperar(std::chrono::milliseconds(20));
  }
}

} // namespace zerezi
