// The cycle of a long mission: what a coding turn starts and what its end
// decides. The registry decides only; the turn engine and the application
// state act on the decision.
#include <algorithm>

#include "base/texto.hpp"
#include "core/missoes/ciclo_da_missao_privado.hpp"
#include "core/missoes/freio_da_retomada.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

using namespace std::chrono_literals;
using ciclo_da_missao::referenciaDoCheckpoint;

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

// The plan: the execution's criteria, trimmed and cut, blanks dropped, 30 at most.
std::vector<std::string> planoDosCriterios(const std::vector<std::string>& criterios) {
  std::vector<std::string> plano;
  for (const auto& c : criterios) {
    if (plano.size() == 30) break;
    if (std::string item = aparadoECortado(c, 500); !item.empty()) plano.push_back(std::move(item));
  }
  return plano;
}

// A turn's cost counts once per answer; the caller checks the answer is new.
void somarCusto(MissaoLonga& m, std::optional<std::int64_t> custo) {
  m.custoCentavos += std::clamp<std::int64_t>(custo.value_or(0), 0, kCustoMaximoDoTurno);
}

constexpr std::size_t kFalhasGuardadas = 20;

// The turn's own failure carries the provider's status and kind, which the
// stored text may not say; without it only the text is left.
FalhaOperacional classificar(const std::exception_ptr& falhaDoTurno, const std::string& erro,
                             const CircunstanciasDaFalha& c) {
  return falhaDoTurno ? classificarFalhaOperacional(falhaDoTurno, c) : classificarFalhaOperacional(erro, c);
}

// The brake left its note (in the language of that moment) among the
// execution's pending items when it withdrew the resume.
bool foiFreada(const ExecucaoDaTarefa& e) {
  const auto& p = e.pendencias;
  return std::any_of(p.begin(), p.end(), [](const std::string& x) {
    return x == kTextoDoFreioDaRetomada || x == t(kTextoDoFreioDaRetomada);
  });
}

void guardarFalha(MissaoLonga& m, FalhaDaMissao falha) {
  m.falhas.push_back(std::move(falha));
  if (m.falhas.size() > kFalhasGuardadas)
    m.falhas.erase(m.falhas.begin(), m.falhas.end() - static_cast<std::ptrdiff_t>(kFalhasGuardadas));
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
    nova.plano = planoDosCriterios(criterios);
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
  if (!criterios.empty()) m.plano = planoDosCriterios(criterios);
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
                                                                         std::size_t acoesMateriais,
                                                                         std::exception_ptr falhaDoTurno) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end()) co_return std::nullopt;
  MissaoLonga& m = it->second;
  const bool mesma = mensagem.id() == m.ultimaMensagemId;
  m.ultimaMensagemId = mensagem.id();
  m.atualizadaEm = agora;
  // The same answer reported twice is accounted once.
  if (mesma) co_return co_await _pararAqui(m);
  somarCusto(m, custoCentavos);
  const std::optional<ExecucaoDaTarefa>& execucao = mensagem.execucao;
  if (execucao && !execucao->criterios.empty()) m.plano = planoDosCriterios(execucao->criterios);
  const std::string erro = base::aparar(mensagem.error.value_or(""));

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
    // An answer that did nothing waits for an instruction: there was no proof to miss.
    if (!transferida && !semAcao && aoTerminarSemComprovante)
      aoTerminarSemComprovante(execucao ? &*execucao : nullptr, acoesMateriais);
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
    // A resume chain that was braked had a safe point: the brake is the reason.
    m.proximoPasso = execucao && foiFreada(*execucao) ? kTextoDoFreioDaRetomada
                                                      : "Não existe um ponto seguro confirmado para retomar.";
    co_return co_await _registrarFalha(m, erro, agora, classificar(falhaDoTurno, erro, {}));
  }
  co_return co_await _decidirFalhaRecuperavel(m, *execucao, erro, falhaDoTurno, agora, politica);
}

