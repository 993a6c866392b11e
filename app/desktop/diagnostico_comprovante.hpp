#pragma once
// The proof state of a task, which rides along with an automatic report when
// the person shares coding metrics.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class ExecucaoDaTarefa;

struct DiagnosticoDeComprovante {
  bool execucaoPresente = false;
  bool comprovantePresente = false;
  std::string etapaExecucao = "ausente";
  std::string estadoComprovante = "ausente";
  bool persistenciaConfirmada = false;
  std::int64_t acoesMateriais = 0;
  std::int64_t acoesConfirmadas = 0;
  std::int64_t pendenciasExecucao = 0;
  std::int64_t pendenciasComprovante = 0;
  std::int64_t falhasComprovante = 0;

  static DiagnosticoDeComprovante daExecucao(const ExecucaoDaTarefa* execucao, std::int64_t acoesMateriais);
  nlohmann::ordered_json paraJson() const;
};

} // namespace zerezi
