#pragma once
// The compact top bar of the project's editor: back, the file's name and
// type, "Testar arquivo" for a page, and the save control, laid out by the
// width it gets.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::previa_page {

struct CamposDaBarraEditorPrevia {
  std::string nome;
  std::string rotulo; // rotuloDoArquivo(nome), unless the caller knows better
  bool alterado = false;
  bool salvando = false;
  bool podeSalvar = false;
  bool visivel = false; // a previewable page: shows "Testar arquivo"
  // For an editor that keeps its own back, name, test and save controls:
  // the bar then holds only the document icon and the type badge.
  bool soOQueFalta = false;
  std::function<void()> aoVoltar;
  std::function<void()> aoSalvar;
  // The control pressed, for the open-with menu to hang from.
  std::function<void(GtkWidget* botao)> aoTestar;
};

// "editor-barra-compacta", 44 high.
GtkWidget* BarraEditorPrevia(CamposDaBarraEditorPrevia campos);

// Changes a bar made by BarraEditorPrevia to `campos` in place: its widgets
// stay, so the pointers its callers hold stay good. `soOQueFalta` is kept
// as the bar was made.
void atualizarBarraEditorPrevia(GtkWidget* barra, CamposDaBarraEditorPrevia campos);

// What follows the name's last dot, in capitals; "Texto" (translated)
// without a dot.
std::string rotuloDoArquivo(const std::string& nome);

// The bar's "Testar arquivo" button ("acao-previa-projeto"), for an editor
// that keeps a bar of its own.
GtkWidget* botaoTestarArquivo(std::function<void(GtkWidget* botao)> aoTestar);

// "Testar arquivo" of an editor: the open-with menu under `botao` for the
// local file, serving `conteudoAtual` (unsaved text) from the project's root.
base::Tarefa<void> testarArquivoDoEditor(GtkWidget* botao, std::string caminho,
                                         std::optional<std::string> conteudoAtual, std::string raizProjeto);

} // namespace zerezi::previa_page
