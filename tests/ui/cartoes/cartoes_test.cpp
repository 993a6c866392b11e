#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/cartoes/cartao_de_ferramentas.hpp"
#include "ui/mensagem/cartoes/linha_de_acao.hpp"
#include "ui/mensagem/cartoes/linha_em_curso.hpp"
#include "ui/mensagem/message_view.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

AcaoDaIa acao(const std::string& ferramenta, const std::string& detalhe = "", const std::string& diferenca = "",
              bool ok = true, std::optional<std::int64_t> apos = std::nullopt) {
  AcaoDaIa::Campos c;
  c.ferramenta = ferramenta;
  c.rotulo = ferramenta + " " + detalhe;
  c.detalhe = detalhe;
  c.diferenca = diferenca;
  c.ok = ok;
  c.aposTexto = apos;
  return AcaoDaIa(c);
}

std::vector<GtkWidget*> chamados(GtkWidget* raiz, const std::string& nome) {
  return teste::todos(raiz, [&](GtkWidget* w) { return nome == gtk_widget_get_name(w); });
}

struct Cartoes : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    EstadoDasSanfonas::instance().limpar();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 700, 500);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  Message resposta(std::vector<AcaoDaIa> acoes, const std::string& status = "completed") {
    Message m("m" + std::to_string(++n), "c1", "assistant", {ContentPart::text("Feito.")}, 1000, 2000);
    m.status = status;
    m.acoes = std::move(acoes);
    return m;
  }
  GtkWidget* mostrar(const Message& m, bool transmitindo = false) {
    EntradasDaMensagem e;
    e.message = &m;
    e.transmitindo = transmitindo;
    GtkWidget* v = MessageView(*estado, e);
    gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
    teste::girar(5ms);
    return v;
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(2ms);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  int n = 0;
};

} // namespace

TEST_F(Cartoes, AToolCardOpensOnItsHeaderAndComesBackAsItWasLeft) {
  const Message m = resposta({acao("ler_arquivo", "a.txt"), acao("listar_pasta", "src", "", false)});
  GtkWidget* v = mostrar(m);
  GtkWidget* cartao = achar(v, "cartao-de-ferramentas");
  ASSERT_NE(cartao, nullptr);
  EXPECT_EQ(textoDe(achar(cartao, "titulo-do-cartao")), "2 ferramentas");
  EXPECT_EQ(textoDe(achar(cartao, "detalhe-do-cartao")), "1 falha");
  EXPECT_EQ(achar(cartao, "corpo-do-cartao"), nullptr) << "finished tool cards start closed";

  clicar(cartao, "cabecalho-do-cartao");
  EXPECT_EQ(chamados(cartao, "linha-de-acao").size(), 2u);
  EXPECT_NE(achar(cartao, "seta-aberta"), nullptr);

  // The same message drawn again: open, as the person left it.
  GtkWidget* outra = mostrar(m);
  EXPECT_NE(achar(achar(outra, "cartao-de-ferramentas"), "corpo-do-cartao"), nullptr);
  // The chevron at the end of the row toggles as well.
  clicar(achar(outra, "cartao-de-ferramentas"), "seta-aberta");
  EXPECT_EQ(achar(achar(outra, "cartao-de-ferramentas"), "corpo-do-cartao"), nullptr);

  // Without a key nothing is remembered.
  const std::vector<AcaoDaIa> acoes{acao("ler_arquivo")};
  GtkWidget* semChave = CartaoDeFerramentas(*store, {&acoes, {}, std::nullopt, ""});
  gtk_box_pack_start(GTK_BOX(caixa), semChave, FALSE, FALSE, 0);
  clicar(semChave, "cabecalho-do-cartao");
  EXPECT_NE(achar(semChave, "corpo-do-cartao"), nullptr);
  GtkWidget* denovo = CartaoDeFerramentas(*store, {&acoes, {}, std::nullopt, ""});
  gtk_box_pack_start(GTK_BOX(caixa), denovo, FALSE, FALSE, 0);
  EXPECT_EQ(achar(denovo, "corpo-do-cartao"), nullptr);
}

