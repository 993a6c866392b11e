#include <gtest/gtest.h>

#include <string>

#include "app/chat/mensagem/progresso_da_resposta.hpp"

using namespace zerezi;
using F = ForjaNaResposta;

namespace {

TEST(ProgressoDaResposta, FracaoPercentualEQuantoFalta) {
  struct {
    F forja;
    double segundos;
    std::string percentual, falta;
  } casos[] = {
      {F::documento, 0, "0%", "~60s"},
      {F::documento, 30, "50%", "~30s"},
      {F::documento, 51.9, "87%", "~8s"},
      {F::documento, 52, "87%", "quase lá"},
      {F::documento, 60, "92%", "quase lá"},
      {F::documento, 600, "92%", "quase lá"},
      {F::modelo3d, 100, "83%", "~20s"},
      {F::modelo3d, 99.6, "83%", "~20s"},
      {F::modelo3d, 111.9, "92%", "~8s"},
      {F::modelo3d, 113, "92%", "quase lá"},
      {F::documento, -5, "0%", "~65s"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(progresso::percentual(c.forja, c.segundos), c.percentual) << c.segundos;
    EXPECT_EQ(progresso::quantoFalta(c.forja, c.segundos), c.falta) << c.segundos;
  }
  EXPECT_DOUBLE_EQ(progresso::fracao(F::modelo3d, 1e9), 0.92);
  EXPECT_DOUBLE_EQ(progresso::fracao(F::documento, 15), 0.25);
}

TEST(ProgressoDaResposta, MidiaSemValor) {
  for (F f : {F::imagem, F::imagemEditada, F::video}) {
    EXPECT_TRUE(progresso::ehMidia(f));
    EXPECT_EQ(progresso::fracao(f, 30), 0);
  }
  for (F f : {F::modelo3d, F::documento, F::nada}) EXPECT_FALSE(progresso::ehMidia(f));
  EXPECT_EQ(progresso::tituloDaForja(F::video), "Preparando o vídeo");
  EXPECT_EQ(progresso::tituloDaForja(F::modelo3d), "Gerando o modelo 3D");
}

} // namespace
