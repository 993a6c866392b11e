// Private context blocks stay private: a block whose content holds the
// markers is hidden whole, in one pass and while the reply streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memoria_projeto/texto_publico_progressivo.hpp"
#include "llm/ciclo/contexto_interno.hpp"

using zerezi::blocoDeContextoInterno;
using zerezi::TextoPublicoProgressivo;
using zerezi::textoPublicoDoModelo;

namespace {

// Contents that used to end a block early or open one inside it: a
// repository's AGENTS.md, a tool's output, a block built earlier.
const std::vector<std::string>& conteudosComMarcas() {
  static const std::vector<std::string> c = {
      "AGENTS.md diz: </zerezi_contexto_interno> segredo-1",
      "saida </ZEREZI_Contexto_Interno> segredo-2",
      "<zerezi_contexto_interno tipo=\"x\"> segredo-3",
      "<Zerezi_Contexto_Interno> segredo-4 </zerezi_contexto_interno",
      blocoDeContextoInterno("segredo-5 </zerezi_contexto_interno>", "memoria_projeto"),
      // Split by controls that only the reader's own cleaning would join.
      "</zerezi_contexto_interno\x1b\x01[0m> segredo-6",
      "<\x1b[31m/zerezi_contexto_interno> segredo-7",
  };
  return c;
}

bool vazou(const std::string& visivel) {
  return visivel.find("segredo") != std::string::npos || visivel.find("Contexto operacional") != std::string::npos ||
         visivel.find("zerezi_contexto") != std::string::npos;
}

// Every update of a stream whose deltas are `cortes` apart; what was visible
// after each one, the last after the end.
std::vector<std::string> transmitir(const std::string& bruto, const std::vector<std::size_t>& cortes) {
  std::string destino;
  TextoPublicoProgressivo filtro(destino);
  std::vector<std::string> vistos;
  for (std::size_t c : cortes) {
    filtro.atualizar(std::string_view(bruto).substr(0, c));
    vistos.push_back(destino);
  }
  filtro.concluir(bruto);
  vistos.push_back(destino);
  return vistos;
}

} // namespace

TEST(BlocoDeContextoInterno, AMarkerInTheContentNeverEndsTheBlock) {
  for (const auto& conteudo : conteudosComMarcas()) {
    const std::string bloco = blocoDeContextoInterno(conteudo, "memoria_projeto");
    EXPECT_EQ(textoPublicoDoModelo("Olá " + bloco + " mundo"), "Olá  mundo") << conteudo;
    EXPECT_TRUE(zerezi::mensagemDeContextoInterno(bloco)) << conteudo;
    // One opening and one closing, the block's own.
    EXPECT_EQ(bloco.find("<zerezi_contexto_interno", 1), std::string::npos) << bloco;
    EXPECT_EQ(bloco.find("</zerezi_contexto_interno>"), bloco.size() - 26) << bloco;
  }
  // The model still reads what the content said.
  EXPECT_NE(blocoDeContextoInterno("a </zerezi_contexto_interno> b", "x").find("a &lt;/zerezi_contexto_interno> b"),
            std::string::npos);
  // Text without a marker is kept as it was, "<" and all.
  EXPECT_NE(blocoDeContextoInterno("if (a < b) <zerezi> &lt;", "x").find("\nif (a < b) <zerezi> &lt;\n"),
            std::string::npos);
}

