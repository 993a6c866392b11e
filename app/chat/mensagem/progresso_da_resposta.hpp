#pragma once
// What an answer is producing while it is written, and the estimate its
// progress panel shows.
#include <string>

namespace zerezi {

enum class ForjaNaResposta { nada, imagem, imagemEditada, video, modelo3d, documento };

namespace progresso {

// Images and videos: their panel runs without a value.
bool ehMidia(ForjaNaResposta f);
// 120 s for a 3D model, 60 s for a document, 0 for the rest.
double segundosTipicos(ForjaNaResposta f);
// Elapsed over typical, within 0..0.92: the bar never claims to be done.
double fracao(ForjaNaResposta f, double segundos);
// "50%".
std::string percentual(ForjaNaResposta f, double segundos);
// "~20s" while more than 8 s remain, then the translated "quase lá".
std::string quantoFalta(ForjaNaResposta f, double segundos);
// Translated title and the icon name of the panel.
std::string tituloDaForja(ForjaNaResposta f);
const char* iconeDaForja(ForjaNaResposta f);

} // namespace progresso
} // namespace zerezi
