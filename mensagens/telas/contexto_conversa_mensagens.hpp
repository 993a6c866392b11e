#pragma once
// What the parts of one conversation view (header, actions bar, bubbles,
// composer, sheets) share of it: the controller, the custody checks, the
// loaded conversation, the busy mark and the view's own behaviours. The view
// owns it and hands each part a shared_ptr; every part checks sessaoAtual()
// after each wait, so nothing of another account or conversation shows.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens_regras.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ControleConversaMensagens;
struct EstadoOperacionalConversa;

struct ContextoConversaMensagens {
  std::shared_ptr<bool> viva = std::make_shared<bool>(true); // false once the view is gone
  ControleConversaMensagens* controle = nullptr;
  // The controller the view made: work still running keeps it alive.
  std::shared_ptr<ControleConversaMensagens> controleProprio;
  std::string caixaId;    // fixed at the view's start
  std::string conversaId; // fixed at the view's start
  bool embutida = false;
  GtkWidget* tela = nullptr; // the view's widget: the parent of dialogs, the place of notices

  // What the view read last.
  std::optional<ConversaMsg> conversa;
  std::vector<MensagemMsg> mensagens; // oldest first
  std::optional<MensagemMsg> fixada;
  std::optional<MensagemMsg> respondendo; // the message the composer answers
  bool ocupada = false;                   // a service action runs
  bool modoNota = false;                  // the composer writes internal notes
  bool carregada = false;                 // the first read was applied
  std::int64_t revisao = -1;              // of the last applied read
  std::int64_t leituraIniciadaEm = 0;     // when that read began (monotonic µs)

  // The view's behaviours, set by the view.
  std::function<void()> refazer;
  // Runs a service action under the busy mark; failures become a notice.
  std::function<void(std::function<base::Tarefa<void>()>)> executarAcaoSite;
  std::function<void(const MensagemMsg&)> responder;
  std::function<void()> recarregar;
  // The same read, awaited.
  std::function<base::Tarefa<void>()> recarregarEEsperar;
  // Set by the composer: the keyboard focus into its field.
  std::function<void()> focarCompositor;
  // The conversation actions the header and the actions bar offer.
  std::function<void()> editarEtiquetas;
  std::function<void()> devolver; // hands the conversation back to the AI
  std::function<void()> assumir;  // takes it over from the AI
  std::function<void(const MensagemMsg&)> fixar; // pins, or unpins the pinned one

  // The controller may act, still serves the view's conversation and the
  // inbox's kind is the one the id names.
  bool sessaoAtual() const;
  // The same, whether or not the view is still shown: the closing draft
  // save ends after it.
  bool sessaoDoControle() const;
  // The inbox's account while the controller is current.
  std::optional<ContaMensageiro> conta() const;
  // The messenger of the inbox id's kind.
  Mensageiros::Ptr mensageiro() const;
  // A website chat served through the bridge.
  bool siteChatwoot() const;
  // "dono", "administrar" or "responder" while current.
  bool podeResponder() const;
  // The controller's operational state while current, else the empty one.
  EstadoOperacionalConversa operacional() const;
  // The live-activity line of the header ("IA escrevendo…", "Ana digitando…").
  conversa_mensagens::AtividadeAoVivo atividadeAoVivo() const;
  // A short notice at the top of the view's window.
  void avisar(const std::string& texto) const;
};

} // namespace zerezi
