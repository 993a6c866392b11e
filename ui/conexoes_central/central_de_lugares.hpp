#pragma once
// The body of the connections screen: tabs by kind, search and filters, the
// list of places and the chosen place's detail beside it (or instead of it
// on a narrow window). It keeps only view state; the page acts.
#include <functional>
#include <vector>

#include "core/lugares_trabalho/lugares_trabalho.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDaCentral {
  std::vector<LugarDeTrabalho> lugares;
  // The detail view of a place; a new one whenever the shown place changes.
  std::function<GtkWidget*(const LugarDeTrabalho&)> detalhe;
  // `contexto` is the control that asked, for a menu anchored to it.
  std::function<void(AbaDeLugares aba, GtkWidget* contexto)> aoAdicionar;
  std::function<void(const LugarDeTrabalho& lugar, AcaoDoLugar acao, GtkWidget* contexto)> aoAgir;
  bool carregando = false;
  std::function<void()> aoAtualizar;
  std::function<void(const LugarDeTrabalho& lugar)> aoAbrir;
};

// The centre's widget; its state lives as long as it does.
GtkWidget* criarCentralDeLugares(EntradasDaCentral entradas);
// New places from the page: the tab, filters, sort and selection stay.
void atualizarCentralDeLugares(GtkWidget* central, std::vector<LugarDeTrabalho> lugares, bool carregando);

} // namespace zerezi