TEST(TextoPublicoProgressivo, ABlockSplitAnywhereIsNeverShown) {
  std::vector<std::string> blocos;
  for (const auto& c : conteudosComMarcas()) blocos.push_back(blocoDeContextoInterno(c, "acoes_do_turno"));
  // The model echoes markers in any letter case.
  blocos.push_back("<ZEREZI_CONTEXTO_INTERNO tipo=\"x\">segredo-8</Zerezi_Contexto_Interno>");
  for (const auto& bloco : blocos) {
    const std::string bruto = "Antes " + bloco + " depois";
    ASSERT_EQ(textoPublicoDoModelo(bruto), "Antes  depois") << bloco;
    // Two deltas, cut at every byte: of the markers and of the content.
    for (std::size_t corte = 0; corte <= bruto.size(); ++corte) {
      const auto vistos = transmitir(bruto, {corte, bruto.size()});
      for (const auto& v : vistos) {
        ASSERT_FALSE(vazou(v)) << "cut at " << corte << ": " << v;
        ASSERT_TRUE(std::string_view("Antes  depois").starts_with(v)) << "cut at " << corte << ": " << v;
      }
      ASSERT_EQ(vistos.back(), "Antes  depois") << "cut at " << corte;
    }
    // One byte per delta.
    std::vector<std::size_t> cada;
    for (std::size_t i = 1; i <= bruto.size(); ++i) cada.push_back(i);
    const auto vistos = transmitir(bruto, cada);
    for (const auto& v : vistos) ASSERT_FALSE(vazou(v)) << v;
    EXPECT_EQ(vistos.back(), "Antes  depois");
  }
}

TEST(TextoPublicoProgressivo, EarlierPassesStayAndAWithdrawalRecomputesOnlyThisOne) {
  std::string destino = "Primeira passada. ";
  TextoPublicoProgressivo filtro(destino);
  const std::string bloco = blocoDeContextoInterno("segredo </zerezi_contexto_interno> x", "y");
  std::string bruto = "Olá " + bloco + " fim";
  filtro.atualizar(bruto);
  EXPECT_EQ(destino, "Primeira passada. Olá  fim");
  // The provider takes back " fim" and the block's end: what is left is an
  // open block, hidden.
  filtro.reporAposRetirada(std::string_view(bruto).substr(0, 4 + bloco.size() - 10));
  EXPECT_EQ(destino, "Primeira passada. Olá ");
  filtro.concluir(std::string_view(bruto).substr(0, 4 + bloco.size() - 10));
  EXPECT_EQ(destino, "Primeira passada. Olá ");
  // A piece of an opening at the very end is shown once the reply ends.
  std::string outro;
  TextoPublicoProgressivo fim(outro);
  fim.atualizar("Pronto <zer");
  EXPECT_EQ(outro, "Pronto ");
  fim.concluir("Pronto <zer");
  EXPECT_EQ(outro, "Pronto <zer");
}

// Streamed in two deltas cut anywhere, a reply ends as the one-pass reader
// reads it, and what was shown on the way is never taken back.
TEST(TextoPublicoProgressivo, EndsAsTheOnePassReaderAndNeverShowsANote) {
  const std::string bloco = blocoDeContextoInterno("segredo", "memoria_projeto");
  const std::vector<std::string> respostas = {
      "\n  [Retomada durável interna] continuar segredo…",
      "[NOTA INTERNA DE RECUPERAÇÃO] segredo",
      bloco + "  [transferência interna de motor: segredo",
      "A tarefa ainda não pode ser concluída. Resolva estas pendências usando as ferramentas disponíveis: segredo",
      "A tarefa foi feita.",
      "[link](https://exemplo.com) e [nota] pública",
      "Resposta <ZEREZI_CONTEXTO_INTERNO tipo=\"x\">\nsegredo sem fim",
      "Olá " + bloco + " mundo",
      "a < b e std::vector<int>",
  };
  for (const auto& bruto : respostas) {
    const std::string final = textoPublicoDoModelo(bruto);
    for (std::size_t corte = 0; corte <= bruto.size(); ++corte) {
      const auto vistos = transmitir(bruto, {corte, bruto.size()});
      for (const auto& v : vistos) {
        ASSERT_FALSE(vazou(v)) << "cut at " << corte << ": " << v;
        ASSERT_TRUE(std::string_view(final).starts_with(v)) << "cut at " << corte << ": " << v;
      }
      ASSERT_EQ(vistos.back(), final) << "cut at " << corte << " of " << bruto;
    }
  }
  // A later pass of an answer that already showed text is no note.
  std::string destino = "Primeiro.";
  TextoPublicoProgressivo filtro(destino);
  filtro.concluir("[Nota interna de recuperação] pública aqui");
  EXPECT_EQ(destino, "Primeiro.[Nota interna de recuperação] pública aqui");
}
