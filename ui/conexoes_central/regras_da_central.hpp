#pragma once
// The places centre's rules that need no display: labels, colours, ages,
// the row menu and the layout sizes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/lugares_trabalho/lugares_trabalho.hpp"

namespace zerezi::central_de_lugares {

// From this width on, the list and the detail stand side by side.
inline constexpr int kLarguraLarga = 900;

// Source texts, translated where they are shown.
const char* rotuloDoEstado(EstadoDoLugar estado);
const char* rotuloDoTipo(TipoDeLugar tipo);
const char* rotuloDaAba(AbaDeLugares aba);
const char* rotuloDaAcao(AcaoDoLugar acao);
// What the empty panel's button offers on each tab.
const char* rotuloDeAdicionar(AbaDeLugares aba);
// The names that key the controls ("aba-ssh", "acao-editar").
const char* nomeDaAba(AbaDeLugares aba);
const char* nomeDaAcao(AcaoDoLugar acao);

// 0xAARRGGBB; the theme gives the error and secondary-text colours.
std::uint32_t corDoEstado(EstadoDoLugar estado, std::uint32_t corDeErro, std::uint32_t corSecundaria);

// "<1m", "59m", "1h", "23h", "1d": whole units, a future time counting as now.
std::string tempoDesde(std::int64_t desdeMs, std::int64_t agoraMs);

// The row menu's entries, in order.
std::vector<AcaoDoLugar> acoesDoMenu(const LugarDeTrabalho& lugar);

// The list column of the wide layout.
int larguraDaLista(int larguraDisponivel);
// A row's height for the layout and the display's text scale.
int alturaDaLinha(bool largo, double escalaDoTexto);

} // namespace zerezi::central_de_lugares
