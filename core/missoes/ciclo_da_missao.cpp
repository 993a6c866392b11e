// The cycle of a long mission: what a coding turn starts and what its end
// decides. The registry decides only; the turn engine and the application
// state act on the decision.
#include <algorithm>

#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

constexpr std::int64_t kCustoMaximoDoTurno = 1'073'741'824;

int vagas(const PoliticaMissaoLonga& politica) { return std::clamp(politica.maximoSimultaneas, 1, 32); }

std::string aparadoECortado(const std::string& texto, std::size_t n) {
  return MissoesLongas::_cortar(base::aparar(texto), n);
}

// Both given and different: a blank side is not a change.
bool mudou(const std::string& dado, const std::string& daMissao) {
  const std::string a = base::aparar(dado), b = base::aparar(daMissao);
  return !a.empty() && !b.empty() && a != b;
}

// The turn checkpoint's id when the execution has one, else its safe point.
std::string referenciaDoCheckpoint(const ExecucaoDaTarefa& e) {
  if (e.checkpoint && e.checkpoint->json().is_object()) {
    const auto& c = e.checkpoint->json();
    if (auto id = c.find("id"); id != c.end() && id->is_string() && !id->get<std::string>().empty())
      return id->get<std::string>();
  }
  return e.pontoSeguro;
}

} // namespace

int MissoesLongas::emAndamento() const {
  return static_cast<int>(
      std::count_if(missoes_.begin(), missoes_.end(), [](const auto& par) { return par.second.emAndamento(); }));
}

bool MissoesLongas::podeIniciarCiclo(const std::string& conversaId, const PoliticaMissaoLonga& politica) const {
  if (!politica.missoesAtivas) return true;
  if (auto it = missoes_.find(conversaId); it != missoes_.end() && it->second.emAndamento()) return true;
  return emAndamento() < vagas(politica);
}

base::Tarefa<std::optional<MissaoLonga>> MissoesLongas::iniciarCiclo(
    std::int64_t agora, std::string conversaId, std::string rotuloExecutor, std::string executorId, std::string modelo,
    std::string pedido, std::vector<std::string> criterios, PoliticaMissaoLonga politica, std::string projetoId,
    std::string provedorId) {
  (void)criterios; // the plan view of the criteria belongs to the mission centre
  if (!politica.missoesAtivas) co_return std::nullopt;
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end() || !it->second.emAndamento()) {
    if (!podeIniciarCiclo(conversaId, politica)) co_return std::nullopt;
    // A mission that ended is replaced whole: a new id, cycle and cost.
    MissaoLonga nova;
    nova.id = "ml-" + std::to_string(agora) + "-" + conversaId;
    nova.conversaId = conversaId;
    nova.iniciadaEm = nova.atualizadaEm = agora;
    nova.estado = EstadoMissaoLonga::ativa;
    nova.pedido = pedido;
    it = missoes_.insert_or_assign(conversaId, std::move(nova)).first;
  } else {
    MissaoLonga& m = it->second;
    const bool projetoMudou = mudou(projetoId, m.projetoId);
    if (projetoMudou || mudou(executorId, m.executorId)) {
      m.estado = EstadoMissaoLonga::pausada;
      m.proximoPasso = projetoMudou ? "O projeto da conversa mudou durante a missão. Restaure o projeto original antes "
                                      "de continuar."
                                    : "O executor da conversa mudou durante a missão. Reconecte o executor original "
                                      "antes de continuar.";
      m.atualizadaEm = agora;
      const std::string motivo = m.proximoPasso;
      auto gravar = _persistir();
      co_await std::move(gravar);
      notifyListeners();
      throw ErroDeEstadoDaMissao(motivo);
    }
  }
  MissaoLonga& m = it->second;
  if (!pedido.empty()) m.pedido = pedido;
  m.provedorId = provedorId;
  m.modelo = modelo;
  m.estado = EstadoMissaoLonga::ativa;
  if (base::aparar(m.executor).empty()) m.executor = aparadoECortado(rotuloExecutor, 120);
  if (base::aparar(m.projetoId).empty()) m.projetoId = aparadoECortado(projetoId, 240);
  if (base::aparar(m.executorId).empty()) m.executorId = aparadoECortado(executorId, 240);
  m.orcamentoMaximoCentavos = politica.orcamentoCentavos;
  std::erase_if(m.tarefas, [](const TarefaDaMissao& t) { return !t.pendente(); });
  ++m.ciclo;
  m.atualizadaEm = agora;
  const MissaoLonga copia = m;
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
  co_return copia;
}

