#pragma once
// The top of a customer conversation: who the customer is, where the
// conversation came from, its state, who answers it now and the AI mode,
// with the menu of the conversation-level features and "Abrir em nova
// janela". It follows the controller and rebuilds on every change.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/valor_json.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ContextoConversaMensagens;
struct ConversaMsg;
struct EstadoOperacionalConversa;

// "Com IA", "Com pessoa", "Aguardando atendimento", "Concluída"; "Aberta"
// for any other state, translated.
std::string rotuloDoEstadoDaConversa(std::string_view estado);

// The parts of the status line in their order, joined with "  ·  ".
// `origem` is the inbox's origin label, none while the inbox is not known;
// `conversa` none before the first load; `atividade` the live activity.
std::vector<std::string> partesDaLinhaDeEstado(const std::string& nomeDoMensageiro,
                                               const std::optional<std::string>& origem, const ConversaMsg* conversa,
                                               const std::string& atividade, const EstadoOperacionalConversa& op);

struct ItemDoMenuDoCabecalho {
  std::string valor; // "atendente", "assumir", "etiquetas", "resumir", "atribuir", "nota"
  std::string chave; // the row's widget name; empty: none
  std::string rotulo;    // translated
  std::string subtitulo; // translated; empty: none
  bool operator==(const ItemDoMenuDoCabecalho&) const = default;
};
// `papel` is the inbox role ("ver" while the inbox is not known).
std::vector<ItemDoMenuDoCabecalho> itensDoMenuDoCabecalho(const std::string& papel, bool compartilhada,
                                                          bool siteChatwoot, const std::string& modoEfetivo);

struct EntradaDoModoIa {
  std::string valor; // "padrao", "desligado", "sugerir", "automatico"
  std::string rotulo;
  std::string descricao;
  bool habilitada = true;
  bool operator==(const EntradaDoModoIa&) const = default;
};
// The chooser's entries in their order; "automatico" only for an
// administering role of a known inbox.
std::vector<EntradaDoModoIa> entradasDoModoIa(const std::optional<std::string>& papel);

struct OpcoesDoCabecalho {
  // The back button's action; without one a page of the main window goes
  // back on the root navigator. Never shown for an embedded view.
  std::function<void()> voltar;
};

// The header ("mensagens-cabecalho"). It follows the controller; the view
// calls refrescarParteDaConversa on it after each read.
GtkWidget* cabecalhoDaConversa(std::shared_ptr<ContextoConversaMensagens> contexto, OpcoesDoCabecalho opcoes = {});

// The AI-mode chooser under `ancora`, applying the choice.
void escolherModoIa(std::shared_ptr<ContextoConversaMensagens> contexto, GtkWidget* ancora);
// Asks for the summary and shows it in a dialog.
void resumirConversa(std::shared_ptr<ContextoConversaMensagens> contexto);

// Brings a header, an actions bar or a chips row up to date with the
// context (after the view read the conversation again); nothing for any
// other widget.
void refrescarParteDaConversa(GtkWidget* parte);

} // namespace zerezi
