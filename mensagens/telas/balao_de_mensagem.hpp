#pragma once
// One message of a customer conversation: the author's side and name, the
// quoted message, media, labels, text or the hidden-content block, the time
// row with the status tick, and the message's context menu. Internal notes
// are a card of their own. Every action is a callback of the view; an entry
// shows only when its callback is given.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mensagens/estado/registros_mensagens.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;
class Mensageiro;

// Local time as "HH:MM", 24-hour clock.
std::string horaCurtaDe(std::int64_t ts);
// The translated label of a story reply, story mention or shared post; empty
// for every other type.
std::string rotuloDoTipoMeta(const std::string& tipo);

enum class CorDoTique { secundaria, azul, vermelha };
struct TiqueDoStatus {
  std::string_view icone; // an icon name (a literal)
  int tamanho;
  CorDoTique cor;
  bool duplo = false; // delivered or read
  bool operator==(const TiqueDoStatus&) const = default;
};
// "read", "delivered", "sending"/"uncertain", "failed", anything else: sent.
TiqueDoStatus tiqueDoStatus(const std::string& status);

// Who a message shows as.
struct AutorDoBalao {
  std::string nome;
  std::string idDaCor;
  bool saida = false;       // right side: the AI or a person of the team
  bool daIa = false;
  bool mostrarNome = false;
};
// `contaPropria` is the signed-in service account that owns the conversation.
AutorDoBalao autorDoBalao(const MensagemMsg& m, const std::string& nomeDaConversa, const std::string& contaPropria);

// The callbacks the view hands a bubble; an absent one shows no entry.
struct AcoesDoBalao {
  std::function<void()> responder;
  std::function<void()> fixar; // pins, or unpins when pinned
  std::function<void()> encaminhar;
  std::function<void()> reagir;
  std::function<void(largura::Ponto)> reagirNoPonto; // the picker at that point
  std::function<void()> verificarEnvio;
};

// Which actions the view gives a message, from the inbox's rules.
struct PermissoesDoBalao {
  bool responder = false, fixar = false, encaminhar = false, reagir = false, verificarEnvio = false;
  bool operator==(const PermissoesDoBalao&) const = default;
};
// `podeResponder`: the account's role is "dono", "administrar" or
// "responder"; `janelaS`: seconds left of the conversation's 24-hour reply
// window; `siteChatwoot`: a website chat served through the bridge.
PermissoesDoBalao permissoesDoBalao(const MensagemMsg& m, bool podeResponder, const Mensageiro* mensageiro,
                                    const ContaMensageiro* conta, std::int64_t janelaS, bool siteChatwoot);

struct EntradaDoMenuDoBalao {
  std::string valor; // "fixar", "encaminhar", "reagir", "responder", "copiar"
  std::string texto; // translated
  bool operator==(const EntradaDoMenuDoBalao&) const = default;
};
// The menu's entries in their order; empty: no menu opens.
std::vector<EntradaDoMenuDoBalao> entradasDoMenuDoBalao(const MensagemMsg& m, bool fixada, const AcoesDoBalao& acoes);

struct DadosDoBalao {
  MensagemMsg mensagem;
  std::optional<MensagemMsg> citada; // the one `respondeA` names, when loaded
  std::string nomeDaConversa;
  bool iniciaBloco = true;
  bool fixada = false;
};

// "nota-<id>" for an internal note, else the bubble row of the thread.
GtkWidget* BalaoDeMensagem(std::shared_ptr<ContextoConversaMensagens> contexto, DadosDoBalao dados,
                           AcoesDoBalao acoes = {});

} // namespace zerezi
