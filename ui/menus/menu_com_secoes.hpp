#pragma once
// The application's standard popup menu: titled sections of entries, opened
// at a point or under a control; and the titled card that groups the
// settings of a section.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

template <typename T>
struct ItemDoMenu {
  std::string rotulo;
  std::string icone; // an icon name
  T valor;
  bool perigo = false;
  // None: a plain entry; false: a choice not selected; true: the selected one.
  std::optional<bool> marcado;
  std::optional<std::string> chave; // the entry's widget name
  std::optional<std::string> dica;  // secondary text at the right
};

template <typename T>
struct SecaoDoMenu {
  std::optional<std::string> titulo;
  std::vector<ItemDoMenu<T>> itens;
};

namespace detalhe_do_menu {

struct Entrada {
  std::string rotulo;
  std::string icone;
  bool perigo = false;
  std::optional<bool> marcado;
  std::optional<std::string> chave;
  std::optional<std::string> dica;
};

struct Secao {
  std::optional<std::string> titulo;
  std::vector<Entrada> entradas;
};

// Answers the chosen entry's index, counted over every section's entries
// in order, or nothing when dismissed.
base::Tarefa<std::optional<std::size_t>> abrir(GtkWidget* contexto, largura::Ponto posicao, std::vector<Secao> secoes);
base::Tarefa<std::optional<std::size_t>> abrirNoControle(GtkWidget* controle, std::vector<Secao> secoes);

template <typename T>
std::vector<Secao> separar(std::vector<SecaoDoMenu<T>>& secoes, std::vector<T>& valores) {
  std::vector<Secao> r;
  for (auto& s : secoes) {
    Secao b{s.titulo, {}};
    for (auto& i : s.itens) {
      b.entradas.push_back({i.rotulo, i.icone, i.perigo, i.marcado, i.chave, i.dica});
      valores.push_back(std::move(i.valor));
    }
    r.push_back(std::move(b));
  }
  return r;
}

} // namespace detalhe_do_menu

// Opens at `posicao` (in the coordinates of `contexto`'s toplevel window);
// completes with the chosen entry's value, or nothing when dismissed.
// Sections without entries are left out with their titles.
template <typename T>
base::Tarefa<std::optional<T>> menuComSecoes(GtkWidget* contexto, largura::Ponto posicao,
                                             std::vector<SecaoDoMenu<T>> secoes) {
  std::vector<T> valores;
  auto brutas = detalhe_do_menu::separar(secoes, valores);
  auto i = co_await detalhe_do_menu::abrir(contexto, posicao, std::move(brutas));
  if (!i || *i >= valores.size()) co_return std::nullopt;
  co_return std::move(valores[*i]);
}

// The same menu hanging from the bottom-left corner of `controle`; nothing,
// and no menu, when every section is empty or the control is not laid out.
template <typename T>
base::Tarefa<std::optional<T>> menuNoControle(GtkWidget* controle, std::vector<SecaoDoMenu<T>> secoes) {
  std::vector<T> valores;
  auto brutas = detalhe_do_menu::separar(secoes, valores);
  auto i = co_await detalhe_do_menu::abrirNoControle(controle, std::move(brutas));
  if (!i || *i >= valores.size()) co_return std::nullopt;
  co_return std::move(valores[*i]);
}

// A titled card of settings. `controle` (a segmented choice, say) ends the
// heading on a wide window and takes a line of its own under the title on a
// narrow one.
struct CamposDoCartaoDeSecao {
  std::string icone;
  std::string titulo;
  std::optional<std::string> subtitulo;
  GtkWidget* controle = nullptr;
  std::vector<GtkWidget*> filhos;
  bool perigo = false;
};

class CartaoDeSecao {
public:
  static GtkWidget* criar(CamposDoCartaoDeSecao campos);
};

} // namespace zerezi
