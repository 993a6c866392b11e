#pragma once
// A conversation's compaction summary made portable: a fixed instruction
// asking for five lists of short facts in JSON, a bounded transcript, and
// the answer turned into marked Markdown in the interface language. The
// same text is what a coding project keeps as its continuity summary.
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

class Message;

struct ResumoContinuidade {
  static std::string instrucao(const std::string& idioma);
  static std::string transcricao(const std::vector<Message>& mensagens, const std::string& resumoAnterior);
  // None when the answer is not usable.
  static std::optional<std::string> formatar(const std::string& texto, const std::string& idioma);
  // Public text only, secrets redacted, at most `maximo` UTF-16 units.
  static std::string seguro(const std::string& texto, long maximo);
};

} // namespace zerezi
