#include "app/chat/mensagem/progresso_da_resposta.hpp"

#include <algorithm>
#include <cmath>

#include "textos/idioma.hpp"

namespace zerezi::progresso {

bool ehMidia(ForjaNaResposta f) {
  return f == ForjaNaResposta::imagem || f == ForjaNaResposta::imagemEditada || f == ForjaNaResposta::video;
}

double segundosTipicos(ForjaNaResposta f) {
  if (f == ForjaNaResposta::modelo3d) return 120;
  if (f == ForjaNaResposta::documento) return 60;
  return 0;
}

double fracao(ForjaNaResposta f, double segundos) {
  const double tipicos = segundosTipicos(f);
  if (tipicos <= 0) return 0;
  return std::clamp(segundos / tipicos, 0.0, 0.92);
}

std::string percentual(ForjaNaResposta f, double segundos) {
  return std::to_string(static_cast<long long>(std::lround(fracao(f, segundos) * 100))) + "%";
}

std::string quantoFalta(ForjaNaResposta f, double segundos) {
  const double resta = segundosTipicos(f) - segundos;
  if (resta > 8) return "~" + std::to_string(static_cast<long long>(std::lround(resta))) + "s";
  return t("quase lá");
}

std::string tituloDaForja(ForjaNaResposta f) {
  switch (f) {
  case ForjaNaResposta::imagem:
    return t("Gerando a imagem");
  case ForjaNaResposta::imagemEditada:
    return t("Editando a imagem");
  case ForjaNaResposta::video:
    return t("Preparando o vídeo");
  case ForjaNaResposta::modelo3d:
    return t("Gerando o modelo 3D");
  case ForjaNaResposta::documento:
    return t("Gerando o PDF");
  case ForjaNaResposta::nada:
    break;
  }
  return {};
}

const char* iconeDaForja(ForjaNaResposta f) {
  switch (f) {
  case ForjaNaResposta::imagem:
  case ForjaNaResposta::imagemEditada:
    return "starred-symbolic";
  case ForjaNaResposta::video:
    return "camera-video-symbolic";
  case ForjaNaResposta::modelo3d:
    return "view-grid-symbolic";
  case ForjaNaResposta::documento:
    return "x-office-document-symbolic";
  case ForjaNaResposta::nada:
    break;
  }
  return "content-loading-symbolic";
}

} // namespace zerezi::progresso
