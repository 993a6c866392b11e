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
  std::string pergunta;
  // Suggested answers; the person may still type another.
  std::vector<std::string> opcoes;
  std::string conversaId;
  bool permitirOutra = true;
};

class PerguntasAPessoa {
public:
  static constexpr std::chrono::milliseconds kPrazo{606000};

  static PerguntasAPessoa& instance();

  // The options of a model's question: 2 to 6 distinct, non-empty texts of at
  // most 200 characters, trimmed; throws std::invalid_argument otherwise.
  static std::vector<std::string> opcoesValidas(const nlohmann::ordered_json& valor);

  using Tratador = std::function<base::Tarefa<std::optional<std::string>>(PerguntaParaPessoa)>;
  Tratador tratador;
  // How long a question waits for the handler; tests shorten it.
  std::chrono::milliseconds prazo = kPrazo;

  // The answer; none without a handler, when the handler gives none or fails,
  // or when the time runs out (the handler's work is then dropped).
  base::Tarefa<std::optional<std::string>> perguntar(PerguntaParaPessoa pergunta);
};

} // namespace zerezi
