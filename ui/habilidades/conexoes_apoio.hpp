#pragma once
// Pieces the connections tab and its forms share: their dialogs, labelled
// fields and the colours of a status line.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::conexoes {

// The style classes below ("conexao-erro", "conexao-ok", ...), once.
void instalarCss();

// A modal dialog named `nome`, transient for `origem`'s window, `largura`
// wide, its title as the first line; `corpo` receives the box of a body that
// scrolls when the window is short.
GtkWidget* novoDialogo(GtkWidget* origem, const std::string& nome, const std::string& titulo, int largura,
                       GtkWidget** corpo);

// A text field named `nome` under its caption (also its accessible name),
// packed into `caixa`.
enum class TipoDeCampo { texto, senha, numero, email };
GtkWidget* campo(GtkWidget* caixa, const std::string& nome, const std::string& rotulo, TipoDeCampo tipo,
                 const std::string& dica = {}, const std::string& valor = {});

// A wrapped, left-aligned label.
GtkWidget* nota(const std::string& texto, bool apagada = true);

// The decimal integer of a trimmed text (an optional sign, digits only), or
// `reserva`.
int portaOu(const std::string& texto, int reserva);

} // namespace zerezi::conexoes