TEST_F(Cartoes, WithTheSettingOffToolCardsStartOpen) {
  base::rodar(store->setRecolherFerramentasConcluidas(false));
  GtkWidget* v = mostrar(resposta({acao("ler_arquivo")}));
  EXPECT_NE(achar(achar(v, "cartao-de-ferramentas"), "corpo-do-cartao"), nullptr);
}

TEST_F(Cartoes, ToolsAtDifferentPlacesMakeOneCardEach) {
  GtkWidget* v = mostrar(resposta({acao("a", "", "", true, 0), acao("b", "", "", true, 3), acao("c", "", "", true, 3)}));
  const auto cartoes = chamados(v, "cartao-de-ferramentas");
  ASSERT_EQ(cartoes.size(), 2u);
  EXPECT_EQ(textoDe(achar(cartoes[0], "titulo-do-cartao")), "1 ferramenta");
  EXPECT_EQ(textoDe(achar(cartoes[1], "titulo-do-cartao")), "2 ferramentas");
  // Called before any text, the first group stands above it.
  EXPECT_EQ(achar(achar(v, "ferramentas-0"), "cartao-de-ferramentas"), cartoes[0]);
}

TEST_F(Cartoes, RunningCallsSpinClosedAndCountTheLinesReceivedOpen) {
  const std::vector<AcaoDaIa> acoes{acao("ler_arquivo"), acao("ler_arquivo")};
  EntradasDoCartaoDeFerramentas e{&acoes, {"Escrevendo a.txt"}, std::make_pair(std::string("a.txt"), std::int64_t(40)),
                                  "m9#ferramentas-0"};
  GtkWidget* cartao = CartaoDeFerramentas(*store, e);
  gtk_box_pack_start(GTK_BOX(caixa), cartao, FALSE, FALSE, 0);
  EXPECT_EQ(textoDe(achar(cartao, "titulo-do-cartao")), "Usando 3 ferramentas");
  EXPECT_EQ(textoDe(achar(cartao, "detalhe-do-cartao")), "Escrevendo a.txt...");
  EXPECT_NE(achar(achar(cartao, "cabecalho-do-cartao"), "icone-em-curso"), nullptr);

  clicar(cartao, "cabecalho-do-cartao");
  EXPECT_EQ(achar(cartao, "detalhe-do-cartao"), nullptr);
  EXPECT_EQ(achar(achar(cartao, "cabecalho-do-cartao"), "icone-em-curso"), nullptr);
  GtkWidget* linha = achar(cartao, "linha-em-curso");
  ASSERT_NE(linha, nullptr);
  EXPECT_EQ(textoDe(achar(linha, "rotulo-em-curso")), "Escrevendo a.txt...");
  ASSERT_TRUE(teste::esperarAte([&] { return contagemMostrada(linha) == 40; }, 3s));
  EXPECT_EQ(textoDe(achar(achar(linha, "contagem-recebida"), "diferenca-mais")), "+40");

  // More lines: the same line counts on from where it is.
  e.escrevendo->second = 50;
  atualizarCartaoDeFerramentas(cartao, e);
  EXPECT_EQ(achar(cartao, "linha-em-curso"), linha);
  ASSERT_TRUE(teste::esperarAte([&] { return contagemMostrada(linha) == 50; }, 3s));
}

TEST_F(Cartoes, AnInProgressLineWithoutProgressShowsNoCount) {
  GtkWidget* linha = LinhaEmCurso({"Pensando", std::make_pair(std::string("a.txt"), std::int64_t(0))});
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  teste::girar(50ms);
  EXPECT_EQ(achar(linha, "contagem-recebida"), nullptr);
}

TEST_F(Cartoes, TheLiveAnswerShowsWhatTheCreatorSaysIsRunning) {
  Message m = resposta({}, "streaming");
  EntradasDaMensagem e;
  e.message = &m;
  e.transmitindo = true;
  e.ferramentasEmCurso = {{0, "Lendo src"}};
  GtkWidget* v = MessageView(*estado, e);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  EXPECT_EQ(textoDe(achar(v, "titulo-do-cartao")), "Usando 1 ferramenta");
  e.ferramentasEmCurso.clear();
  m.status = "completed";
  m.acoes = {acao("ler_arquivo", "src")};
  atualizarMessageView(v, e);
  EXPECT_EQ(textoDe(achar(v, "titulo-do-cartao")), "1 ferramenta");
}

