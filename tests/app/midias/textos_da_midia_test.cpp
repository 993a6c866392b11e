#include <gtest/gtest.h>

#include <cmath>

#include "app/midias/textos_da_midia.hpp"

using namespace zerezi::midias;

namespace {

TEST(TextoDaFila, NumerosForaDaFaixaNuncaAparecem) {
  struct Caso {
    std::optional<double> segundos, posicao;
    const char* esperado;
  };
  const Caso casos[] = {
      {12.0, 3.0, "Posição na fila: 3 · Estimativa do servidor: cerca de 12 s, sujeita à fila"},
      {0.2, 1.0, "Posição na fila: 1 · Estimativa do servidor: cerca de 1 s, sujeita à fila"},
      {604800.0, 1000000.0, "Posição na fila: 1000000 · Estimativa do servidor: cerca de 604800 s, sujeita à fila"},
      {604801.0, 2.5, "Posição ainda não informada · Estimativa ainda não disponível"},
      {0.0, 0.0, "Posição ainda não informada · Estimativa ainda não disponível"},
      {-3.0, 1000001.0, "Posição ainda não informada · Estimativa ainda não disponível"},
      {NAN, INFINITY, "Posição ainda não informada · Estimativa ainda não disponível"},
      {std::nullopt, std::nullopt, "Posição ainda não informada · Estimativa ainda não disponível"},
  };
  for (const auto& c : casos) EXPECT_EQ(textoDaFila(c.segundos, c.posicao, "pt"), c.esperado);
}

TEST(TextoDaMidia, EspanholEOutrosCaemNoInglesJaponesTemOSeu) {
  EXPECT_EQ(textoDaMidia("conectar", "es"), "View available connections");
  EXPECT_EQ(textoDaMidia("conectar", "xx"), "View available connections");
  EXPECT_EQ(textoDaMidia("conectar", "ja"), "利用可能な接続を確認");
  EXPECT_EQ(textoDaMidia("conectar", "pt"), "Ver conexões disponíveis");
  EXPECT_EQ(textoDaFila(5.0, 2.0, "ja"), "待ち順番：2 · サーバーの目安：約5秒。待ち状況により変わります");
  for (const char* chave : {"origem", "qualidade", "conta", "conectar", "posicao", "semPosicao", "estimativa",
                            "semEstimativa", "fila"})
    for (const char* idioma : {"pt", "en", "ja"}) EXPECT_FALSE(textoDaMidia(chave, idioma).empty()) << chave << idioma;
}

} // namespace
