#pragma once
// A prose block of an answer (a fence marked as plain text) shown as a card
// that can be copied and, with a save action, edited, undone and redone.
#include <string>

#include "ui/mensagem/corpo/estado_do_bloco_editavel.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `aoSalvar` empty: the card only offers copying.
GtkWidget* BlocoDeTextoEditavel(const std::string& texto, SalvarTextoEditavel aoSalvar);
// A new text of the message, taken while neither editing nor saving.
void atualizarBlocoDeTextoEditavel(GtkWidget* bloco, const std::string& texto);

} // namespace zerezi
