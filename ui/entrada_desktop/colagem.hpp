#pragma once
// What a paste brings: the clipboard's files, its image, or its text.
#include <functional>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

typedef struct _GdkEventKey GdkEventKey;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace zerezi {

// The files on the clipboard in its order, else its image as one in-memory
// "clipboard.png", else nothing. A missing clipboard plug-in or a platform
// error counts as nothing.
base::Tarefa<std::vector<ArquivoDeEntrada>> lerArquivosDaAreaDeTransferencia();

// Ctrl+V pressed, without Alt or Shift.
bool ehAtalhoDeColar(const GdkEventKey* evento);

// Replaces the selection of `buffer` (or inserts at the caret) with the
// clipboard's text, leaving the caret after it; nothing when `aindaValido`
// says no once the text is read. The buffer must outlive the wait.
base::Tarefa<void> colarTextoDaAreaDeTransferencia(GtkTextBuffer* buffer, std::function<bool()> aindaValido);

} // namespace zerezi
