#include <gtest/gtest.h>

#include "core/projetos/projetos.hpp"
#include "ui/moldura/lateral/rotulo_do_grupo.hpp"
#include "ui/vista/aparencia.hpp"
#include "ui/vista/tema.hpp"

using namespace zerezi;

TEST(Tema, ColoursOfEachBrightness) {
  const Tema claro = temaPara(Brilho::claro);
  const Tema escuro = temaPara(Brilho::escuro);
  EXPECT_EQ(claro.fundo, 0xFFF7F8FBu);
  EXPECT_EQ(escuro.fundo, 0xFF0E1117u);
  EXPECT_EQ(claro.barra, 0xFFFFFFFFu);
  EXPECT_EQ(escuro.barra, 0xFF0E1117u);
  EXPECT_EQ(claro.superficie, 0xFFFFFFFFu);
  EXPECT_EQ(escuro.superficie, 0xFF171B23u);
  EXPECT_EQ(claro.destaque, 0xFF2563EBu);
  // The dark scheme lifts the accent so it reads on the dark page.
  EXPECT_NE(escuro.primario, claro.primario);
  EXPECT_GT((escuro.primario >> 16) & 0xFF, (claro.primario >> 16) & 0xFF);
}

TEST(Tema, TonesKeepTheHue) {
  EXPECT_EQ(tomDe(0xFF2563EB, 0), 0xFF000000u);
  EXPECT_EQ(tomDe(0xFF2563EB, 100), 0xFFFFFFFFu);
  const auto meio = tomDe(0xFF2563EB, 50);
  EXPECT_GT(meio & 0xFF, (meio >> 16) & 0xFF) << "still blue";
}

TEST(Tema, StylesheetCarriesTheThemeValues) {
  const std::string escuro = cssDoTema(temaPara(Brilho::escuro), 1.25);
  EXPECT_NE(escuro.find("#zerezi_raiz { background-color: #0e1117"), std::string::npos) << escuro;
  EXPECT_NE(escuro.find("#escala_do_texto { font-size: 125%; }"), std::string::npos);
  EXPECT_NE(escuro.find("\"Inter\", \"Inter\", \"Noto Sans\", \"Segoe UI\", \"Roboto\""), std::string::npos);
  EXPECT_NE(escuro.find("transition: background-color 200ms"), std::string::npos);
  EXPECT_NE(escuro.find("rgba(37,99,235,0.16)"), std::string::npos) << "focus tint";
  EXPECT_NE(escuro.find("rgba(37,99,235,0.06)"), std::string::npos) << "hover tint";
  EXPECT_NE(escuro.find("border-radius: 16px"), std::string::npos) << "notices";
  EXPECT_NE(escuro.find("border-radius: 18px"), std::string::npos) << "dialogs";
  const std::string claro = cssDoTema(temaPara(Brilho::claro), 1.0);
  EXPECT_NE(claro.find("#zerezi_raiz { background-color: #f7f8fb"), std::string::npos);
  EXPECT_NE(claro.find("font-size: 100%"), std::string::npos);
}

TEST(Tema, ModeChoosesTheBrightness) {
  EXPECT_EQ(brilhoDe(ModoDoTema::light, true), Brilho::claro);
  EXPECT_EQ(brilhoDe(ModoDoTema::dark, false), Brilho::escuro);
  EXPECT_EQ(brilhoDe(ModoDoTema::system, true), Brilho::escuro);
  EXPECT_EQ(brilhoDe(ModoDoTema::system, false), Brilho::claro);
}

TEST(Tema, SystemTextScaleIsHeldBetweenTheSettingAndOnePointThreeTimesIt) {
  struct Caso {
    double sistema, escala, efetiva;
  };
  const Caso casos[] = {
      {1.0, 1.0, 1.0},  {2.0, 1.0, 1.3}, {1.2, 1.0, 1.2}, {0.8, 1.0, 1.0},
      {1.0, 1.5, 1.5},  {3.0, 1.5, 1.95}, {1.0, 0.5, 0.65}, {0.0, 1.0, 1.0}, // unknown system scale reads 1.0
  };
  for (const auto& c : casos) {
    EXPECT_NEAR(escalaEfetiva(c.sistema, c.escala), c.efetiva, 1e-9) << c.sistema << " " << c.escala;
  }
  // The toolkit's font already carries the system's scale.
  EXPECT_NEAR(fatorDeFonte(2.0, 1.0), 0.65, 1e-9);
  EXPECT_NEAR(fatorDeFonte(1.0, 1.5), 1.5, 1e-9);
}

TEST(Aparencia, TheMessagesWindowsHoldsItsScaleAndNeverShowsTheWelcome) {
  EXPECT_EQ(_Aparencia::daJanela(ModoDoTema::dark, 5.0), (_Aparencia{ModoDoTema::dark, 3.0, true}));
  EXPECT_EQ(_Aparencia::daJanela(ModoDoTema::light, 0.1).escalaDoTexto, 0.5);
  EXPECT_EQ(_Aparencia::daJanela(ModoDoTema::system, 1.2).escalaDoTexto, 1.2);
  const _Aparencia a{ModoDoTema::dark, 1.0, true};
  EXPECT_NE(a, (_Aparencia{ModoDoTema::dark, 1.0, false}));
  EXPECT_EQ(HashDaAparencia()(a), HashDaAparencia()(_Aparencia{ModoDoTema::dark, 1.0, true}));
  EXPECT_NE(HashDaAparencia()(a), HashDaAparencia()(_Aparencia{ModoDoTema::dark, 1.1, true}));
}

TEST(RotuloDoGrupo, KeysAndTheirLabels) {
  Projeto remoto;
  remoto.nome = "api";
  remoto.apelido = "API de produção";
  remoto.onde = OndeMora::ssh;
  remoto.host = "srv.exemplo";
  Projeto local;
  local.nome = "site";
  const std::vector<Projeto> recentes = {remoto, local};
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"fixadas", "Fixadas"},
      {"hoje", "Hoje"},
      {"ontem", "Ontem"},
      {"semana", "Últimos 7 dias"},
      {"mes", "Este mês"},
      {"p:", "Chats"},
      {"p:api", "API de produção  ·  SSH srv.exemplo"},
      {"p:site", "site"},
      {"p:desconhecido", "desconhecido"},
      {"m:2025-03", "Março"},
      {"m:2023-12", "Dezembro 2023"},
      {"m:2023-13", "m:2023-13"},
      {"m:2023-00", "m:2023-00"},
      {"m:2023-1x", "m:2023-1x"},
      {"outra", "outra"},
  };
  for (const auto& [chave, rotulo] : casos) EXPECT_EQ(rotuloDoGrupo(chave, recentes, 2025), rotulo) << chave;
}
