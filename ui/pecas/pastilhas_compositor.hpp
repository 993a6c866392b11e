#pragma once
// The small pills of the compose box's footer: what kind of conversation
// this is and which extras are on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

enum class TipoDaConversa { chat, code, zu, grupo, equipe };

// "chat", "code", "zu", "grupo", "equipe".
const char* nomeDoTipo(TipoDaConversa tipo);

struct EstiloDoTipo {
  std::optional<std::uint32_t> cor; // 0xAARRGGBB; none: the muted text colour
  const char* icone;
  std::string rotulo; // "Chat", "Code" and "ZU" stay as they are
};
EstiloDoTipo estiloDoTipo(TipoDaConversa tipo);
std::string dicaDoTipo(TipoDaConversa tipo);

// The compose box's type: ZU by the conversation's flag (else the state's),
// then code, else chat.
TipoDaConversa tipoDoCompositor(const AppState& estado, const Conversation* conversa);

struct CamposDaPastilha {
  const char* icone = "";
  std::optional<std::uint32_t> cor; // none: the muted text colour
  std::string dica;
  std::optional<std::string> rotulo;
  bool ligada = true; // off: faded colours, same tooltip and tap
  bool cadeado = false;
  std::function<void()> aoTocar;
};

// A GtkButton with `aoTocar`, else a plain box; class "pastilha-do-compositor",
// and "desligada" while off.
GtkWidget* PastilhaDoCompositor(CamposDaPastilha campos);
// Named "pastilha-tipo-<type>"; the compact one shows the icon alone.
GtkWidget* PastilhaDoTipo(TipoDaConversa tipo, bool compacta);

} // namespace zerezi
