#include "data/registros/execucao_da_tarefa.hpp"

#include "base/texto.hpp"
#include "data/registros/leitura_json_private.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {

std::optional<ExecucaoDaTarefa> ExecucaoDaTarefa::fromJson(const std::optional<std::string>& texto) {
  if (!texto || base::aparar(*texto).empty()) return std::nullopt;
  auto j = leitura::decodificar(*texto);
  if (!j || !j->is_object()) return std::nullopt;
  try {
    ExecucaoDaTarefa e;
    e.etapa = leitura::texto(*j, "etapa").value_or("");
    if (const auto* trocas = leitura::valorDe(*j, "trocas_de_motor")) {
      if (!trocas->is_array()) return std::nullopt;
      for (const auto& t : *trocas) {
        if (t.is_object()) e.trocasDeMotor.push_back(TrocaDeMotor::fromJson(t));
      }
    }
    j->erase("etapa");
    j->erase("trocas_de_motor");
    e.resto_ = std::move(*j);
    return e;
  } catch (const ErroDeRegistro&) {
    return std::nullopt;
  }
}

nlohmann::ordered_json ExecucaoDaTarefa::toJson() const {
  nlohmann::ordered_json j = resto_.json();
  if (!etapa.empty()) j["etapa"] = etapa;
  nlohmann::ordered_json trocas = nlohmann::ordered_json::array();
  for (const auto& t : trocasDeMotor) trocas.push_back(t.toJson());
  j["trocas_de_motor"] = std::move(trocas);
  return j;
}

} // namespace zerezi
