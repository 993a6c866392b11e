#pragma once
// The menus and dialogs the sidebar's actions await: a menu of entries, a
// question with its buttons, a text to type, and the notices they end with.
#include <optional>
#include <string>
#include <vector>

#include "app/pastas/opcoes_do_menu.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::acoes {

// Where a menu opens: at a root-coordinates point, or under `origem`.
struct LugarDoMenu {
  bool noPonteiro = false;
  double x = 0;
  double y = 0;
};

// The application's menu of `opcoes`, each entry named `prefixo` + its
// value; answers the chosen value, or none when dismissed.
base::Tarefa<std::optional<std::string>> escolherNoMenu(GtkWidget* origem, std::vector<pastas::OpcaoDoMenu> opcoes,
                                                        LugarDoMenu lugar, std::string prefixo);

enum class ComCancelar { sim, nao };

struct BotaoDoDialogo {
  std::string rotulo; // translated
  std::string resposta;
  bool preenchido = false; // the confirming button
  bool perigo = false;     // drawn in the error colour
};

// A modal dialog named `nome` with a text and "Cancelar" before `botoes`;
// answers the pressed button's `resposta`, none for "Cancelar" or a close.
// Buttons are named "dialogo-botao-" + their answer ("cancelar").
base::Tarefa<std::optional<std::string>> perguntar(GtkWidget* origem, std::string nome, std::string titulo,
                                                   std::string texto, std::vector<BotaoDoDialogo> botoes,
                                                   ComCancelar cancelar = ComCancelar::sim);

struct PedidoDeTexto {
  std::string nome;       // the dialog's name
  std::string titulo;
  std::string valor;      // the field's text at first
  std::string dica;       // placeholder
  std::string rotulo;     // above the field; none when empty
  std::string nota;       // under the field; none when empty
  std::string confirmar;  // the confirming button
  int limite = 0;         // characters; 0: none
  // Above one line: a multi-line field that grows from the first figure to
  // the second, where Enter breaks the line.
  int linhasMinimas = 1;
  int linhasMaximas = 1;
  // The confirming button waits for a text that is not only blanks.
  bool exigeTexto = false;
};

// The field (named "dialogo-campo") has the focus; on one line, Enter
// answers with its text like the confirming button.
base::Tarefa<std::optional<std::string>> pedirTexto(GtkWidget* origem, PedidoDeTexto pedido);

// A plain top notice, by default replacing those on screen.
void avisar(GtkWidget* origem, const std::string& texto, bool esconderAntes = true);

// The sidebar around `w` (its root, named "barra_lateral"), else `w`'s window.
GtkWidget* lateralDe(GtkWidget* w);

} // namespace zerezi::acoes
