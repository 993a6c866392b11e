#pragma once
// The block that puts what the person mentioned in a prompt before the
// model, as cited content and never as instructions.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mencoes/mencao_prompt.hpp"

namespace zerezi {

class ContextoMencionado {
public:
  // The stored mention payloads of a message, in order (none for a part
  // without text). At most 8 are looked at, 6,240 characters each and
  // 24,000 for the block; an entry that is not a JSON object with a text
  // `contexto` is skipped. The empty text when nothing is usable.
  static std::string lerContexto(const std::vector<std::optional<std::string>>& textos);

  // The payloads sent with a message: one JSON text {tipo, rotulo, contexto}
  // per mention that fits 24,000 characters, each read by `ler` (a failure
  // fails them all), redacted and cut around what the question is about.
  using LerMencao = std::function<base::Tarefa<std::string>(MencaoPrompt)>;
  static base::Tarefa<std::vector<std::string>> preparar(std::vector<MencaoPrompt> mencoes, std::string pergunta,
                                                         LerMencao ler);
  // Numbered lines from 12 above the line that matters, within `limite` characters.
  static std::string recortar(const std::string& texto, const std::string& pergunta, const std::string& simbolo,
                              std::size_t limite);
};

} // namespace zerezi
