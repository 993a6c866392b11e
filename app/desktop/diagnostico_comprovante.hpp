#pragma once
// Two small diagnostics that ride along with automatic reports when the
// person shares coding metrics: the proof state of a task, and the counters
// of the message view's safe text selection.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

class DiagnosticoDeSelecao {
public:
  static constexpr std::int64_t kTeto = 1000000;

  static std::int64_t abriuDelegado();
  static std::int64_t fechouDelegado();
  static void iniciouLimpeza(std::int64_t filhos);
  static void terminouLimpeza(std::int64_t filhos, bool ok);
  static std::map<std::string, std::int64_t> fotografar();
  // The counters when the failure went through the selection code and is a
  // kind it can cause; none otherwise.
  static std::optional<std::map<std::string, std::int64_t>> paraFalha(std::string_view erro,
                                                                     std::string_view pilha);
  static void zerar();
};

} // namespace zerezi
