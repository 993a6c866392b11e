#pragma once
// The per-conversation menu: share (when offered), the person's notices
// with their unread count, and opening the conversation in another window
// when its opener is given.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CamposDoMenuDaConversa {
  std::function<void()> aoCompartilhar; // none: no share entry
  std::function<void()> aoAvisos;       // "Meus avisos"
  std::function<void()> aoAbrirEmNovaJanela; // entry "janela"; none: no entry
};

class MenuDaConversa {
public:
  // The widget (a menu button keyed "menu-conversa-" and the conversation
  // id, or "nova") owns the object.
  static MenuDaConversa* criar(CamposDoMenuDaConversa campos);
  static MenuDaConversa* de(GtkWidget* widget);
  ~MenuDaConversa() = default;
  MenuDaConversa(const MenuDaConversa&) = delete;
  MenuDaConversa& operator=(const MenuDaConversa&) = delete;

  GtkWidget* widget() const { return raiz_; }
  GtkWidget* popover() const { return popover_; }
  // The conversation shown (none: a new chat), whether sharing is offered
  // now, and the unread count beside "Meus avisos".
  void mostrar(const std::optional<std::string>& conversaId, bool compartilhar, std::int64_t naoLidas);

private:
  explicit MenuDaConversa(CamposDoMenuDaConversa campos);

  CamposDoMenuDaConversa campos_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* popover_ = nullptr;
  GtkWidget* compartilhar_ = nullptr;
  GtkWidget* avisos_ = nullptr;
  GtkWidget* ponto_ = nullptr; // the unread badge
};

} // namespace zerezi
