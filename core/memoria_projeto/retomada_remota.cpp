#include "core/memoria_projeto/retomada_remota.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"
#include "data/registros/tarefa/comprovante_da_tarefa.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi::retomada_duravel {
namespace {

using Json = nlohmann::ordered_json;

bool listaVazia(const Json& j, const char* chave) {
  auto it = j.find(chave);
  return it == j.end() || it->is_null() || (it->is_array() && it->empty());
}

// The journal's calls with side effects that ended well.
std::int64_t efeitosConfirmados(const ExecucaoDaTarefa& e) {
  std::int64_t n = 0;
  for (const auto& v : e.diario) {
    const Json& d = v.json();
    if (!d.is_object()) continue;
    const auto ok = d.find("ok");
    const auto efeito = d.find("tem_efeito");
    const auto estado = d.find("estado");
    if (ok == d.end() || !ok->is_boolean() || !ok->get<bool>()) continue;
    if (efeito == d.end() || !efeito->is_boolean() || !efeito->get<bool>()) continue;
    if (estado != d.end() && estado->is_string() && (*estado == "concluida" || *estado == "falhou")) ++n;
  }
  return n;
}

} // namespace

bool comprovanteValido(const Json& execucao) {
  auto it = execucao.find("comprovante");
  if (it == execucao.end() || !it->is_object()) return false;
  const Json& c = *it;
  if (c.value("estado", Json()) != "concluida") return false;
  auto persistida = c.find("persistencia_confirmada");
  if (persistida == c.end() || !persistida->is_boolean() || !persistida->get<bool>()) return false;
  auto acoes = c.find("acoes_confirmadas");
  if (acoes == c.end() || !acoes->is_number() || acoes->get<double>() <= 0) return false;
  if (!listaVazia(c, "falhas") || !listaVazia(c, "pendencias")) return false;
  if (c.value("tipo", Json()) == "alteracao_codigo" && listaVazia(c, "arquivos_persistidos")) return false;
  return true;
}

void reconciliarConclusaoRemota(Message& nova, const Message& local) {
  if (!local.execucao || local.execucao->etapa != "interrompida") return;
  if (nova.role != "assistant" || nova.status != "completed" || nova.text().empty()) return;

  // Only a proof of this very hand-off closes the run cut off here: the
  // other device names this message as its origin and the hand-off's id.
  const bool mesmoHandoff = nova.execucao && nova.execucao->origemRetomadaId == local.id() &&
                            nova.execucao->comprovante && !nova.execucao->comprovante->idHandoff.empty() &&
                            nova.execucao->comprovante->valido();
  // The server copy replaces the local one: accepted, it keeps its own record
  // with the proof, which the interrupted copy had no way to carry.
  if (mesmoHandoff) return;

  ExecucaoDaTarefa registro = *local.execucao;
  registro.etapa = "interrompida";
  registro.retomadaDisponivel = true;
  if (std::find(registro.pendencias.begin(), registro.pendencias.end(), kPendenciaSemComprovante) ==
      registro.pendencias.end())
    registro.pendencias.emplace_back(kPendenciaSemComprovante);
  ComprovanteDaTarefa recusa;
  recusa.estado = "bloqueada";
  recusa.tipo = registro.exigeVerificacao ? "alteracao_codigo" : "acao";
  recusa.persistenciaConfirmada = false;
  recusa.acoesConfirmadas = efeitosConfirmados(registro);
  recusa.geradoEm = nova.updatedAt;
  recusa.falhas = {kPendenciaSemComprovante};
  recusa.pendencias = {kPendenciaSemComprovante};
  registro.comprovante = std::move(recusa);
  registro.atualizadaEm = nova.updatedAt;
  nova.status = "blocked";
  nova.error = "handoff_sem_comprovante";
  nova.execucao = std::move(registro);
}

} // namespace zerezi::retomada_duravel
