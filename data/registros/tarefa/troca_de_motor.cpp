#include "data/registros/tarefa/troca_de_motor.hpp"

#include "data/registros/leitura_json_private.hpp"

namespace zerezi {

TrocaDeMotor::TrocaDeMotor(std::string provedorAnterior, std::string modeloAnterior, std::string provedorNovo,
                           std::string modeloNovo, std::string motivo, std::int64_t ocorreuEm)
    : provedorAnterior_(std::move(provedorAnterior)), modeloAnterior_(std::move(modeloAnterior)),
      provedorNovo_(std::move(provedorNovo)), modeloNovo_(std::move(modeloNovo)), motivo_(std::move(motivo)),
      ocorreuEm_(ocorreuEm) {}

TrocaDeMotor TrocaDeMotor::fromJson(const nlohmann::ordered_json& o) {
  auto texto = [&](std::string_view chave) { return leitura::formaDeTexto(o, chave).value_or(""); };
  return TrocaDeMotor(texto("provedor_anterior"), texto("modelo_anterior"), texto("provedor_novo"),
                      texto("modelo_novo"), texto("motivo"), leitura::numeroInteiro(o, "ocorreu_em").value_or(0));
}

nlohmann::ordered_json TrocaDeMotor::toJson() const {
  return {{"provedor_anterior", provedorAnterior_}, {"modelo_anterior", modeloAnterior_},
          {"provedor_novo", provedorNovo_},         {"modelo_novo", modeloNovo_},
          {"motivo", motivo_},                      {"ocorreu_em", ocorreuEm_}};
}

} // namespace zerezi
