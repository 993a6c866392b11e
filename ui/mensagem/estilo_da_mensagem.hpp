#pragma once
// The look of the message views: one CSS provider, installed on the first
// view, and the shared tag tables of the answer's text.
typedef struct _GtkTextTagTable GtkTextTagTable;
typedef struct _GtkTextTag GtkTextTag;
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

void instalarEstiloDaMensagem();

// Tags of the answer text, one table per density, shared by every view.
GtkTextTagTable* etiquetasDaResposta(bool compacto);
// The indent of a paragraph `citacao` quotes and `lista` lists deep.
GtkTextTag* etiquetaDeRecuo(bool compacto, int citacao, int lista);

void adicionarClasse(GtkWidget* w, const char* classe);

} // namespace zerezi
