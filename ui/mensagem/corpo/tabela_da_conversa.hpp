#pragma once
// A Markdown table of an answer: columns sized by their contents, cells
// drawn as rich text with working links, and "Visualizar" showing the
// table as tab-separated text.
#include <functional>
#include <string>
#include <vector>

#include "core/markdown/documento_markdown.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct ArquivoVisualizavel {
  std::string nome;
  std::string mime;
  std::string conteudo;
};
ArquivoVisualizavel arquivoDaTabela(const std::vector<markdown::LinhaDaTabela>& linhas);

// Pango markup of a cell's inlines; links as <a>.
std::string marcacaoDosInlines(const std::vector<markdown::Inline>& inlines, bool negrito);

GtkWidget* TabelaDaConversa(const std::vector<markdown::LinhaDaTabela>& linhas, const std::string& conversaId);
// Redraws only the cells that changed (a streaming table grows at its end).
void atualizarTabelaDaConversa(GtkWidget* tabela, const std::vector<markdown::LinhaDaTabela>& linhas);

} // namespace zerezi
