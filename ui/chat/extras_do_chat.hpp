#pragma once
// Small views the chat page places around its message list: the chats the
// AI invites to, the notice of a chat that cannot be used now, the credit
// line of the usage sheet and the report button.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/extras_do_chat.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct SugestaoDeChat;

// Floating cards, stacked at the top right, one per suggestion of the open
// conversation ("convites-de-chat"); redrawn when the suggestions change.
class ConvitesDeChat {
public:
  using Origem = std::function<std::optional<std::string>()>;
  using AoAbrir = std::function<void(const SugestaoDeChat&)>;
  // Owned by its widget.
  static ConvitesDeChat* criar(Origem origem, AoAbrir aoAbrir);
  ~ConvitesDeChat();
  ConvitesDeChat(const ConvitesDeChat&) = delete;
  ConvitesDeChat& operator=(const ConvitesDeChat&) = delete;
  GtkWidget* widget() const { return raiz_; }
  void atualizar();

private:
  ConvitesDeChat(Origem origem, AoAbrir aoAbrir);
  Origem origem_;
  AoAbrir aoAbrir_;
  GtkWidget* raiz_ = nullptr;
  std::string mostrado_;
  base::Ouvivel::Id ouvinte_ = 0;
};

// Above the compose box: why the chat cannot be used and the action that
// resolves it; an empty "chat-disponivel" box when it can.
class ChatIndisponivel {
public:
  static ChatIndisponivel* criar(AppState& estado, std::function<void()> abrirAjustes);
  GtkWidget* widget() const { return raiz_; }
  void atualizar();
  // The key of what is shown now.
  const std::string& chave() const { return chave_; }
  // Runs the shown reason's action.
  base::Tarefa<void> _resolver(std::string acao);

private:
  ChatIndisponivel(AppState& estado, std::function<void()> abrirAjustes);
  AppState& estado_;
  std::function<void()> abrirAjustes_;
  GtkWidget* raiz_ = nullptr;  // a revealer: the space grows and shrinks
  GtkWidget* pilha_ = nullptr; // cross-fades from one key to the next
  std::string chave_;
  unsigned limpeza_ = 0;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

// The credit balance row ("linha-credito").
GtkWidget* LinhaCredito(std::int64_t saldoCentavos, extras_do_chat::CondicaoDoCredito condicao,
                        std::function<void()> aoTocar);

// The round button that opens the problem-report assistant ("relatar-problema").
GtkWidget* BotaoDeRelato();

} // namespace zerezi
