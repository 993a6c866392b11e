#include "core/terminal/terminal_entrega.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/terminal/pty_isolado.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

std::string avisoDeLinha(const std::string& n) {
  return "\x1b[0m\x1b[2m … " + n + " caracteres omitidos nesta linha\x1b[0m";
}

TEST(CortadorDeLinhaLonga, CutsScreenLinesPast4000AndSaysHowMuchWhenTheLineEnds) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  struct Caso {
    const char* nome;
    std::vector<std::string> pedacos;
    std::string esperado;
  };
  const Caso casos[] = {
      {"curta", {"abc\n", "def"}, "abc\ndef"},
      {"longa em dois pedacos", {std::string(5000, 'a'), "\nfim"}, std::string(4000, 'a') + avisoDeLinha("1.000") + "\nfim"},
      {"volta de carro", {std::string(6000, 'b') + "\r"}, std::string(4000, 'b') + avisoDeLinha("2.000") + "\r"},
      {"escape reinicia a conta", {std::string(3000, 'c') + "\x1b[0m" + std::string(3000, 'c')},
       std::string(3000, 'c') + "\x1b[0m" + std::string(3000, 'c')},
      {"par no limite sai inteiro", {std::string(3999, 'd') + emoji + "e\n"},
       std::string(3999, 'd') + avisoDeLinha("3") + "\n"},
      {"soma entre pedacos", {std::string(2500, 'f'), std::string(2500, 'f') + "\n"},
       std::string(4000, 'f') + avisoDeLinha("1.000") + "\n"},
  };
  for (const auto& c : casos) {
    CortadorDeLinhaLonga cortador;
    std::string saida;
    for (const auto& p : c.pedacos) saida += cortador.filtrar(p);
    EXPECT_EQ(saida, c.esperado) << c.nome;
  }
}

class EntregaTest : public ::testing::Test {
protected:
  EntregaAoTerminal entrega{[this](std::string_view t) { escritas.emplace_back(t); }};
  std::vector<std::string> escritas;
  std::string tudo() const {
    std::string r;
    for (const auto& e : escritas) r += e;
    return r;
  }
};

TEST_F(EntregaTest, WritesInFramesOfBoundedSize) {
  entrega.receber("");
  entrega.receber("ola ");
  entrega.receber("mundo");
  EXPECT_TRUE(escritas.empty()); // nothing before the frame
  EXPECT_EQ(entrega.pendentes(), 9u);
  ASSERT_TRUE(teste::esperarAte([&] { return !escritas.empty(); }));
  EXPECT_EQ(escritas, std::vector<std::string>{"ola mundo"});

  escritas.clear();
  std::string linha(1000, 'x');
  linha += '\n';
  std::string grande;
  while (grande.size() < 600000) grande += linha;
  entrega.receber(grande);
  ASSERT_TRUE(teste::esperarAte([&] { return entrega.pendentes() == 0; }));
  ASSERT_EQ(escritas.size(), 3u);
  EXPECT_EQ(escritas[0].size(), EntregaAoTerminal::kPorTique);
  EXPECT_EQ(tudo(), grande);
}

TEST_F(EntregaTest, AFrameNeverEndsInsideACharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  // One unit short of a full frame, in short lines.
  std::string quase;
  while (quase.size() < EntregaAoTerminal::kPorTique - 1) quase += quase.size() % 100 == 99 ? '\n' : 'a';
  entrega.receber(quase);
  entrega.receber(emoji + "z");
  ASSERT_TRUE(teste::esperarAte([&] { return entrega.pendentes() == 0; }));
  ASSERT_EQ(escritas.size(), 2u);
  EXPECT_EQ(escritas[0], quase);
  EXPECT_EQ(escritas[1], emoji + "z");
}

TEST_F(EntregaTest, AFloodLosesItsMiddleWithANoticeAndKeepsItsEndFromALineStart) {
  std::string bloco;
  for (int i = 0; i < 1000; ++i) bloco += "linha " + std::to_string(i) + " " + std::string(90, 'm') + "\n";
  std::size_t recebido = 0;
  for (int i = 0; i < 30; ++i) {
    entrega.receber(bloco);
    recebido += bloco.size();
  }
  entrega.receber("ultima linha\n");
  recebido += 13;
  EXPECT_GT(entrega.descartados(), 0u);
  EXPECT_LE(entrega.pendentes(), EntregaAoTerminal::kEnchente);
  entrega.descarregar();
  const std::string tela = tudo();
  const std::string inicio = "\x1b[0m\r\n\x1b[2m[… ";
  ASSERT_EQ(tela.rfind(inicio, 0), 0u) << tela.substr(0, 80);
  const auto fimDoAviso = tela.find(" …]\x1b[0m\r\n");
  ASSERT_NE(fimDoAviso, std::string::npos);
  // The count is the total dropped, with thousands separated by dots.
  std::string n = tela.substr(inicio.size(), tela.find(' ', inicio.size()) - inicio.size());
  std::erase(n, '.');
  EXPECT_EQ(std::stoul(n), entrega.descartados());
  const std::string depois = tela.substr(fimDoAviso + std::string(" …]\x1b[0m\r\n").size());
  EXPECT_EQ(depois.rfind("linha ", 0), 0u);
  EXPECT_TRUE(depois.ends_with("ultima linha\n"));
  EXPECT_EQ(depois.size() + entrega.descartados(), recebido);
}

TEST_F(EntregaTest, DiscardDropsThePendingAndTheCutInProgress) {
  entrega.receber(std::string(4500, 'a'));
  entrega.descartar();
  EXPECT_EQ(entrega.pendentes(), 0u);
  entrega.receber("\nnova");
  entrega.descarregar();
  EXPECT_EQ(tudo(), "\nnova"); // no notice left over from the dropped line
  teste::girar(40ms);
  EXPECT_EQ(escritas.size(), 1u);
}

TEST(DecodificadorUtf8, DecodesCharactersSplitBetweenBatchesWhole) {
  struct Caso {
    const char* nome;
    std::vector<std::string> lotes;
    std::string esperado;
  };
  const Caso casos[] = {
      {"dois bytes", {"a\xC3", "\xA9" "b"}, "a\xC3\xA9" "b"},
      {"quatro bytes em tres", {"\xF0\x9F", "\x98", "\x80!"}, "\xF0\x9F\x98\x80!"},
      {"invalido", {"x\xFFy"}, "x\xEF\xBF\xBDy"},
      {"cortado no fim", {"z\xE2\x82"}, "z\xEF\xBF\xBD"},
      {"inicio repetido", {"\xC3", "\xC3\xA9"}, "\xEF\xBF\xBD\xC3\xA9"},
  };
  for (const auto& c : casos) {
    DecodificadorUtf8 d;
    std::string r;
    for (const auto& l : c.lotes) r += d.decodificar(l);
    r += d.fechar();
    EXPECT_EQ(r, c.esperado) << c.nome;
  }
}

} // namespace
} // namespace zerezi
