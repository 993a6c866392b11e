#include <gtest/gtest.h>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"
#include "ui/bancada/resumo_painel.hpp"
#include "ui/chat/cabecalho/folha_de_compartilhar.hpp"
#include "ui/chat/cabecalho/regras_do_cabecalho.hpp"
#include "ui/chat/painel/regras_do_mosaico.hpp"
#include "ui/moldura/lateral/barra_lateral.hpp"

using namespace zerezi;

TEST(AcoesDoCabecalho, CounterWorkbenchAndSharingFollowTheConversation) {
  using cabecalho_do_chat::acoesDoCabecalho;
  const auto nenhuma = acoesDoCabecalho({.conversaAberta = false, .temMensagens = true, .naFila = 3, .filaMaxima = 10});
  EXPECT_FALSE(nenhuma.contadorDaFila);
  EXPECT_FALSE(nenhuma.bancada);
  EXPECT_FALSE(nenhuma.compartilhar) << "nothing to share without a conversation";

  const auto vazia = acoesDoCabecalho({.conversaAberta = true, .temMensagens = false, .naFila = 0, .filaMaxima = 10});
  EXPECT_FALSE(vazia.contadorDaFila) << "an empty queue shows no counter";
  EXPECT_TRUE(vazia.bancada);
  EXPECT_FALSE(vazia.compartilhar) << "a conversation without messages offers no sharing";

  const auto local = acoesDoCabecalho({.conversaAberta = true, .temMensagens = true, .naFila = 3, .filaMaxima = 10});
  EXPECT_EQ(local.contadorDaFila.value_or(""), "3/10");
  EXPECT_TRUE(local.compartilhar);
  const auto compartilhada = acoesDoCabecalho(
      {.conversaAberta = true, .temMensagens = true, .naFila = 3, .limiteCompartilhado = 6, .filaMaxima = 10});
  EXPECT_EQ(compartilhada.contadorDaFila.value_or(""), "3/6") << "a shared queue's limit wins";
}

TEST(Mosaico, DropsAreRefusedForTheOpenConversationAPresentOneAndAFullList) {
  const std::vector<std::string> duas = {"a", "b"};
  struct Caso {
    const char* oque;
    std::string id;
    std::optional<std::string> aberta;
    std::vector<std::string> lista;
    std::size_t teto;
    bool aceita;
  };
  const Caso casos[] = {
      {"a new one with room", "c", "x", duas, 3, true},
      {"no conversation open", "c", std::nullopt, duas, 3, true},
      {"the open one", "x", "x", duas, 3, false},
      {"already there", "b", "x", duas, 3, false},
      {"full", "c", "x", duas, 2, false},
      {"a ceiling of 0", "c", "x", {}, 0, false},
      {"no id", "", "x", {}, 3, false},
  };
  for (const auto& c : casos) EXPECT_EQ(mosaico::aceitaSoltar(c.id, c.aberta, c.lista, c.teto), c.aceita) << c.oque;
}

TEST(Mosaico, OtherCellsLeaveOutTheOpenConversationAndTheGridHasFourShapes) {
  EXPECT_EQ(mosaico::outrasCelulas({"a", "b", "c"}, std::string("b")), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(mosaico::outrasCelulas({"a", "b"}, std::nullopt), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(mosaico::formaDaGrade(0), mosaico::FormaDaGrade::sozinha);
  EXPECT_EQ(mosaico::formaDaGrade(1), mosaico::FormaDaGrade::umaLinha);
  EXPECT_EQ(mosaico::formaDaGrade(2), mosaico::FormaDaGrade::linhaEColuna);
  EXPECT_EQ(mosaico::formaDaGrade(3), mosaico::FormaDaGrade::duasLinhas);
  EXPECT_EQ(mosaico::formaDaGrade(7), mosaico::FormaDaGrade::duasLinhas) << "only the first three show";
}

TEST(Compartilhamento, TheNoticeSaysWhatStoppingDidAndFailuresReadClean) {
  EXPECT_EQ(compartilhar::avisoDoFim(FimDoCompartilhamento::derrubado), "Link derrubado.");
  for (auto fim : {FimDoCompartilhamento::semConta, FimDoCompartilhamento::semCopiaNoServidor,
                   FimDoCompartilhamento::semConversa})
    EXPECT_NE(compartilhar::avisoDoFim(fim), "Link derrubado.") << static_cast<int>(fim);
  EXPECT_EQ(compartilhar::textoDaFalha("Exception: Esta conversa ainda não subiu para a sua conta."),
            "Esta conversa ainda não subiu para a sua conta.");
  EXPECT_EQ(compartilhar::textoDaFalha("Falhou: Exception: x"), "Falhou: Exception: x") << "only a leading prefix";
  EXPECT_EQ(compartilhar::textoDaFalha(""), "Não consegui compartilhar.");
  EXPECT_EQ(compartilhar::textoDaFalha("Exception: "), "Não consegui compartilhar.");
}

TEST(BarraLateral, OnlyConversationRowsCarryAnIdWhenDragged) {
  EXPECT_EQ(BarraLateral::idArrastado("conversa:abc-1"), "abc-1");
  EXPECT_EQ(BarraLateral::idArrastado("grupo:hoje"), "");
  EXPECT_EQ(BarraLateral::idArrastado(""), "");
}

TEST(ResumoPainel, SourcesCountEachLinkOnceAndImagesOnlyWithALocalPath) {
  Message a("a", "c", "assistant", {ContentPart::text("x"), ContentPart::image("image/png", "/tmp/um.png")}, 1, 1);
  a.sources = {WebSource("Um", "https://um.test"), WebSource("Sem link", ""), WebSource("Um outra vez", "https://um.test")};
  Message b("b", "c", "assistant", {ContentPart::image("image/png", "")}, 2, 2);
  b.sources = {WebSource("", "https://dois.test"), WebSource("Um", "https://um.test")};
  const std::vector<const Message*> ms = {&a, &b};
  const auto fontes = resumo_painel::fontesDe(ms);
  ASSERT_EQ(fontes.size(), 2u);
  EXPECT_EQ(fontes[0].title(), "Um") << "the first of a link is kept";
  EXPECT_EQ(fontes[1].link(), "https://dois.test");
  const auto imagens = resumo_painel::imagensDe(ms);
  ASSERT_EQ(imagens.size(), 1u);
  EXPECT_EQ(imagens[0].path().value_or(""), "/tmp/um.png");
}
