#include "app/desktop/diagnostico_comprovante.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi {

namespace {

std::int64_t limitarContagemDoDiagnostico(std::int64_t n) { return std::clamp<std::int64_t>(n, 0, DiagnosticoDeSelecao::kTeto); }

template <std::size_t N>
std::string estadoDoDiagnostico(const std::string& valor, const std::array<const char*, N>& conhecidos) {
  for (const char* c : conhecidos)
    if (valor == c) return valor;
  return "desconhecido";
}

struct ContadoresDaSelecao {
  std::int64_t delegados = 0, iniciadas = 0, concluidas = 0, comFalha = 0, emAndamento = 0;
  std::int64_t filhosInicio = 0, filhosFim = 0;
};
ContadoresDaSelecao& contadoresDaSelecao() {
  static ContadoresDaSelecao c;
  return c;
}

} // namespace

DiagnosticoDeComprovante DiagnosticoDeComprovante::daExecucao(const ExecucaoDaTarefa* e, std::int64_t materiais) {
  static constexpr std::array<const char*, 8> etapas{"analisando", "planejando", "executando", "verificando",
                                                     "revisando",  "concluida",  "bloqueada",  "falhou"};
  static constexpr std::array<const char*, 5> estados{"concluida", "transferida", "bloqueada", "falhou",
                                                      "cancelada"};
  DiagnosticoDeComprovante d;
  d.acoesMateriais = limitarContagemDoDiagnostico(materiais);
  if (!e) return d;
  d.execucaoPresente = true;
  d.etapaExecucao = estadoDoDiagnostico(e->etapa, etapas);
  d.pendenciasExecucao = limitarContagemDoDiagnostico(static_cast<std::int64_t>(e->pendencias.size()));
  if (const auto& c = e->comprovante) {
    d.comprovantePresente = true;
    d.estadoComprovante = estadoDoDiagnostico(c->estado, estados);
    d.persistenciaConfirmada = c->persistenciaConfirmada;
    d.acoesConfirmadas = limitarContagemDoDiagnostico(c->acoesConfirmadas);
    d.pendenciasComprovante = limitarContagemDoDiagnostico(static_cast<std::int64_t>(c->pendencias.size()));
    d.falhasComprovante = limitarContagemDoDiagnostico(static_cast<std::int64_t>(c->falhas.size()));
  }
  return d;
}

nlohmann::ordered_json DiagnosticoDeComprovante::paraJson() const {
  nlohmann::ordered_json j;
  j["execucao_presente"] = execucaoPresente;
  j["comprovante_presente"] = comprovantePresente;
  j["etapa_execucao"] = etapaExecucao;
  j["estado_comprovante"] = estadoComprovante;
  j["persistencia_confirmada"] = persistenciaConfirmada;
  j["acoes_materiais"] = acoesMateriais;
  j["acoes_confirmadas"] = acoesConfirmadas;
  j["pendencias_execucao"] = pendenciasExecucao;
  j["pendencias_comprovante"] = pendenciasComprovante;
  j["falhas_comprovante"] = falhasComprovante;
  return j;
}

std::int64_t DiagnosticoDeSelecao::abriuDelegado() {
  auto& c = contadoresDaSelecao();
  return c.delegados = limitarContagemDoDiagnostico(c.delegados + 1);
}

std::int64_t DiagnosticoDeSelecao::fechouDelegado() {
  auto& c = contadoresDaSelecao();
  return c.delegados = limitarContagemDoDiagnostico(c.delegados - 1);
}

void DiagnosticoDeSelecao::iniciouLimpeza(std::int64_t filhos) {
  auto& c = contadoresDaSelecao();
  c.iniciadas = limitarContagemDoDiagnostico(c.iniciadas + 1);
  c.emAndamento = limitarContagemDoDiagnostico(c.emAndamento + 1);
  c.filhosInicio = limitarContagemDoDiagnostico(filhos);
}

void DiagnosticoDeSelecao::terminouLimpeza(std::int64_t filhos, bool ok) {
  auto& c = contadoresDaSelecao();
  (ok ? c.concluidas : c.comFalha) = limitarContagemDoDiagnostico((ok ? c.concluidas : c.comFalha) + 1);
  c.emAndamento = limitarContagemDoDiagnostico(c.emAndamento - 1);
  c.filhosFim = limitarContagemDoDiagnostico(filhos);
}

std::map<std::string, std::int64_t> DiagnosticoDeSelecao::fotografar() {
  const auto& c = contadoresDaSelecao();
  return {{"delegados_ativos", c.delegados},       {"limpezas_iniciadas", c.iniciadas},
          {"limpezas_concluidas", c.concluidas},   {"limpezas_com_falha", c.comFalha},
          {"limpezas_em_andamento", c.emAndamento}, {"filhos_ultimo_inicio", c.filhosInicio},
          {"filhos_ultimo_fim", c.filhosFim}};
}

std::optional<std::map<std::string, std::int64_t>> DiagnosticoDeSelecao::paraFalha(std::string_view erro,
                                                                                  std::string_view pilha) {
  if (pilha.empty()) return std::nullopt;
  const bool daSelecao = pilha.find("selecao_segura") != std::string_view::npos ||
                         pilha.find("gtk_label_select_region") != std::string_view::npos ||
                         pilha.find("gtk_text_buffer_select_range") != std::string_view::npos;
  if (!daSelecao) return std::nullopt;
  // What selection code can cause: a widget laid out before its size was
  // asked, or a GLib assertion on a null pointer.
  const bool tipica = erro.find("without calling gtk_widget_get_preferred") != std::string_view::npos ||
                      erro.find("gtk_widget_size_allocate") != std::string_view::npos ||
                      (erro.find("assertion") != std::string_view::npos &&
                       erro.find("!= NULL") != std::string_view::npos) ||
                      erro.find("failed: null") != std::string_view::npos;
  if (!tipica) return std::nullopt;
  return fotografar();
}

void DiagnosticoDeSelecao::zerar() { contadoresDaSelecao() = {}; }

} // namespace zerezi
