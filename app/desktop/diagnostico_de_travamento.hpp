#pragma once
// What the application was doing when the window stalled: the watchdog's
// capture plus terminals, memory and the state snapshot, one line of text,
// and the rules that turn it into a report and protect the computer.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerezi {

struct LacunaDoLaco;

struct Travamento {
  std::chrono::milliseconds atraso{0};
  int terminais = 0;
  int maiorRolagem = 0;
  std::int64_t esperandoTela = 0;
  std::int64_t omitidosTela = 0;
  std::string programa;
  std::int64_t memoriaMb = 0;
  std::string etapa;
  std::int64_t piorMontagemMs = 0;
  std::int64_t piorDesenhoMs = 0;
  bool acessibilidade = false;
  // The state snapshot, in its order, each value as the line writes it.
  std::vector<std::pair<std::string, std::string>> retrato;
  std::optional<std::int64_t> etapaAposMs;
  int quadros = 0;
  std::string vida;

  // "fora_do_quadro" when the frames' build explains less than half the delay.
  std::string onde() const;
  // An inactive window that kept drawing quickly was only in the background.
  bool indicaTravamento() const;
  std::string resumo() const;
};

class DiagnosticoDeTravamento {
public:
  static constexpr int kRelatosPorExecucao = 2;

  // The watchdog's capture with the live probes (terminals, memory, the
  // accessibility flag and the state snapshot); probes that fail give
  // neutral values.
  static Travamento diagnostico(const LacunaDoLaco& lacuna);
  // The short name of the program a command line runs: one of the known
  // commands, "outro", or empty for an empty command.
  static std::string nomeDoPrograma(std::string_view comando);

  // Hands the watchdog's captures to relatar; start-up calls it once.
  static void ligar();
  // Counts the stall, protects the computer when tasks run and sends at
  // most two "ui_travada" reports per run.
  static void relatar(const Travamento& t);

  static int travamentos() { return travamentos_; }
  static std::chrono::milliseconds maiorAtraso() { return maiorAtraso_; }
  static int relatosMandados() { return relatados_; }
  // Tests start a run anew.
  static void esquecerExecucao() {
    travamentos_ = relatados_ = 0;
    maiorAtraso_ = {};
  }

private:
  static inline int travamentos_ = 0;
  static inline int relatados_ = 0;
  static inline std::chrono::milliseconds maiorAtraso_{0};
};

} // namespace zerezi
