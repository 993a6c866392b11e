#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/cartoes_da_tarefa/apoio.hpp"
#include "tests/ui/cartoes_da_tarefa/janela_de_teste.hpp"
#include "ui/mensagem/cartoes/cartao_de_tarefa.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::execucao;
using teste::textoDe;

namespace {

// A run that can be undone and resumed, with a diary of two entries.
const char* kInterrompida =
    R"({"etapa":"interrompida","retomada_disponivel":true,"pedido":"Arrume o site",)"
    R"("diario":[{"rotulo":"Editar index","estado":"concluida","detalhe":"index.html"},{"rotulo":"Rodar testes"}],)"
    R"("checkpoint":{"id":"t1","arquivos":[{"caminho":"/p/a","existia":true,"hash_antes":"1","hash_depois":"2"},)"
    R"({"caminho":"/p/b","existia":true,"hash_antes":"1","hash_depois":"1"}]}})";

struct CartaoDeTarefaTeste : teste::JanelaDosCartoes {
  GtkWidget* cartao(const ExecucaoDaTarefa& x, OperacoesDoCartaoDeTarefa ops = {}, bool transmitindo = false) {
    EntradasDoCartaoDeTarefa e;
    e.execucao = &x;
    e.acoes = &acoes;
    e.identidade = "m1#tarefa";
    e.transmitindo = transmitindo;
    e.operacoes = std::move(ops);
    return por(CartaoDeTarefa(e));
  }
  OperacoesDoCartaoDeTarefa todas() {
    OperacoesDoCartaoDeTarefa o;
    o.aoDesfazer = [this]() -> base::Tarefa<std::string> {
      ++desfeitos;
      if (!falhaDoDesfazer.empty()) throw std::runtime_error(falhaDoDesfazer);
      co_await base::esperar(demoraDoDesfazer);
      co_return "2 arquivo(s) restaurado(s).";
    };
    o.aoContinuar = [this] { ++continuados; };
    o.aoCancelarRetomada = [this]() -> base::Tarefa<void> {
      ++cancelados;
      co_return;
    };
    o.aoAbrirTarefas = [this] { ++tarefasAbertas; };
    o.aoAbrirAreaIsolada = [this] { ++areasAbertas; };
    return o;
  }
  void responder(gint resposta) {
    GtkWidget* d = dialogo();
    ASSERT_NE(d, nullptr);
    gtk_dialog_response(GTK_DIALOG(d), resposta);
    teste::girar(5ms);
  }

  std::vector<AcaoDaIa> acoes;
  int desfeitos = 0, continuados = 0, cancelados = 0, tarefasAbertas = 0, areasAbertas = 0;
  std::string falhaDoDesfazer;
  std::chrono::milliseconds demoraDoDesfazer{0};
};

// The keyed parts under the card: the buttons and named sections it shows.
std::set<std::string> partes(GtkWidget* raiz) {
  static const std::set<std::string> kChaves = {"abrir-plano-da-tarefa", "cartao-tarefa-corpo", "abrir-area-isolada",
                                                "criterios-de-conclusao", "desfazer-turno", "continuar-com-seguranca",
                                                "revisar-diario", "cancelar-retomada"};
  std::set<std::string> r;
  for (GtkWidget* w : teste::todos(raiz, [](GtkWidget* w) { return kChaves.count(gtk_widget_get_name(w)) > 0; }))
    r.insert(gtk_widget_get_name(w));
  return r;
}

} // namespace

TEST_F(CartaoDeTarefaTeste, TheOpenBodyShowsWhatTheStageAndTheCallbacksAllow) {
  const std::string prova =
      R"("comprovante":{"estado":"concluida","persistencia_confirmada":true,"acoes_confirmadas":1,"falhas":[],"pendencias":[]})";
  struct Caso {
    std::string json;
    bool comOperacoes;
    std::set<std::string> partes;
  } casos[] = {
      {R"({"etapa":"executando"})", true, {"abrir-plano-da-tarefa", "cartao-tarefa-corpo", "abrir-area-isolada"}},
      {kInterrompida, true,
       {"abrir-plano-da-tarefa", "cartao-tarefa-corpo", "abrir-area-isolada", "desfazer-turno",
        "continuar-com-seguranca", "revisar-diario", "cancelar-retomada"}},
      // Without callbacks only the diary review stays of the actions.
      {kInterrompida, false, {"cartao-tarefa-corpo", "revisar-diario"}},
      // Concluded by its proof: no resume even with resume still flagged.
      {R"({"etapa":"verificando","retomada_disponivel":true,"criterios":["Executar x"],)" + prova + "}", true,
       {"abrir-plano-da-tarefa", "cartao-tarefa-corpo", "abrir-area-isolada", "criterios-de-conclusao"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.json);
    EstadoDasSanfonas::instance().limpar();
    const auto x = execucao(c.json);
    GtkWidget* w = cartao(x, c.comOperacoes ? todas() : OperacoesDoCartaoDeTarefa{});
    EXPECT_EQ(achar(w, "cartao-tarefa-corpo"), nullptr) << "a new card starts closed";
    clicar(w, "cartao-tarefa-cabecalho");
    EXPECT_EQ(partes(w), c.partes);
    gtk_widget_destroy(w);
  }
}

TEST_F(CartaoDeTarefaTeste, UndoAsksFirstCountsOnlyChangedFilesAndShowsTheResult) {
  const auto x = execucao(kInterrompida);
  GtkWidget* w = cartao(x, todas());
  clicar(w, "cartao-tarefa-cabecalho");

  clicar(w, "desfazer-turno");
  GtkWidget* d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_widget_get_name(d), "confirmar-desfazer");
  EXPECT_EQ(textoDe(achar(d, "texto-do-dialogo")),
            "1 arquivo(s) voltarão ao estado anterior. Se algum deles mudou depois, o Zerezi não vai sobrescrever.");
  responder(GTK_RESPONSE_DELETE_EVENT);
  EXPECT_EQ(desfeitos, 0) << "closing the question is a no";

  clicar(w, "desfazer-turno");
  responder(GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(desfeitos, 1);
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos().empty(); }, 2s));
  EXPECT_EQ(avisos().front(), "2 arquivo(s) restaurado(s).");

  falhaDoDesfazer = "Não desfiz: há arquivo alterado depois deste turno.";
  clicar(w, "desfazer-turno");
  responder(GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return avisos().size() == 2; }, 2s));
  EXPECT_EQ(avisos().front(), falhaDoDesfazer) << "a failure is a notice, never thrown into the view";
}

