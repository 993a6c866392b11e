#pragma once
// Layout rules of the chat page and its composer, as numbers a test can
// check without a screen.
#include <cstdint>
#include <optional>

#include "data/registros/modo_da_conversa.hpp"

namespace zerezi {

// The side panel of the chat page.
enum class ModoLateral {
  oculta,    // no rail nor column; a top bar and a slide-in conversation panel
  recolhida, // the rail, the column hidden
  fixa,      // the rail and a 300 px conversation column
};

namespace chat_page {

inline constexpr int kLarguraMinimaDoTrilho = 900;
inline constexpr int kLarguraMinimaDoLayout = 600;
inline constexpr int kLarguraDaColuna = 300;

// `flutuante`: a floating chat window; `recolhida`: the person collapsed the column.
struct FormaDaPagina {
  bool flutuante = false;
  bool recolhida = false;
};
ModoLateral modoLateral(FormaDaPagina forma, int larguraDaJanela);
// Whether the layout area beside the rail may host screens.
bool hospedaTelas(bool flutuante, ModoLateral modo, int larguraDaJanela);

// Mode tint of the page: green in ZU mode, blue for a code conversation.
std::optional<std::uint32_t> tintaDoModo(ModoDaConversa modo);

} // namespace chat_page

namespace compositor {

inline constexpr int kLarguraDoRodapeLargo = 620;

bool rodapeLargo(int largura);
// The pills' scroll area is never wider than this.
int larguraMaximaDasPastilhas(int largura);
// Side of the stop and send buttons.
int ladoDoBotaoParar(int largura);
int ladoDoBotaoEnviar(int largura);
// Width of the controls sheet for a footer width (none: the window's less 32 px).
int larguraDosControles(std::optional<int> largura, int larguraDaJanela);

} // namespace compositor
} // namespace zerezi

#include <string>

namespace zerezi::chat_page {
// The top bar's title: white space runs made one space, at most 24 code
// points (23 and "…" when longer).
std::string tituloCurtoMobile(const std::string& titulo);
} // namespace zerezi::chat_page
