#pragma once
// The rules of the chat page's message list that need no screen: which
// assistant messages read as one answer, where a day or a turn changes, and
// the signature that tells whether a finished message must be drawn again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _GTimeZone GTimeZone;

namespace zerezi {

class AcaoDaIa;
class Message;

namespace chat_page {

// Two neighbouring assistant messages of one answer: neither failed, blocked
// nor cancelled, the same model when both name one, the same local day.
bool continuaRespostaVisual(const Message* anterior, const Message& atual);
// The texts of the visual answer that ends at `indice`, joined by blank lines.
std::string textoDaRespostaVisual(const std::vector<Message>& mensagens, std::size_t indice);
// A day separator goes before `atual`.
bool mudouDeDia(const Message* anterior, const Message& atual);
bool acaoEhEdicaoDeArquivo(const AcaoDaIa& acao);

// The day separator's label for a creation time (ms), relative to `agora`,
// by the calendar dates in `fuso` (the local zone when null): "Hoje",
// "Ontem", or "5 de mar" ("5 de mar de 2024" in another year). Shown as is.
std::string rotuloDoDia(std::int64_t emMs, std::int64_t agoraMs, GTimeZone* fuso = nullptr);

// Appearance settings a message's drawing depends on.
struct AparenciaDaConversa {
  std::string densidade = "comfortable";
  std::string estiloDosLinks = "subtle";
  bool mostrarCartoesDeFontes = true;
  std::string tamanhoDosCartoesDeFontes = "medium";
};

// Whether a message continues the answer drawn above it, and whether it closes it.
struct LugarNaResposta {
  bool continua = false;
  bool fecha = false;
};

// Changes whenever anything a finished message's drawing depends on changes.
std::string assinaturaDaMensagem(const Message& atual, const Message* anterior, LugarNaResposta lugar,
                                 const std::optional<std::string>& textoDaResposta,
                                 const AparenciaDaConversa& aparencia);

} // namespace chat_page
} // namespace zerezi
