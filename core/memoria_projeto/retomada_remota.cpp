#include "core/memoria_projeto/retomada_remota.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"

namespace zerezi::retomada_duravel {
namespace {

using Json = nlohmann::ordered_json;

bool listaVazia(const Json& j, const char* chave) {
  auto it = j.find(chave);
  return it == j.end() || it->is_null() || (it->is_array() && it->empty());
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

  Json registro = local.execucao->toJson();
  const bool mesmoHandoff = [&] {
    if (!nova.execucao) return false;
    const Json remoto = nova.execucao->toJson();
    auto origem = remoto.find("origem_retomada_id");
    return origem != remoto.end() && origem->is_string() && origem->get<std::string>() == local.id() &&
           comprovanteValido(remoto);
  }();
  if (mesmoHandoff) {
    registro["etapa"] = "transferida";
    registro["retomada_disponivel"] = false;
    registro["ponto_seguro"] = "A conclusão foi reconciliada com o servidor.";
    registro["pendencias"] = Json::array();
    if (auto lido = ExecucaoDaTarefa::fromJson(registro.dump())) nova.execucao = std::move(*lido);
    return;
  }
  registro["etapa"] = "interrompida";
  registro["retomada_disponivel"] = true;
  Json pendencias = registro.contains("pendencias") && registro["pendencias"].is_array() ? registro["pendencias"]
                                                                                        : Json::array();
  if (std::find(pendencias.begin(), pendencias.end(), Json(kPendenciaSemComprovante)) == pendencias.end())
    pendencias.push_back(kPendenciaSemComprovante);
  registro["pendencias"] = std::move(pendencias);
  registro["comprovante"] = Json{{"estado", "bloqueada"},
                                 {"persistencia_confirmada", false},
                                 {"acoes_confirmadas", 0},
                                 {"falhas", Json::array({kPendenciaSemComprovante})},
                                 {"pendencias", Json::array({kPendenciaSemComprovante})}};
  nova.status = "blocked";
  nova.error = "handoff_sem_comprovante";
  if (auto lido = ExecucaoDaTarefa::fromJson(registro.dump())) nova.execucao = std::move(*lido);
}

} // namespace zerezi::retomada_duravel
