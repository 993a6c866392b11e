#pragma once
// The top of the account's small pages: a back button and the title as a
// page of its own, a plain heading inside the settings' content pane.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::conta_extra {

// `titulo` already translated. The back button pops the navigator the
// header stands in.
GtkWidget* cabecalho(const std::string& titulo, bool embutida);

// A wrapped, left-aligned label named `nome`; muted when `apagado`.
GtkWidget* rotulo(const char* nome, const std::string& texto, bool apagado = false);

// A list card's texts: `titulo` in bold over `resumo`, muted, in at most
// two lines cut with an ellipsis. The labels are named `prefixo` + "-titulo"
// and `prefixo` + "-resumo".
GtkWidget* tituloEResumo(const std::string& prefixo, const std::string& titulo, const std::string& resumo);

// A scrolled, wrapping text view between `linhasMinimas` and `linhasMaximas`
// lines high, holding `texto`; `vista` receives the view.
GtkWidget* campoDeVariasLinhas(const char* nome, const std::string& texto, int linhasMinimas, int linhasMaximas,
                               GtkWidget** vista);

// A page: `cabecalho` above `corpo`, which scrolls.
GtkWidget* pagina(const char* nome, GtkWidget* cabecalho, GtkWidget* corpo);

} // namespace zerezi::conta_extra