TEST_F(CartaoDeTarefaTeste, AResultThatComesAfterTheCardWentAwayIsDropped) {
  const auto x = execucao(kInterrompida);
  demoraDoDesfazer = 80ms;
  GtkWidget* w = cartao(x, todas());
  clicar(w, "cartao-tarefa-cabecalho");
  clicar(w, "desfazer-turno");
  responder(GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(desfeitos, 1);
  gtk_widget_destroy(w);
  teste::girar(200ms);
  EXPECT_TRUE(avisos().empty());
}

TEST_F(CartaoDeTarefaTeste, ResumeButtonsContinueCancelAfterAskingAndReviewTheDiary) {
  const auto x = execucao(kInterrompida);
  GtkWidget* w = cartao(x, todas());
  clicar(w, "cartao-tarefa-cabecalho");
  clicar(w, "continuar-com-seguranca");
  EXPECT_EQ(continuados, 1) << "continuing asks nothing";

  clicar(w, "cancelar-retomada");
  EXPECT_STREQ(gtk_widget_get_name(dialogo()), "confirmar-cancelamento");
  responder(GTK_RESPONSE_CANCEL);
  EXPECT_EQ(cancelados, 0);
  clicar(w, "cancelar-retomada");
  responder(GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(cancelados, 1);

  clicar(w, "revisar-diario");
  GtkWidget* diario = dialogo();
  ASSERT_NE(diario, nullptr);
  const auto entradas = teste::todos(diario, [](GtkWidget* e) { return std::string("entrada-do-diario") == gtk_widget_get_name(e); });
  ASSERT_EQ(entradas.size(), 2u);
  EXPECT_EQ(textoDe(achar(entradas[0], "titulo-da-entrada")), "Editar index");
  EXPECT_EQ(textoDe(achar(entradas[0], "subtitulo-da-entrada")), "Confirmado\nindex.html");
  EXPECT_EQ(textoDe(achar(entradas[1], "subtitulo-da-entrada")), "Estado incerto");
  responder(GTK_RESPONSE_CLOSE);
  EXPECT_EQ(dialogo(), nullptr);

  clicar(w, "abrir-plano-da-tarefa");
  clicar(w, "abrir-area-isolada");
  EXPECT_EQ(tarefasAbertas, 1);
  EXPECT_EQ(areasAbertas, 1);
}

TEST_F(CartaoDeTarefaTeste, TheHeaderSpinsWhileStreamingAndStopsMidwayAfter) {
  auto x = execucao(R"({"etapa":"executando","pedido":"Arrume o site"})");
  EntradasDoCartaoDeTarefa e;
  e.execucao = &x;
  e.acoes = &acoes;
  e.identidade = "m1#tarefa";
  e.transmitindo = true;
  GtkWidget* w = por(CartaoDeTarefa(e));
  GtkWidget* cab = achar(w, "cartao-tarefa-cabecalho");
  EXPECT_NE(achar(cab, "icone-em-curso"), nullptr);
  EXPECT_EQ(textoDe(achar(cab, "titulo-do-cartao")), "Executando a tarefa");
  EXPECT_EQ(textoDe(achar(cab, "detalhe-do-cartao")), "Arrume o site");

  e.transmitindo = false;
  atualizarCartaoDeTarefa(w, e);
  cab = achar(w, "cartao-tarefa-cabecalho");
  EXPECT_EQ(achar(cab, "icone-em-curso"), nullptr);
  GtkWidget* icone = achar(cab, "icone-de-atividade");
  ASSERT_NE(icone, nullptr);
  EXPECT_STREQ(static_cast<const char*>(g_object_get_data(G_OBJECT(icone), "icone")), "pause-circle");
  EXPECT_EQ(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(icone), "cor")), 0xFFB45309u);
  EXPECT_EQ(textoDe(achar(cab, "titulo-do-cartao")), "Parou antes de terminar");

  // Opened once, a card of the same key comes back open.
  clicar(w, "cartao-tarefa-cabecalho");
  GtkWidget* outro = por(CartaoDeTarefa(e));
  EXPECT_NE(achar(outro, "cartao-tarefa-corpo"), nullptr);
}
