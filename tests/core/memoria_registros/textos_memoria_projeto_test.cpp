#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/textos_memoria_projeto/textos_memoria_projeto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

class TextosDaMemoriaProjeto : public ::testing::Test {
protected:
  void TearDown() override { Idioma::aplicar("pt"); }
};

TEST_F(TextosDaMemoriaProjeto, QuarentaEQuatroTextosCadaUmNasTresLinguas) {
  std::set<std::string> fontes;
  for (const auto& linha : textosMemoriaProjeto()) {
    fontes.insert(linha.pt);
    EXPECT_TRUE(linha.en && *linha.en && linha.es && *linha.es && linha.ja && *linha.ja) << linha.pt;
  }
  EXPECT_EQ(fontes.size(), 44u);
  EXPECT_EQ(textosMemoriaProjeto().size(), 44u);
}

TEST_F(TextosDaMemoriaProjeto, TraduzPeloIdiomaAtual) {
  struct Caso {
    const char* idioma;
    const char* texto;
    const char* esperado;
  };
  const Caso casos[] = {
      {"pt", "Proposta pendente", "Proposta pendente"},
      {"en", "Proposta pendente", "Pending proposal"},
      {"es", "Checkpoints", "Puntos de control"},
      {"ja", "Recarregar", "再読込"},
      {"en", "Recarregar", "Refresh"},
      {"ja", "Parte {atual} de {total}", "{total} ページ中 {atual} ページ"},
      {"es", "Não foi possível atualizar a memória do projeto.", "No se pudo actualizar la memoria del proyecto."},
      {"en", "A memória mudou. Revise uma nova proposta.", "A memória mudou. Revise uma nova proposta."},
      {"ja", "texto que ninguém traduziu", "texto que ninguém traduziu"},
  };
  for (const auto& c : casos) {
    Idioma::aplicar(c.idioma);
    EXPECT_EQ(textoMemoriaProjeto(c.texto), c.esperado) << c.idioma << " " << c.texto;
  }
}

TEST_F(TextosDaMemoriaProjeto, EmPortuguesTudoVoltaIgual) {
  Idioma::aplicar("pt");
  for (const auto& linha : textosMemoriaProjeto()) EXPECT_EQ(textoMemoriaProjeto(linha.pt), linha.pt);
}

TEST_F(TextosDaMemoriaProjeto, OTradutorGeralAchaOsTextosDaMemoriaProjeto) {
  Idioma::aplicar("ja");
  EXPECT_EQ(t(std::string("Atualizar sozinho")), "自動更新");
  EXPECT_EQ(t(std::string("Projeto sem Git: checkpoints Git indisponíveis.")),
            "Git がないため、Git チェックポイントは利用できません。");
  // Its own tables come first for a text other screens share.
  EXPECT_EQ(t(std::string("Parte {atual} de {total}")), "{total} ページ中 {atual} ページ");
}

} // namespace
} // namespace zerezi
