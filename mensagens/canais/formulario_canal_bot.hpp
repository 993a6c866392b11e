#pragma once
// The connect form of one bot channel (a LINE Official Account, a Telegram
// bot). Its credentials go only to the send function; once the connection
// succeeded the secret fields are emptied and the fields leave the screen.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class CanalBot { line, telegram };
inline constexpr CanalBot kCanaisBot[] = {CanalBot::line, CanalBot::telegram};

// The channel's name in service paths, answers and control keys.
const char* chaveDoCanalBot(CanalBot canal);
// The brand's name, shown as it is.
const char* rotuloDoCanalBot(CanalBot canal);

struct DadosDoCanalBot {
  std::string apelido;
  std::string channelId; // LINE only
  std::string channelSecret; // LINE only
  std::string token;
};

// The Portuguese source text of what keeps the data from going, none when
// it may be sent.
std::optional<std::string> problemaDoCanalBot(CanalBot canal, const DadosDoCanalBot& dados);
// The connect request: every value trimmed, the LINE keys only for LINE.
nlohmann::json pedidoDoCanalBot(CanalBot canal, const DadosDoCanalBot& dados);

// Gives the service's connect answer; fails when the connection cannot be made.
using EnvioDoCanalBot = std::function<base::Tarefa<nlohmann::json>(nlohmann::json pedido)>;

// The form as a dialog's content, its actions included: `fechar` is called
// with whether it connected.
GtkWidget* FormularioCanalBot(CanalBot canal, EnvioDoCanalBot enviar, std::function<void(bool conectado)> fechar);
// While a send of the form is in flight its dialog must not close.
bool formularioCanalBotEnviando(GtkWidget* formulario);

} // namespace zerezi
