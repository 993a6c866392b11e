#include "core/memoria_projeto/retomada_duravel.hpp"

#include <nlohmann/json.hpp>

#include "data/registros/message.hpp"

namespace zerezi::retomada_duravel {
namespace {

std::string estadoDe(const nlohmann::ordered_json& entrada) {
  auto it = entrada.find("estado");
  if (it == entrada.end() || it->is_null()) return "incerta";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string rotuloDe(const nlohmann::ordered_json& entrada) {
  for (const char* chave : {"rotulo", "ferramenta"}) {
    auto it = entrada.find(chave);
    if (it == entrada.end() || it->is_null()) continue;
    return it->is_string() ? it->get<std::string>() : it->dump();
  }
  return "";
}

} // namespace

std::string descreverPontoSeguro(const nlohmann::ordered_json& execucao) {
  const nlohmann::ordered_json* diario = nullptr;
  if (execucao.is_object()) {
    auto it = execucao.find("diario");
    if (it != execucao.end() && it->is_array()) diario = &*it;
  }
  if (diario) {
    for (auto it = diario->rbegin(); it != diario->rend(); ++it) {
      if (it->is_object() && estadoDe(*it) == "incerta")
        return "A última ação (" + rotuloDe(*it) +
               ") não confirmou o resultado. A retomada vai primeiro conferir o estado atual e não repetirá essa "
               "mesma chamada.";
    }
    for (auto it = diario->rbegin(); it != diario->rend(); ++it) {
      if (!it->is_object()) continue;
      const std::string e = estadoDe(*it);
      auto ok = it->find("ok");
      if ((e == "concluida" || e == "falhou") && ok != it->end() && ok->is_boolean() && ok->get<bool>())
        return "Último ponto confirmado: " + rotuloDe(*it) + ". A retomada continua depois dele.";
    }
  }
  return "Nenhuma ferramenta confirmou resultado. A retomada reavalia a tarefa desde o estado atual do projeto.";
}

bool prepararInterrupcao(Message& mensagem, std::int64_t agora) {
  if (mensagem.role != "assistant" || mensagem.status != "streaming") return false;
  mensagem.status = "blocked";
  mensagem.error = kErroDeInterrupcao;
  mensagem.updatedAt = agora;
  if (!mensagem.execucao) return true;

  nlohmann::ordered_json j = mensagem.execucao->toJson();
  if (auto it = j.find("diario"); it != j.end() && it->is_array()) {
    for (auto& entrada : *it) {
      if (!entrada.is_object() || estadoDe(entrada) != "iniciada") continue;
      entrada["estado"] = "incerta";
      entrada["concluiu_em"] = agora;
    }
  }
  const std::string ponto = descreverPontoSeguro(j);
  j["etapa"] = "interrompida";
  j["retomada_disponivel"] = true;
  j["ponto_seguro"] = ponto;
  j["pendencias"] = nlohmann::ordered_json::array({ponto});
  j["atualizada_em"] = agora;
  if (auto lida = ExecucaoDaTarefa::fromJson(j.dump())) mensagem.execucao = std::move(*lida);
  return true;
}

} // namespace zerezi::retomada_duravel