TEST_F(Cartoes, TheEditsCardListsFourFilesFirstAndReviewsInline) {
  std::vector<AcaoDaIa> acoes;
  for (int i = 0; i < 7; ++i) acoes.push_back(acao("editar_arquivo", "/p/f" + std::to_string(i) + ".txt", i ? "+1 -0" : "+12 -3"));
  acoes.push_back(acao("ler_arquivo", "/p/leia.txt"));
  GtkWidget* v = mostrar(resposta(acoes));
  GtkWidget* cartao = achar(v, "cartao-de-edicoes");
  ASSERT_NE(cartao, nullptr);
  EXPECT_EQ(textoDe(achar(cartao, "titulo-do-cartao")), "Editou 7 arquivos");
  GtkWidget* total = chamados(achar(cartao, "linha-de-bloco"), "diferenca").back();
  EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(total), "texto")), "+18 -3");
  EXPECT_EQ(achar(cartao, "corpo-do-cartao"), nullptr);

  clicar(cartao, "cabecalho-do-cartao");
  EXPECT_EQ(chamados(cartao, "linha-de-acao").size(), 4u);
  EXPECT_EQ(textoDe(achar(cartao, "mais-arquivos")), "Mostrar mais 3 arquivos");
  clicar(cartao, "mais-arquivos");
  EXPECT_EQ(chamados(cartao, "linha-de-acao").size(), 7u);
  EXPECT_EQ(textoDe(achar(cartao, "mais-arquivos")), "Recolher arquivos");
  clicar(cartao, "mais-arquivos");
  EXPECT_EQ(chamados(cartao, "linha-de-acao").size(), 4u);

  // Closed again, "Revisar" opens the card with every row open.
  clicar(cartao, "cabecalho-do-cartao");
  clicar(cartao, "revisar-edicoes");
  EXPECT_EQ(chamados(cartao, "linha-de-acao").size(), 7u);
  EXPECT_EQ(chamados(cartao, "corpo-da-acao").size(), 7u);
  EXPECT_EQ(textoDe(achar(cartao, "revisar-edicoes")), "Recolher");
  clicar(cartao, "revisar-edicoes");
  EXPECT_EQ(chamados(cartao, "corpo-da-acao").size(), 0u);
  EXPECT_EQ(chamados(cartao, "linha-de-acao").size(), 7u);
  EXPECT_EQ(textoDe(achar(cartao, "revisar-edicoes")), "Revisar");
}

TEST_F(Cartoes, AnActionRowOpensOnlyWithSomethingToShowAndOffersTestsForPages) {
  AcaoDaIa::Campos vazia;
  vazia.ferramenta = "pensar";
  vazia.rotulo = "Pensou";
  const AcaoDaIa semNada(vazia);
  GtkWidget* a = LinhaDeAcao({&semNada, false});
  gtk_box_pack_start(GTK_BOX(caixa), a, FALSE, FALSE, 0);
  EXPECT_EQ(achar(a, "seta-fechada"), nullptr);
  clicar(a, "cabecalho-da-acao");
  EXPECT_EQ(achar(a, "corpo-da-acao"), nullptr);

  const AcaoDaIa pagina = acao("editar_arquivo", "/home/u/areas_de_tarefa/t1/site/index.html", "+2 -1");
  GtkWidget* b = LinhaDeAcao({&pagina, false});
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  clicar(b, "cabecalho-da-acao");
  EXPECT_EQ(textoDe(achar(b, "detalhe-da-acao")), "Área temporária do Zerezi → Projeto/site/index.html");
  EXPECT_NE(achar(b, "testar-no-navegador"), nullptr);
  // A file missing here is reported, nothing opened.
  clicar(b, "testar-no-navegador");

  const AcaoDaIa falhou = acao("editar_arquivo", "/p/index.html", "+2 -1", false);
  GtkWidget* c = LinhaDeAcao({&falhou, true});
  gtk_box_pack_start(GTK_BOX(caixa), c, FALSE, FALSE, 0);
  EXPECT_NE(achar(c, "corpo-da-acao"), nullptr) << "created open";
  EXPECT_EQ(achar(c, "testar-no-navegador"), nullptr);
  // Rebuilt with the same flag the person's choice stays; another flag wins.
  clicar(c, "cabecalho-da-acao");
  atualizarLinhaDeAcao(c, {&falhou, true});
  EXPECT_EQ(achar(c, "corpo-da-acao"), nullptr);
  atualizarLinhaDeAcao(c, {&falhou, false});
  atualizarLinhaDeAcao(c, {&falhou, true});
  EXPECT_NE(achar(c, "corpo-da-acao"), nullptr);
}

