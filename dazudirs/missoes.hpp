#pragma once
// Missions: an objective of a companion pursued round by round by a routine
// that runs on this computer every 120 minutes. Each round starts from the
// logbook and leaves an entry in it; the answer's marker closes the objective.
#include <optional>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct Automacao;
struct Objetivo;
struct RotinaDaDazudir;
struct Tarefa;
class DiarioDeBordo;

// "mission_closed", "diary_account_changed".
class ErroDaMissao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class MissoesDaDazudir {
public:
  static constexpr int kMinutos = 120;
  static constexpr const char* kConcluida = "[MISSAO_CONCLUIDA]";

  static std::string rotinaId(const std::string& objetivoId);
  static bool ehMissao(const Automacao& automacao);
  // The companion's objective the automation works on; none when either is gone.
  static std::optional<Objetivo> objetivo(const Automacao& automacao);
  static bool podeExecutar(const Automacao& automacao);

  // The routine that pursues the objective from this computer.
  static RotinaDaDazudir rotinaDaMissao(const Objetivo& objetivo);
  static base::Tarefa<void> criar(std::string dazudirId, Objetivo objetivo);

  // The run's instruction: a mission's carries its logbook's checkpoint.
  static base::Tarefa<std::string> instrucao(Automacao automacao);
  // After a mission's run: the logbook entry, the objective closed when the
  // answer says so, and the notice.
  static base::Tarefa<void> concluir(Automacao automacao, Tarefa tarefa);

  // What the answer names as the next step, else the default text.
  static std::string proximoPasso(const std::string& resposta, bool concluida);

  static DiarioDeBordo& diario();
};

} // namespace zerezi
