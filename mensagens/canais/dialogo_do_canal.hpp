#pragma once
// The dialogs the channel flows share: a named modal dialog over the window
// of the screen that asked, and a list of choices answered by a tap.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::canais {

// A modal dialog named `nome`, its title also as its first line (named
// "dialogo-titulo"), at most `largura` pixels wide when given.
GtkWidget* novoDialogoDoCanal(GtkWidget* origem, const std::string& nome, const std::string& titulo,
                              int largura = 420);

// The same without the title line, for a content that draws its own.
GtkWidget* novoDialogoSemTitulo(GtkWidget* origem, const std::string& nome, const std::string& titulo,
                                int largura = 420);

// A label that wraps within the dialog's width.
GtkWidget* textoDoDialogo(const std::string& texto, const char* nome = "dialogo-texto");

struct OpcaoDoCanal {
  std::string nome; // the row's widget name
  std::string icone;
  std::string titulo;    // translated
  std::string subtitulo; // translated; none when empty
  std::string valor;
};

// The choices as rows, then "Cancelar"; answers the chosen row's `valor`,
// none when cancelled or closed.
base::Tarefa<std::optional<std::string>> escolherNoDialogo(GtkWidget* origem, std::string nome, std::string titulo,
                                                           std::vector<OpcaoDoCanal> opcoes, int largura = 420);

// A named pair of a button and its answer, added to a dialog's action area.
GtkWidget* botaoDoDialogo(GtkWidget* dialogo, const std::string& rotulo, int resposta, const std::string& nome,
                          bool principal = false);

} // namespace zerezi::canais
