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

// The first line of every portable summary, in a conversation and in a
// project's journal.
inline constexpr const char* kMarcadorDeContinuidade = "<!-- zerezi:continuidade:v1 -->";

struct ResumoContinuidade {
  static constexpr long kMaiorResumo = 12000;
  static constexpr long kMaiorTranscricao = 32000;

  static std::string instrucao(const std::string& idioma);
  static std::string transcricao(const std::vector<Message>& mensagens, const std::string& resumoAnterior);
  // None when the answer is not usable.
  static std::optional<std::string> formatar(const std::string& texto, const std::string& idioma);
  // Public text only, secrets redacted, at most `maximo` UTF-16 units.
  static std::string seguro(const std::string& texto, long maximo);
  // The five section headings in the language of `idioma` (Portuguese for
  // anything but "en" and "ja").
  static std::vector<std::string> titulos(const std::string& idioma);
};

} // namespace zerezi
