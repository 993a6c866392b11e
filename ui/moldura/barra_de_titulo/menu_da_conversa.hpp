#pragma once
// The header's conversation menu: rename, pin, a new side chat, sharing,
// copy, checkpoints, pinned messages, the host's extra entries and the
// person's notices with their unread count.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

struct ExtraDaConversa {
  std::string id;
  std::string rotulo; // translated
  std::string icone;
  std::function<void()> acao;
};

struct CamposDoMenuDaConversa {
  std::function<void()> aoCompartilhar; // none: no share entry
  std::function<void()> aoAvisos;       // "Meus avisos"; none: no notices section
  std::function<void()> aoAbrirEmNovaJanela; // entry "janela"; none: no entry
  // The state the conversation's entries act on; none: only the extras,
  // the window entry and the notices.
  AppState* estado = nullptr;
  std::vector<ExtraDaConversa> extras;
};

class MenuDaConversa {
public:
  // The widget (a button keyed "menu-conversa-" and the conversation id, or
  // "nova") owns the object.
  static MenuDaConversa* criar(CamposDoMenuDaConversa campos);
  static MenuDaConversa* de(GtkWidget* widget);
  ~MenuDaConversa();
  MenuDaConversa(const MenuDaConversa&) = delete;
  MenuDaConversa& operator=(const MenuDaConversa&) = delete;

  GtkWidget* widget() const { return raiz_; }
  GtkWidget* popover() const { return popover_; }
  // The conversation shown (none: a new chat), whether sharing is offered
  // now, and the unread count beside "Meus avisos".
  void mostrar(const std::optional<std::string>& conversaId, bool compartilhar, std::int64_t naoLidas);

private:
  explicit MenuDaConversa(CamposDoMenuDaConversa campos);
  void reconstruir(bool fixada);
  bool fixadaAgora() const;
  bool mesmaConta() const;
  base::Tarefa<void> _abrir();
  base::Tarefa<void> executar(std::string valor);
  base::Tarefa<void> renomear(std::string id);
  base::Tarefa<void> copiar(std::string id);
  base::Tarefa<void> chatLateral(std::string id);

  CamposDoMenuDaConversa campos_;
  std::optional<std::string> conversaId_;
  bool compartilhar_ = false;
  std::int64_t naoLidas_ = 0;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* popover_ = nullptr;
  GtkWidget* secoes_ = nullptr;
  GtkWidget* ponto_ = nullptr; // the unread badge
  std::string ultimaMontagem_;
  // Who was signed in when the menu opened: a choice made after a change
  // of account does nothing.
  std::optional<std::string> contaAberta_;
  std::string donoAberto_;
  std::int64_t geracaoAberta_ = 0;
  // Last: unfinished actions go before the fields they use.
  std::unique_ptr<base::EscopoDeTarefas> escopo_;
};

} // namespace zerezi
