#pragma once
// The side panel that sums a conversation up: its automatic summary, the
// web sources its answers cited and the images sent in it. Opening it on a
// conversation without a summary asks the state to make one.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ContentPart;
class Message;
class WebSource;

namespace resumo_painel {
// The cited sources, each link once, those without a link left out.
std::vector<WebSource> fontesDe(const std::vector<const Message*>& mensagens);
// The image parts that have a local path, in order.
std::vector<ContentPart> imagensDe(const std::vector<const Message*>& mensagens);
// The host a source row shows: the link's host, or the whole link when it
// does not parse as an address.
std::string hostDaFonte(const std::string& link);
} // namespace resumo_painel

// `mensagens` gives the messages to sum up (none: the open conversation's)
// and `conversaId` the conversation (empty: the open one); the widget
// ("resumo-painel") follows the state while it lives.
GtkWidget* ResumoPainel(AppState& estado, std::function<std::vector<const Message*>()> mensagens,
                        std::string conversaId);

} // namespace zerezi
