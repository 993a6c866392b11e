#pragma once
// The widgets of the library page that stay while it lives (the repaint
// fills the slots again from the state), and the layout rules.
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::biblioteca_ui {

class EstadoDaBiblioteca;

// The header is wide from 560 + 140 × the text scale on.
bool cabecalhoLargo(int largura, double escalaDoTexto);
// Grid columns and tile side for an available width.
struct GradeDaBiblioteca {
  int colunas = 3;
  int lado = 0;
  int espaco = 4;
};
GradeDaBiblioteca gradeParaLargura(int largura);

struct VistaDaBiblioteca {
  GtkWidget* barraDeTitulo = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* subtitulo = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* vagaDoArmazenamento = nullptr;
  GtkWidget* vagaDoAlternador = nullptr;
  GtkWidget* selecionar = nullptr;
  // The wide row and the narrow rows the header's widgets move between.
  GtkWidget* linhaLarga = nullptr;
  GtkWidget* linhaEstreita1 = nullptr;
  GtkWidget* linhaEstreita2 = nullptr;
  GtkWidget* linhaEstreita3 = nullptr;
  GtkWidget* vagaDoSubtitulo = nullptr;
  GtkWidget* vagaDasPastilhas = nullptr;
  GtkWidget* vagaDoCorpo = nullptr;
  GtkWidget* grade = nullptr; // the flow box of the grid, while shown
  bool largo = true;
  int larguraDaGrade = 0;
  bool trocandoBusca = false;
  bool repinturaAgendada = false;
  std::string marcaDasPastilhas;
};

// Builds the page's widgets around `e` (which the root widget then owns).
GtkWidget* montarPagina(std::shared_ptr<EstadoDaBiblioteca> e);

} // namespace zerezi::biblioteca_ui
