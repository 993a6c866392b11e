// Loading the library page from a real database: pages of rows, narrow
// filters, loads that overlap a filter change, account changes and search.
#include <gtest/gtest.h>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/biblioteca/apoio_da_biblioteca.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

using namespace zerezi;
using namespace zerezi::biblioteca_ui;

namespace {

constexpr std::int64_t kDia = 24LL * 3600 * 1000;

struct CargaDaBiblioteca : teste::ComBiblioteca {};

TEST_F(CargaDaBiblioteca, ThirtyFilesInTheNewestRowsShowAtOnceAndLoadMoreGoesOnFromRow24) {
  auto c = conversa("Fotos");
  // 24 newest messages hold 30 files (six hold two); 5 older messages one each.
  for (int i = 0; i < 29; ++i) {
    std::vector<ContentPart> partes{imagem("f" + std::to_string(i) + "a.png")};
    if (i < 6) partes.push_back(imagem("f" + std::to_string(i) + "b.png"));
    mensagem(c, "user", std::move(partes), 100000 - i);
  }
  abrir();
  EXPECT_EQ(e().itens.size(), 30u);
  EXPECT_EQ(e().proximoOffset, 24);
  EXPECT_TRUE(e().temMais);
  EXPECT_EQ(e().itens.front().nome, "f0a.png") << "newest first";
  EXPECT_TRUE(texto("biblioteca-subtitulo").ends_with(" · 30+ itens")) << texto("biblioteca-subtitulo");
  ASSERT_TRUE(w("biblioteca-carregar-mais"));

  gtk_button_clicked(GTK_BUTTON(w("biblioteca-carregar-mais")));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(e().itens.size(), 35u);
  EXPECT_FALSE(e().temMais);
  EXPECT_EQ(e().itens.back().nome, "f28a.png");
  EXPECT_TRUE(texto("biblioteca-subtitulo").ends_with(" · 35 itens")) << texto("biblioteca-subtitulo");
  EXPECT_FALSE(w("biblioteca-carregar-mais"));
  EXPECT_EQ(texto("biblioteca-fim"), t("Fim da biblioteca"));
}

TEST_F(CargaDaBiblioteca, TheSubtitleCountsOneItemAndTheBoundPageItsOwnConversationOnly) {
  auto a = conversa("A");
  auto b = conversa("B");
  mensagem(a, "user", {imagem("so.png")}, 10);
  mensagem(b, "user", {imagem("outra.png")}, 20);
  abrir(a.id(), true);
  EXPECT_EQ(nomes(), std::vector<std::string>{"so.png"});
  EXPECT_EQ(texto("biblioteca-escopo"), t("Arquivos desta conversa"));
  EXPECT_EQ(texto("biblioteca-subtitulo"),
            std::string(t("Só o que nasceu nesta conversa, em todos os seus aparelhos.")) + " · 1 item");
}

TEST_F(CargaDaBiblioteca, ANarrowFilterReadsEightPagesAtMostAndStillOffersMore) {
  auto c = conversa("Muitas");
  ContentPart::Campos d;
  d.type = "doc";
  d.path = imagem("x.png").path();
  d.nome = "relatorio.pdf";
  d.mime = "application/pdf";
  mensagem(c, "user", {ContentPart(d)}, 1);  // the oldest row: number 251
  mensagem(c, "user", {ContentPart(d)}, 2);
  for (int i = 0; i < 249; ++i) mensagem(c, "user", {imagem("i.png")}, 1000 + i);
  abrir();
  e().alternarTipo(TipoDoArquivo::documento);
  ASSERT_TRUE(carregou());
  EXPECT_TRUE(e().itens.empty());
  EXPECT_EQ(e().proximoOffset, 8 * 24) << "one load stops after eight reads";
  EXPECT_TRUE(e().temMais);
  EXPECT_TRUE(w("biblioteca-carregar-mais")) << "the empty result still offers more";

  e().carregarMais();
  ASSERT_TRUE(carregou());
  EXPECT_EQ(nomes(), (std::vector<std::string>{"relatorio.pdf", "relatorio.pdf"}));
  EXPECT_FALSE(e().temMais);
}

TEST_F(CargaDaBiblioteca, ATypeTapDuringALoadIsIgnoredAndAPeriodReloadsAfterItDroppingItsResult) {
  auto c = conversa("Datas");
  const std::int64_t agora = NucleoDoEstado::nowMs();
  mensagem(c, "user", {imagem("antiga.png")}, agora - 40 * kDia);
  mensagem(c, "user", {imagem("hoje.png")}, agora);
  abrir();
  ASSERT_EQ(e().itens.size(), 2u);

  e().recarregar();
  ASSERT_TRUE(e().carregando);
  e().alternarTipo(TipoDoArquivo::imagem);
  EXPECT_TRUE(e().filtro.vazio()) << "a type tap during a load does nothing";
  e().adotarPeriodo(PeriodoBiblioteca::hoje, limitesDoPeriodo(PeriodoBiblioteca::hoje, agora));
  EXPECT_TRUE(e().recargaPendente);
  ASSERT_TRUE(teste::esperarAte([&] { return !e().carregando && !e().recargaPendente; }));
  ASSERT_TRUE(carregou());
  EXPECT_EQ(nomes(), std::vector<std::string>{"hoje.png"});
  EXPECT_EQ(e().periodo, PeriodoBiblioteca::hoje);
}

TEST_F(CargaDaBiblioteca, TheChipsNarrowTheListAndATapOnTheActiveOriginGoesBack) {
  auto c = conversa("Chips");
  ContentPart::Campos d;
  d.type = "doc";
  d.path = imagem("x.png").path();
  d.nome = "notas.pdf";
  d.mime = "application/pdf";
  mensagem(c, "user", {imagem("foto.png"), ContentPart(d)}, 10);
  abrir();
  ASSERT_EQ(e().itens.size(), 2u);
  auto tocar = [&](const char* nome) {
    GtkWidget* b = w(nome);
    ASSERT_TRUE(b && GTK_IS_BUTTON(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    ASSERT_TRUE(carregou());
  };
  tocar("biblioteca-tipo-documento");
  EXPECT_EQ(nomes(), std::vector<std::string>{"notas.pdf"});
  tocar("biblioteca-tipo-documento");
  EXPECT_EQ(e().itens.size(), 2u);
  tocar("biblioteca-origem-geradas");
  EXPECT_TRUE(e().itens.empty());
  EXPECT_FALSE(teste::todos(pagina, [](GtkWidget* x) {
                 return GTK_IS_LABEL(x) && teste::textoDe(x) == t("Nada neste filtro");
               }).empty());
  tocar("biblioteca-origem-geradas");
  EXPECT_EQ(e().filtro.origem, OrigemDoFiltro::todas);
  EXPECT_EQ(e().itens.size(), 2u);
}

TEST_F(CargaDaBiblioteca, PeriodBoundsStartAtLocalMidnight) {
  const std::int64_t agora = NucleoDoEstado::nowMs();
  const std::int64_t meiaNoite = _inicioDoDia(agora);
  EXPECT_LE(meiaNoite, agora);
  EXPECT_GT(meiaNoite + kDia + 3600 * 1000, agora);
  struct Caso {
    PeriodoBiblioteca p;
    std::optional<std::int64_t> inicio, fim;
  } casos[] = {
      {PeriodoBiblioteca::todas, std::nullopt, std::nullopt},
      {PeriodoBiblioteca::hoje, meiaNoite, meiaNoite + kDia},
      {PeriodoBiblioteca::seteDias, meiaNoite - 6 * kDia, meiaNoite + kDia},
      {PeriodoBiblioteca::trintaDias, meiaNoite - 29 * kDia, meiaNoite + kDia},
  };
  for (const auto& c : casos) {
    auto l = limitesDoPeriodo(c.p, agora);
    EXPECT_EQ(l.inicio, c.inicio) << static_cast<int>(c.p);
    EXPECT_EQ(l.fim, c.fim) << static_cast<int>(c.p);
  }
}

TEST_F(CargaDaBiblioteca, SigningInElsewhereEmptiesResetsAndReloadsAndSigningOutLeavesItEmpty) {
  auto c = conversa("Minha");
  mensagem(c, "user", {imagem("a.png")}, 10);
  abrir();
  ASSERT_EQ(e().itens.size(), 1u);
  e().busca = "a";
  e().escolherOrigem(OrigemDoFiltro::enviadas);
  ASSERT_TRUE(carregou());
  const auto geracao = e().geracao;

  auto& conta = sincronizacaoDaConta(*estado);
  conta.conta = ZuAccount{.id = "outra"};
  nucleo(*estado).notifyListeners();
  EXPECT_GT(e().geracao, geracao);
  EXPECT_TRUE(e().filtro.vazio());
  EXPECT_TRUE(e().busca.empty());
  ASSERT_TRUE(carregou());
  EXPECT_EQ(e().itens.size(), 1u) << "reloaded under the new account";

  conta.conta.reset();
  nucleo(*estado).notifyListeners();
  teste::esvaziar();
  EXPECT_TRUE(e().itens.empty());
  EXPECT_FALSE(e().carregando) << "a sign-out does not reload";
}

TEST_F(CargaDaBiblioteca, SearchMatchesConversationTitlesAndNothingShowsNothingFound) {
  auto viagem = conversa("Viagem a Lisboa");
  auto outra = conversa("Trabalho");
  mensagem(viagem, "user", {imagem("img1.png"), imagem("img2.png")}, 10);
  mensagem(outra, "user", {imagem("lisboa-nao.png")}, 5);
  mensagem(outra, "user", {imagem("planilha.png")}, 20);
  abrir();
  ASSERT_EQ(e().itens.size(), 4u);
  const std::string subtitulo = texto("biblioteca-subtitulo");

  gtk_entry_set_text(GTK_ENTRY(w("biblioteca-busca")), "  VIAGEM ");
  teste::esvaziar();
  std::vector<std::string> vistos;
  for (const auto& i : e()._visiveis()) vistos.push_back(i.nome);
  EXPECT_EQ(vistos, (std::vector<std::string>{"img1.png", "img2.png"}));

  gtk_entry_set_text(GTK_ENTRY(w("biblioteca-busca")), "nada-disso");
  teste::esvaziar();
  EXPECT_TRUE(teste::achar(pagina, "biblioteca-grade") == nullptr);
  EXPECT_FALSE(teste::todos(pagina, [](GtkWidget* x) {
                 return GTK_IS_LABEL(x) && teste::textoDe(x) == t("Nada encontrado");
               }).empty());
  EXPECT_FALSE(w("biblioteca-fim")) << "the footer goes with the items";
  EXPECT_EQ(texto("biblioteca-subtitulo"), subtitulo) << "the count is of loaded items";
  EXPECT_EQ(e().itens.size(), 4u);
}

} // namespace
