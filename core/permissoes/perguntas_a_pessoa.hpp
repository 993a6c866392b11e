#pragma once
// Questions the agent puts to the person, answered through the handler the
// entry point installs (the question dialog).
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

struct PerguntaParaPessoa {
  // How long the dialog stays up before it closes with no answer.
  static constexpr std::chrono::seconds kTempoLimite{600};

  std::string pergunta;
  // The validated options (opcoesValidas), in the AI's order.
  std::vector<std::string> opcoes;
  std::string conversaId;
  bool permitirOutra = true;
  // Always kTempoLimite for the model's questions; tests shorten it.
  std::chrono::milliseconds tempoLimite = kTempoLimite;
};

class PerguntasAPessoa {
public:
  // The dialog's limit plus a hundredth of it: the dialog normally ends first.
  static constexpr std::chrono::milliseconds kPrazo{606000};

  static PerguntasAPessoa& instance();

  // The options of a model's question: each trimmed with inner white space
  // runs made one blank, empty ones skipped, later case-insensitive repeats
  // dropped; 2 to 6 must remain, none over 200 UTF-16 units. Throws
  // ErroDeFormato with the model's text otherwise.
  static std::vector<std::string> opcoesValidas(const nlohmann::ordered_json& valor);

  // Shows the question and answers later with the person's text, or none.
  using Tratador = std::function<base::Tarefa<std::optional<std::string>>(PerguntaParaPessoa)>;
  Tratador mostrarPergunta;
  // The longest wait for the handler; a question waits at most its own
  // limit plus a hundredth when that is shorter.
  std::chrono::milliseconds prazo = kPrazo;

  // The trimmed answer; none without a handler, for a blank answer or when
  // the wait runs out (the handler's work is then dropped). Any other
  // failure of the handler passes on.
  base::Tarefa<std::optional<std::string>> perguntar(PerguntaParaPessoa pergunta);
};

} // namespace zerezi
