#pragma once
// The pieces the library draws its entries and header with: covers, tiles,
// rows, badges, chips, the storage pill, the empty state and the view
// toggle. Each shows what it is given and reports taps to the page. Texts
// handed in (labels, titles) are shown as given: the caller translates them.
// A tile is named "imagem-biblioteca-<id>" and a row "linha-biblioteca-<id>".
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

namespace zerezi {
namespace biblioteca_ui {

// What a tile or a row hands back to the page.
struct ToquesDoItem {
  std::function<void()> aoTocar;
  std::function<void()> aoPressionarLongo;
  // In the coordinates of the piece's toplevel window, as `largura::Ponto`
  // and `largura::menuNoPonteiro` take them.
  std::function<void(int x, int y)> aoMenu;
};

// The cover of a generated video; the cover file is looked up once.
GtkWidget* _CapaDoVideo(AppState& estado, const ItemDaBiblioteca& item, bool compacto);
GtkWidget* _Capa(AppState& estado, const ItemDaBiblioteca& item, bool compacto);
GtkWidget* _Miniatura(AppState& estado, const ItemDaBiblioteca& item, bool selecionando, bool selecionado,
                      ToquesDoItem toques);
// `botaoDeMenu`: the item's menu button, or null.
GtkWidget* _Linha(AppState& estado, const ItemDaBiblioteca& item, bool soUmaConversa, bool selecionando,
                  bool selecionado, ToquesDoItem toques, GtkWidget* botaoDeMenu);
GtkWidget* _Selinho(const std::string& icone, std::optional<std::string> texto, std::optional<std::string> dica);
GtkWidget* _Pastilha(const std::string& id, const std::string& rotulo, const std::string& icone, CorDaPeca cor,
                     bool ativa, std::function<void()> aoTocar, bool comSeta = false);
// `uso`: the account service's storage answer, empty when none was loaded.
GtkWidget* _ArmazenamentoCompacto(const nlohmann::json& uso, bool indisponivel);
// `aoTentarDeNovo` empty: no retry button.
GtkWidget* _Estado(const std::string& icone, const std::string& titulo, const std::string& texto,
                   std::function<void()> aoTentarDeNovo);
GtkWidget* _AlternadorVisualizacao(VisualizacaoBiblioteca atual, std::function<void(VisualizacaoBiblioteca)> escolher);

} // namespace biblioteca_ui
} // namespace zerezi