base::Tarefa<DecisaoDaMissao> MissoesLongas::_pararAqui(const MissaoLonga& m) {
  const MissaoLonga copia = m;
  auto gravar = _persistir();
  co_await std::move(gravar);
  notifyListeners();
  co_return DecisaoDaMissao{copia, false, {}};
}

base::Tarefa<std::optional<DecisaoDaMissao>> MissoesLongas::concluirCiclo(std::int64_t agora, std::string conversaId,
                                                                         std::optional<std::int64_t> custoCentavos,
                                                                         Message mensagem, PoliticaMissaoLonga politica,
                                                                         std::size_t acoesMateriais) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end()) co_return std::nullopt;
  MissaoLonga& m = it->second;
  const bool mesma = mensagem.id() == m.ultimaMensagemId;
  m.ultimaMensagemId = mensagem.id();
  m.atualizadaEm = agora;
  // The same answer reported twice is accounted once.
  if (mesma) co_return co_await _pararAqui(m);
  m.custoCentavos += std::clamp<std::int64_t>(custoCentavos.value_or(0), 0, kCustoMaximoDoTurno);
  const std::optional<ExecucaoDaTarefa>& execucao = mensagem.execucao;

  const auto pendentes =
      std::count_if(m.tarefas.begin(), m.tarefas.end(), [](const TarefaDaMissao& t) { return t.pendente(); });
  if (pendentes > 0) {
    m.estado = EstadoMissaoLonga::aguardandoTarefa;
    m.proximoPasso = "Aguardando " + std::to_string(pendentes) + " tarefa(s) durável(is) terminar(em).";
    if (execucao) m.ultimoCheckpoint = referenciaDoCheckpoint(*execucao);
    co_return co_await _pararAqui(m);
  }
  if (mensagem.status == "completed" && execucao && execucao->etapa == "aguardando_continuacao" &&
      mensagem.acoes.empty() && execucao->diario.empty()) {
    m.estado = EstadoMissaoLonga::aguardandoContinuacao;
    m.proximoPasso = "O modelo parou sem executar.";
    co_return co_await _pararAqui(m);
  }
  if (mensagem.status == "completed") {
    const bool semAcao = !execucao && acoesMateriais == 0;
    const bool comprovado = execucao && execucao->comprovante && execucao->comprovante->valido();
    if (comprovado || (semAcao && !base::aparar(mensagem.text()).empty())) {
      m.estado = EstadoMissaoLonga::concluida;
      m.proximoPasso.clear();
      co_return co_await _pararAqui(m);
    }
    const bool transferida = execucao && execucao->comprovante && execucao->comprovante->transferido();
    m.estado = transferida ? EstadoMissaoLonga::aguardandoTarefa : EstadoMissaoLonga::pausada;
    if (execucao) m.ultimoCheckpoint = referenciaDoCheckpoint(*execucao);
    m.proximoPasso =
        transferida ? "A execução foi transferida; falta incorporar e verificar o resultado do trabalhador."
        : semAcao   ? "A resposta terminou sem comprovante e sem nenhuma ação executada; a missão aguarda a próxima "
                      "instrução."
                    : "A resposta terminou sem comprovante verificável de persistência e teste.";
    co_return co_await _pararAqui(m);
  }
  if (mensagem.status == "cancelled") {
    m.estado = EstadoMissaoLonga::parada;
    m.proximoPasso = "A pessoa interrompeu a execução.";
    co_return co_await _pararAqui(m);
  }
  if (_aplicarLimites(m, agora, politica)) co_return co_await _pararAqui(m);
  if (!execucao || !execucao->retomadaDisponivel) {
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = "Não existe um ponto seguro confirmado para retomar.";
    co_return co_await _pararAqui(m);
  }
  // Without a classifier of operational failures every failure is one that
  // needs review; none is retried blindly.
  m.estado = EstadoMissaoLonga::pausada;
  m.proximoPasso = "a falha exige revisão antes de continuar";
  co_return co_await _pararAqui(m);
}

} // namespace zerezi
