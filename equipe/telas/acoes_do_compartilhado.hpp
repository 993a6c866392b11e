#pragma once
// What a person can do with one message of an AI chat shared with a team
// room (reply, copy, edit, regenerate, pin, forward, react, report, block,
// delete for everyone), and the two small views such a message carries: the
// quote of the message it answers and its row of reactions.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "ui/menus/menu_com_secoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ChatCompartilhado;
class Message;

// The shared-chat service the state uses (a test's own, else the process's).
ChatCompartilhado& chatCompartilhadoDe(AppState& estado);

// The five texts of these actions, in the interface's language.
std::string textoAcaoCompartilhada(const std::string& texto);

// The menu's sections for `mensagem` as the signed-in person `eu` sees it
// in a room announcing `recursos`; empty sections left out.
std::vector<SecaoDoMenu<std::string>> secoesDoCompartilhado(const Message& mensagem, const std::string& eu,
                                                            const std::set<std::string>& recursos,
                                                            bool podeApagar);

// Opens the menu at `posicao` (window coordinates) and carries out the
// choice; "edit", "regenerate" and "responder_compartilhado" go to
// `aoEscolher`. Every step after a wait runs only while the same person is
// signed in and `contexto` is still shown.
base::Tarefa<void> abrirAcoesDoCompartilhado(AppState& estado, GtkWidget* contexto, Message mensagem,
                                             std::function<void(const std::string&)> aoEscolher,
                                             largura::Ponto posicao);

// Runs `acao`; a failure shows one notice while `contexto` lives and goes no
// further.
base::Tarefa<void> executarAcaoCompartilhada(GtkWidget* contexto, std::function<base::Tarefa<void>()> acao);

// The first of `mensagens` whose room id is `sid`; none for an empty id.
std::optional<Message> mensagemCitadaDoCompartilhado(const std::string& sid, const std::vector<Message>& mensagens);

// The room's features for forwarding: the inbox's conversations other than
// the current room, archived ones and AI rooms, in the inbox's order.
std::vector<nlohmann::json> destinosDoEncaminhar(const nlohmann::json& caixa, const std::string& salaAtual);

// The quote of the message `sid` of local conversation `conversa`
// ("citacao-compartilhada-<sid>"), from the open chat's messages.
GtkWidget* CitacaoDoCompartilhado(AppState& estado, const std::string& sid, const std::string& conversa);
// The message's reactions as chips ("compartilhado-reacao-<emoji>"), the
// person's own selected; tapping one reacts with it. Null without any.
GtkWidget* ReacoesDoCompartilhado(AppState& estado, const Message& mensagem);

} // namespace zerezi
