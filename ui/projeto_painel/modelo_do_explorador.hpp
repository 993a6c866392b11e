#pragma once
// The explorer's rows as a list model that holds the listing itself: no
// copy of each row into the toolkit's own store, and a row's texts are made
// only when the tree asks for them (the rows in view).
#include <cstddef>
#include <string>
#include <vector>

#include "core/area_trabalho/arvore_do_explorador.hpp"

typedef struct _GtkTreeModel GtkTreeModel;

namespace zerezi {

enum ColunaDoExplorador { cIcone, cNome, cCaminho, cPasta, cProfundidade, cSeta, cMudanca, cCorDaMudanca, cColunas };

struct LinhaDoExplorador {
  explorador::LinhaDaArvore linha;
  const char* mudanca = nullptr; // the change letter, or none
  std::string cor;                // its colour, "#RRGGBB"
};

// A new model (the caller owns its reference) over `linhas`, in order.
GtkTreeModel* novoModeloDoExplorador(std::vector<LinhaDoExplorador> linhas);

// How many distinct rows the view has read values of since the model was made.
std::size_t linhasLidasDoExplorador(GtkTreeModel* modelo);

} // namespace zerezi
