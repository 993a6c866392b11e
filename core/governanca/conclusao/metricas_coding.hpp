#pragma once
// How coding tasks ended on this computer, one event per finished coding
// turn: a date, an outcome and counts, never a text of the conversation,
// a file name or a command. Kept in the settings store, never sent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class Store;

struct EventoMetricaCoding {
  std::string dia; // "2026-12-19", local time
  std::string status; // "completed", "blocked", "failed" or "cancelled"
  std::int64_t ferramentas = 0;
  std::int64_t testes = 0;
  std::int64_t falhas = 0;
  std::int64_t fallbacks = 0;
  std::int64_t duracaoMs = 0;
  std::int64_t rodadas = 0;
  std::int64_t tokens = 0;
  std::optional<std::int64_t> custoCentavos; // absent when the provider gave none

  nlohmann::ordered_json toJson() const;
  // Nothing for an element that is not an event; throws std::invalid_argument
  // for a count that is not a number, which spoils the whole stored list.
  static std::optional<EventoMetricaCoding> fromJson(const nlohmann::ordered_json& j);
  bool operator==(const EventoMetricaCoding&) const = default;
};

struct ResumoMetricasCoding {
  std::int64_t tarefas = 0;
  std::int64_t concluidas = 0;
  std::int64_t bloqueadas = 0;
  std::int64_t falhas = 0; // tasks that failed, not the sum of their failures
  std::int64_t testes = 0;
  std::int64_t fallbacks = 0;
  std::int64_t duracaoMediaMs = 0;
  double rodadasMedias = 0;
  std::int64_t tokens = 0;
  std::int64_t custoCentavos = 0;
  bool custoInformadoPeloProvedor = false;

  nlohmann::ordered_json toJson() const;
};

// What one finished coding turn leaves; out-of-range counts are clamped.
struct DadosDaMetricaCoding {
  std::string status;
  std::int64_t duracaoMs = 0;
  std::int64_t falhas = 0;
  std::int64_t fallbacks = 0;
  std::int64_t ferramentas = 0;
  std::int64_t rodadas = 0;
  std::int64_t testes = 0;
  std::int64_t tokens = 0;
  std::optional<std::int64_t> custoCentavos;
};

class MetricasCoding {
public:
  static constexpr std::size_t kMaximoDeEventos = 400;
  static constexpr std::size_t kEventosNoReplay = 100;

  explicit MetricasCoding(Store& store) : store_(store) {}

  // Nothing while recording is off; the oldest events beyond 400 are dropped.
  // Stored text that cannot be read is replaced by the new event.
  base::Tarefa<void> registrar(DadosDaMetricaCoding dados);
  // Oldest first; empty when the stored text cannot be read.
  std::vector<EventoMetricaCoding> eventos() const;
  ResumoMetricasCoding resumo() const;
  // The newest 100, newest first, each in its stored form.
  std::vector<nlohmann::ordered_json> replaySanitizado() const;
  base::Tarefa<void> limpar();

  // Today's local date as "YYYY-MM-DD".
  static std::string hoje();

private:
  Store& store_;
};

} // namespace zerezi
