#include "equipe/telas/salas_na_lateral.hpp"

#include <gtk/gtk.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/telas/acoes_da_conversa.hpp"
#include "equipe/telas/painel_da_conversa.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "ui/moldura/lateral/ganchos_da_lateral.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace salas_na_lateral_detalhe {

// The menu's point in the coordinates of the row's window: the pointer's,
// or under the row when opened from the keyboard or its button.
largura::Ponto pontoNaJanela(GtkWidget* linha, GanchosDaLateral::Ponto p) {
  GtkWidget* topo = gtk_widget_get_toplevel(linha);
  if (p.valido && topo) {
    int ox = 0, oy = 0;
    if (GdkWindow* g = gtk_widget_get_window(topo)) gdk_window_get_origin(g, &ox, &oy);
    return {p.x - ox, p.y - oy};
  }
  int x = 0, y = 0;
  if (topo) gtk_widget_translate_coordinates(linha, topo, 0, gtk_widget_get_allocated_height(linha), &x, &y);
  return {double(x), double(y)};
}

base::Tarefa<void> menuDaSala(GtkWidget* linha, std::string salaId, GanchosDaLateral::Ponto p) {
  auto conversa = CaixaDaEquipe::instance().porId(salaId);
  if (!conversa) co_return;
  OpcoesDoMenuDaConversa opcoes;
  // A change shows in the list at once.
  opcoes.aoMudar = [] { CaixaDaEquipe::instance().reiniciar(); };
  opcoes.aoSair = [] { CaixaDaEquipe::instance().reiniciar(); };
  // The row may be drawn again meanwhile; the window stays.
  auto janela = std::make_shared<gtk::WidgetVivo>(gtk_widget_get_toplevel(linha));
  auto abrirDados = [janela, salaId] {
    if (janela->naTela())
      base::disparar(abrirDadosDoChatCompartilhado(janela->widget(), salaId), "dados da sala da lateral");
  };
  auto menu = mostrarMenuDaConversa(linha, pontoNaJanela(linha, p), conversa->json(), abrirDados, std::move(opcoes));
  co_await std::move(menu);
}

} // namespace salas_na_lateral_detalhe

void instalarSalasNaLateral() {
  auto& g = GanchosDaLateral::instance();
  g.abrirSalaCompartilhada = [](GtkWidget* origem, const std::string& salaId) {
    base::disparar(abrirChatCompartilhado(origem, salaId), "abrir sala compartilhada da lateral");
  };
  g.menuDaSalaCompartilhada = [](GtkWidget* linha, const std::string& salaId, GanchosDaLateral::Ponto p) {
    base::disparar(salas_na_lateral_detalhe::menuDaSala(linha, salaId, p), "menu da sala compartilhada");
  };
}

} // namespace zerezi
