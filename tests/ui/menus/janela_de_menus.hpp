#pragma once
// A shown window filled by one target that records the presses it gets, and
// the task helpers the menu tests share.
#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "base/tarefa.hpp"
#include "ui/menus/posicao_do_menu.hpp"

namespace teste {

struct Pressao {
  guint botao;
  double x, y;
};

struct JanelaDeMenus {
  GtkWidget* janela = nullptr;
  GtkWidget* alvo = nullptr; // fills the window; records presses
  GtkWidget* caixa = nullptr; // the box inside the target
  std::vector<Pressao> pressoes;

  JanelaDeMenus(int largura = 800, int altura = 600);
  ~JanelaDeMenus();

  // A point of the window, in the coordinates of the screen.
  zerezi::largura::Ponto naTela(double x, double y) const;
  // Presses and releases `botao` at a point of the window, as the pointer would.
  void clicar(double x, double y, guint botao) const;
};

// Runs `t` detached and stores its result in `*r`.
template <typename T>
base::Tarefa<void> guardar(base::Tarefa<T> t, std::optional<T>* r) {
  *r = co_await std::move(t);
}

// The open menu attached to `w`, or none.
GtkWidget* menuDe(GtkWidget* w);
// The direct children of a menu, in order.
std::vector<GtkWidget*> filhosDe(GtkWidget* menu);

} // namespace teste