TEST_F(Cartoes, TheTaskCardKeepsAShownConclusionAndItsSectionsStartClosed) {
  Message m = resposta({});
  m.execucao = ExecucaoDaTarefa::fromJson(std::string(R"({"etapa":"executando","pedido":"Arrume o site"})"));
  EntradasDaMensagem e;
  e.message = &m;
  GtkWidget* v = MessageView(*estado, e);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  GtkWidget* cartao = achar(v, "cartao-tarefa-slim");
  ASSERT_NE(cartao, nullptr);
  EXPECT_NE(achar(v, "acoes-" + m.id()), nullptr);
  EXPECT_EQ(textoDe(achar(cartao, "titulo-do-cartao")), "Parou antes de terminar");
  EXPECT_EQ(textoDe(achar(cartao, "detalhe-do-cartao")), "Arrume o site");
  EXPECT_EQ(achar(cartao, "cartao-tarefa-corpo"), nullptr);

  m.execucao = ExecucaoDaTarefa::fromJson(std::string(
      R"({"etapa":"concluida","evidencias":["a","b","c","d","e"]})"));
  atualizarMessageView(v, e);
  EXPECT_EQ(textoDe(achar(cartao, "titulo-do-cartao")), "Tarefa concluída");
  m.execucao = ExecucaoDaTarefa::fromJson(std::string(
      R"({"etapa":"transferida","evidencias":["a","b","c","d","e"]})"));
  atualizarMessageView(v, e);
  EXPECT_EQ(textoDe(achar(cartao, "titulo-do-cartao")), "Tarefa concluída");

  clicar(cartao, "cartao-tarefa-cabecalho");
  GtkWidget* secao = achar(cartao, "secao-da-tarefa");
  ASSERT_NE(secao, nullptr);
  EXPECT_EQ(textoDe(achar(secao, "titulo-da-secao")), "Evidências executadas · 5");
  EXPECT_EQ(achar(secao, "linha-da-secao"), nullptr);
  clicar(secao, "alternar-secao");
  EXPECT_EQ(chamados(secao, "linha-da-secao").size(), 5u);

  // Drawn anew for the same message: the card and the section come back open.
  GtkWidget* outra = mostrar(m);
  GtkWidget* denovo = achar(outra, "cartao-tarefa-slim");
  EXPECT_NE(achar(denovo, "cartao-tarefa-corpo"), nullptr);
  EXPECT_EQ(chamados(achar(denovo, "secao-da-tarefa"), "linha-da-secao").size(), 5u);
}

TEST(EstadoVisual, ATaskWithAValidProofIsFinalWhateverItsStoredStage) {
  Message m("m1", "c1", "assistant", {ContentPart::text("x")}, 1, 1);
  m.status = "streaming";
  m.execucao = ExecucaoDaTarefa::fromJson(std::string(R"({"etapa":"verificando"})"));
  EXPECT_FALSE(mensagemTemEstadoVisualFinal(m));
  m.execucao = ExecucaoDaTarefa::fromJson(std::string(
      R"({"etapa":"verificando","comprovante":{"estado":"concluida","persistencia_confirmada":true,)"
      R"("acoes_confirmadas":1,"falhas":[],"pendencias":[]}})"));
  EXPECT_TRUE(mensagemTemEstadoVisualFinal(m));
}
