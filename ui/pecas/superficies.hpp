#pragma once
// The assistant label and the framed state card that several chat screens
// share, and the per-widget colours they and the work strip paint with.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/chat/faixa_visual.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A CSS colour: `cor` (ARGB) at `opacidade`, or, for 0, the theme colour
// `doTema` ("theme_selected_bg_color", "error_color", …) at it.
std::string corCssDaSuperficie(std::uint32_t cor, double opacidade, const char* doTema = "theme_selected_bg_color");
// A style sheet for this widget alone ("* { … }").
void estilizar(GtkWidget* w, const std::string& css);

// "Zerezi" and the context's tag ("rotulo-zerezi"), bold, on one line.
GtkWidget* RotuloZerezi(ContextoVisual contexto, double tamanho);
// Repaints a label made by RotuloZerezi for another context, in place.
void mudarContextoDoRotuloZerezi(GtkWidget* rotulo, ContextoVisual contexto);
// The label's Pango markup, for a light or dark theme.
std::string marcacaoDoRotuloZerezi(ContextoVisual contexto, double tamanho, bool escuro);

struct DadosDoEstado {
  std::string titulo;
  std::string detalhe;
  TomDaSuperficie tom = TomDaSuperficie::neutro;
  std::optional<std::string> icone; // replaces the tone's
  std::optional<std::string> rotuloDaAcao;
  std::function<void()> acao;
  std::function<void(GtkWidget* botao)> acaoComContexto; // wins over `acao`
  bool ocupado = false;
  bool compacto = false;
};
// Named "estado-da-superficie"; its button "estado-da-superficie-acao". The
// card is one accessible element titled "<title>. <detail>", announced as a
// live region while busy or in the error tone.
GtkWidget* EstadoDaSuperficie(DadosDoEstado dados);
// Whether the card is announced as it changes.
bool estadoEhRegiaoViva(const DadosDoEstado& dados);

} // namespace zerezi
