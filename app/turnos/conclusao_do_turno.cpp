#include "app/turnos/conclusao_do_turno.hpp"

#include <algorithm>
#include <set>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/governanca/conclusao/metricas_coding.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/projetos/projetos.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi::turnos {

namespace {

constexpr const char* kInterrompida = "A tarefa foi interrompida antes da conclusão.";

std::string juntar(const std::vector<std::string>& v, const char* entre) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : entre) + s;
  return r;
}

// The provider's own failure keeps its status and kind; any other is known
// by the stored text.
LlmException falhaDoMotor(const std::exception_ptr& falha, const std::string& erro) {
  if (falha) {
    try {
      std::rethrow_exception(falha);
    } catch (const LlmException& e) {
      return e;
    } catch (...) {
    }
  }
  return LlmException(erro);
}

} // namespace

void marcarEdicaoDireta(ExecucaoDaTarefa& e, const std::optional<Projeto>& projeto, bool isolamentoGit) {
  if (!projeto || projeto->onde != OndeMora::local || isolamentoGit) return;
  e.destinoDaTarefa = projeto->nome;
  e.estadoDaPromocao = "direta";
  e.edicaoDireta = true;
}

void registrarAreaIsolada(ExecucaoDaTarefa& e, const AreaIsoladaDeTarefa& area, std::int64_t agora) {
  e.tipoAreaIsolada = area.tipo();
  e.rotuloAreaIsolada = area.rotulo();
  e.destinoDaTarefa = area.destino();
  e.estadoDaPromocao = "trabalhando";
  e.edicaoDireta = false;
  e.atualizadaEm = agora;
}

std::vector<RespostaFerramenta> respostasDasAcoes(const std::vector<AcaoDaIa>& acoes) {
  std::vector<RespostaFerramenta> r;
  for (const auto& a : acoes) {
    RespostaFerramenta x;
    x.id = a.id();
    x.nome = a.ferramenta();
    x.ok = a.ok();
    x.detalhe = a.detalhe();
    x.texto = a.saida();
    r.push_back(std::move(x));
  }
  return r;
}

std::vector<std::string> pendenciasDaConclusao(const std::optional<ExecucaoDaTarefa>& execucao,
                                               std::vector<RespostaFerramenta> respostas) {
  const bool acao = execucao && execucao->exigeAcao;
  const bool alteracao = execucao && execucao->exigeAlteracao;
  return ConclusaoDeterministica::auditarRespostas(respostas, acao, alteracao).bloqueios;
}

void aguardarContinuacao(Message& m, std::int64_t agora) {
  if (!m.execucao || !m.acoes.empty()) return;
  m.execucao->etapa = "aguardando_continuacao";
  m.execucao->pendencias.clear();
  m.execucao->retomadaDisponivel = true;
  m.execucao->atualizadaEm = agora;
}

std::optional<AuditoriaDaTarefa> fecharExecucao(Message& m, std::int64_t agora, bool ferramentasDeCodigo,
                                                const DesfechoDaArea& area, std::exception_ptr falha) {
  if (!m.execucao) return std::nullopt;
  ExecucaoDaTarefa& e = *m.execucao;
  const bool areaOk = area.ok;
  if (m.status == "completed" && e.etapa == "aguardando_continuacao" && m.acoes.empty() && e.diario.empty()) {
    e.pendencias.clear();
    e.comprovante.reset();
    e.retomadaDisponivel = true;
    e.pontoSeguro.clear();
    e.atualizadaEm = agora;
  } else if (m.status == "completed") {
    DestinoDoTurno destino;
    destino.ferramentasDisponiveis = ferramentasDeCodigo;
    destino.persistido = areaOk;
    destino.arquivosConfirmados = area.promovidos;
    destino.exigirArquivosConfirmados = area.houveArea && !e.origemRetomadaId;
    destino.motivoNaoPersistido = area.motivo;
    const AuditoriaDaTarefa a = ConclusaoDeterministica::finalizar(e, m.acoes, agora, destino);
    if (a.bloqueios.empty()) {
      const bool transferida = e.etapa == "transferida";
      e.retomadaDisponivel = transferida;
      e.pontoSeguro = transferida ? retomada_duravel::descreverPontoSeguro(e.toJson()) : std::string();
    } else {
      m.status = "blocked";
      m.error = "verificacao_pendente: " + juntar(a.bloqueios, " | ");
      e.retomadaDisponivel = true;
      e.pontoSeguro = retomada_duravel::descreverPontoSeguro(e.toJson());
    }
  } else {
    const std::string erro = base::aparar(m.error.value_or(""));
    const bool retomavel = m.status == "failed" && diagnosticarFalhaDoMotor(falhaDoMotor(falha, erro)).recuperavel;
    const std::string etapa = m.status == "cancelled" ? "cancelada" : m.status == "failed" ? "falhou" : "bloqueada";
    std::vector<std::string> pendencias;
    if (!erro.empty()) {
      pendencias.push_back(erro);
    } else if (m.status == "cancelled") {
      pendencias.push_back(kInterrompida);
    }
    e.etapa = etapa;
    e.retomadaDisponivel = retomavel || area.houveArea;
    e.pontoSeguro = retomavel || area.houveArea ? retomada_duravel::descreverPontoSeguro(e.toJson()) : std::string();
    e.pendencias = pendencias;
    e.atualizadaEm = agora;
    ConclusaoDeterministica::registrarEncerramento(e, agora, etapa,
                                                   m.status == "failed" ? pendencias : std::vector<std::string>{},
                                                   pendencias, areaOk);
  }
  // A resume that came back to the same blocker stops offering itself.
  retomada_duravel::frearRetomadaRepetida(e, agora, t(retomada_duravel::kTextoDoFreio));
  return ConclusaoDeterministica::auditarAcoes(m.acoes, false);
}

base::Tarefa<void> registrarMetricasDoTurno(MetricasCoding& metricas, const Message& m,
                                            const AuditoriaDaTarefa& auditoria, int rodadas,
                                            std::optional<std::int64_t> custoCentavos) {
  DadosDaMetricaCoding d;
  d.status = m.status;
  d.duracaoMs = m.duracaoMs.value_or(0);
  d.falhas = std::count_if(m.acoes.begin(), m.acoes.end(), [](const AcaoDaIa& a) { return !a.ok(); });
  d.fallbacks = m.execucao ? static_cast<std::int64_t>(m.execucao->trocasDeMotor.size()) : 0;
  d.ferramentas = static_cast<std::int64_t>(m.acoes.size());
  d.rodadas = rodadas;
  d.testes = static_cast<std::int64_t>(
      std::set<std::string>(auditoria.verificacoes.begin(), auditoria.verificacoes.end()).size());
  d.tokens = m.tokensIn.value_or(0) + m.tokensOut.value_or(0);
  d.custoCentavos = custoCentavos;
  try {
    auto gravar = metricas.registrar(std::move(d));
    co_await std::move(gravar);
  } catch (...) {
    g_debug("[metricas-coding] não foi possível gravar: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

bool ofereceFerramentasDeCodigo(const std::vector<FerramentaSpec>& ferramentas) {
  return std::any_of(ferramentas.begin(), ferramentas.end(), [](const FerramentaSpec& f) {
    return f.nome == "ler_arquivo" || ConclusaoDeterministica::_alteracao(f.nome);
  });
}

} // namespace zerezi::turnos
