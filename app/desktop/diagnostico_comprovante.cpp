#include "app/desktop/diagnostico_comprovante.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi {

namespace {

std::int64_t limitarContagemDoDiagnostico(std::int64_t n) { return std::clamp<std::int64_t>(n, 0, 1000000); }

template <std::size_t N>
std::string estadoDoDiagnostico(const std::string& valor, const std::array<const char*, N>& conhecidos) {
  for (const char* c : conhecidos)
    if (valor == c) return valor;
  return "desconhecido";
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


} // namespace zerezi