base::Tarefa<DecisaoDaMissao> MissoesLongas::_decidirFalhaRecuperavel(MissaoLonga& m, const ExecucaoDaTarefa& execucao,
                                                                      const std::string& erro,
                                                                      std::exception_ptr falhaDoTurno,
                                                                      std::int64_t agora,
                                                                      const PoliticaMissaoLonga& politica) {
  using A = AcaoRecuperacaoOperacional;
  const FalhaOperacional falha = classificar(
      falhaDoTurno, erro, {.estadoEfeito = ciclo_da_missao::estadoDoEfeito(execucao), .temCheckpoint = true});
  const bool rede = falha.tipo == TipoFalhaOperacional::rede, ssh = falha.tipo == TipoFalhaOperacional::ssh;
  auto pausarCom = [&](std::string motivo) {
    m.estado = EstadoMissaoLonga::pausada;
    m.proximoPasso = std::move(motivo);
  };
  if (rede && politica.perdaDeRede == ComportamentoPerdaMissao::pausar) {
    pausarCom("A rede caiu; a política configurada exige retomada manual.");
  } else if (ssh && politica.perdaDeSsh == ComportamentoPerdaMissao::pausar) {
    pausarCom("O SSH caiu; a política configurada exige retomada manual.");
  } else if (falha.acao != A::repetirComEspera && falha.acao != A::aguardarRede && falha.acao != A::aguardarSsh &&
             falha.acao != A::retomarCheckpoint) {
    pausarCom(falha.rotulo);
  } else if (const std::string assinatura = ciclo_da_missao::assinaturaDoProgresso(execucao); assinatura.empty()) {
    pausarCom("O ciclo não confirmou progresso material.");
  } else {
    // A failure may be retried once on the same checkpoint; the second
    // repetition waits for the person instead of looping.
    if (assinatura == m.assinaturaProgresso) {
      ++m.repeticoesSemProgresso;
    } else {
      m.assinaturaProgresso = assinatura;
      m.repeticoesSemProgresso = 0;
    }
    if (m.repeticoesSemProgresso >= 2) {
      pausarCom("Dois ciclos terminaram no mesmo checkpoint; revise antes de repetir.");
    } else {
      const auto outras = std::count_if(missoes_.begin(), missoes_.end(), [&](const auto& par) {
        return par.first != m.conversaId && par.second.emAndamento();
      });
      if (outras >= vagas(politica)) {
        pausarCom("O limite de missões simultâneas foi alcançado.");
        co_return co_await _pararAqui(m);
      }
      m.estado = ssh    ? EstadoMissaoLonga::aguardandoSsh
                 : rede ? EstadoMissaoLonga::aguardandoRede
                        : EstadoMissaoLonga::ativa;
      m.ultimoCheckpoint = referenciaDoCheckpoint(execucao);
      m.proximoPasso = execucao.pontoSeguro;
      DecisaoDaMissao d = co_await _registrarFalha(m, erro, agora, falha);
      d.continuar = true;
      d.atraso = falha.atraso > 0ms ? falha.atraso : std::chrono::milliseconds(1s);
      co_return d;
    }
  }
  co_return co_await _registrarFalha(m, erro, agora, falha);
}

base::Tarefa<DecisaoDaMissao> MissoesLongas::_registrarFalha(MissaoLonga& m, const std::string& erro,
                                                            std::int64_t agora, const FalhaOperacional& falha) {
  if (!erro.empty()) guardarFalha(m, {agora, falha.rotulo, falha.codigo, falha.tipo, falha.acao});
  co_return co_await _pararAqui(m);
}

base::Tarefa<void> MissoesLongas::registrarFalhaDeFinalizacao(std::int64_t agora, std::string conversaId,
                                                              std::optional<std::int64_t> custoCentavos,
                                                              Message mensagem, std::string texto) {
  auto it = missoes_.find(conversaId);
  if (it == missoes_.end()) co_return;
  MissaoLonga& m = it->second;
  const FalhaOperacional falha = classificarFalhaOperacional(texto);
  const std::string motivo = _cortar(base::aparar(texto), 500);
  const bool nova = mensagem.id() != m.ultimaMensagemId;
  m.ultimaMensagemId = mensagem.id();
  m.estado = EstadoMissaoLonga::pausada;
  m.proximoPasso = motivo;
  m.atualizadaEm = agora;
  if (nova) somarCusto(m, custoCentavos);
  if (mensagem.execucao && !base::aparar(referenciaDoCheckpoint(*mensagem.execucao)).empty())
    m.ultimoCheckpoint = referenciaDoCheckpoint(*mensagem.execucao);
  // The same wrap-up failing again is one failure, not a list of them.
  if (!motivo.empty() && (m.falhas.empty() || m.falhas.back().motivo != motivo))
    guardarFalha(m, {agora, motivo, falha.codigo, falha.tipo, falha.acao});
  co_await _pararAqui(m);
}

} // namespace zerezi
