#include "ui/chat/layout_do_chat.hpp"

#include <algorithm>

namespace zerezi {

namespace chat_page {

ModoLateral modoLateral(FormaDaPagina forma, int larguraDaJanela) {
  if (forma.flutuante || larguraDaJanela < kLarguraMinimaDoTrilho) return ModoLateral::oculta;
  return forma.recolhida ? ModoLateral::recolhida : ModoLateral::fixa;
}

bool hospedaTelas(bool flutuante, ModoLateral modo, int larguraDaJanela) {
  return !flutuante && modo != ModoLateral::oculta && larguraDaJanela >= kLarguraMinimaDoLayout;
}

std::optional<std::uint32_t> tintaDoModo(ModoDaConversa modo) {
  if (modo.zu) return 0xFF16A34Au;
  if (modo.codigo) return 0xFF2563EBu;
  return std::nullopt;
}

} // namespace chat_page

namespace compositor {

bool rodapeLargo(int largura) { return largura >= kLarguraDoRodapeLargo; }

int larguraMaximaDasPastilhas(int largura) {
  const int reservado = rodapeLargo(largura) ? 342 : (largura >= 400 ? 239 : 195);
  return std::max(34, largura - reservado);
}

int ladoDoBotaoParar(int largura) { return rodapeLargo(largura) ? 32 : 30; }
int ladoDoBotaoEnviar(int largura) { return rodapeLargo(largura) ? 38 : 34; }

int larguraDosControles(std::optional<int> largura, int larguraDaJanela) {
  return std::clamp(largura.value_or(larguraDaJanela - 32), 240, 720);
}

} // namespace compositor
} // namespace zerezi

namespace zerezi::chat_page {

std::string tituloCurtoMobile(const std::string& titulo) {
  // Walked by code point, so no cut falls inside one.
  std::string limpo;
  bool espaco = false;
  for (std::size_t i = 0; i < titulo.size();) {
    const unsigned char c = static_cast<unsigned char>(titulo[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    const bool ehEspaco = n == 1 && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');
    if (ehEspaco) {
      espaco = true;
    } else {
      if (espaco && !limpo.empty()) limpo += ' ';
      espaco = false;
      limpo.append(titulo, i, n);
    }
    i += n;
  }
  // Cut by code points.
  std::size_t pontos = 0, corte23 = 0;
  for (std::size_t i = 0; i < limpo.size();) {
    const unsigned char c = static_cast<unsigned char>(limpo[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    ++pontos;
    i += n;
    if (pontos == 23) corte23 = i;
  }
  if (pontos <= 24) return limpo;
  return limpo.substr(0, corte23) + "…";
}

} // namespace zerezi::chat_page
