#pragma once
// The context-window panel at the top of the usage sheet.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct PainelDaJanela;

// Named "janela-de-contexto": the heading ("contexto-cabecalho"), the
// segmented bar ("contexto-barra"), one row per component
// ("contexto-mensagens", "-sistema", "-resumo", "-livre", each with a
// "valor" and a "percentual"), the note ("contexto-nota") and the lists
// ("recurso-ferramentas", "-arquivos", "-compactacao").
GtkWidget* PainelJanelaContexto(const PainelDaJanela& painel);

} // namespace zerezi
