#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/deep_links/deep_links.hpp"
#include "app/janela/navegador.hpp"
#include "app/janela/perguntas_na_tela.hpp"
#include "base/fluxo.hpp"
#include "inicio/manipuladores.hpp"
#include "motor/mensageiro.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

using namespace zerezi;

namespace {

using teste::NavegadorDeTeste;

GtkWindow* dialogoAberto() {
  GtkWindow* achado = nullptr;
  GList* todas = gtk_window_list_toplevels();
  for (GList* l = todas; l; l = l->next) {
    auto* w = GTK_WIDGET(l->data);
    if (g_strcmp0(gtk_widget_get_name(w), "dialogo_pareamento_executor") == 0 && gtk_widget_get_visible(w))
      achado = GTK_WINDOW(w);
  }
  g_list_free(todas);
  return achado;
}

struct Confirmacao : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_widget_show(GTK_WIDGET(janela));
    navegador = std::make_unique<NavegadorDeTeste>(janela);
    Navegador::definirRaiz(navegador.get());
    perguntasNaTela().pareamento = perguntarPareamentoNoDialogo;
  }
  void TearDown() override {
    perguntasNaTela().pareamento = {};
    Navegador::definirRaiz(nullptr);
    if (janela) gtk_widget_destroy(GTK_WIDGET(janela));
  }

  // Asks, waits for the dialog and hands it to `responder`; the answer given.
  std::optional<bool> perguntar(const std::function<void(GtkWindow*)>& responder) {
    std::optional<bool> resposta;
    auto pergunta = [&]() -> base::Tarefa<void> {
      auto t = perguntarPareamentoNaTela({}, "Relatório de vendas");
      resposta = co_await std::move(t);
    };
    base::EscopoDeTarefas escopo;
    escopo.disparar(pergunta(), "pergunta");
    if (!teste::esperarAte([] { return dialogoAberto() != nullptr; })) return std::nullopt;
    responder(dialogoAberto());
    teste::esperarAte([&] { return resposta.has_value(); });
    return resposta;
  }

  GtkWindow* janela = nullptr;
  std::unique_ptr<NavegadorDeTeste> navegador;
};

void clicar(GtkWindow* dialogo, int resposta) {
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialogo), resposta)));
}

void textosDosAvisos(GtkWidget* w, std::vector<std::string>& textos) {
  if (GTK_IS_LABEL(w) && g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0)
    textos.emplace_back(gtk_label_get_text(GTK_LABEL(w)));
  if (GTK_IS_CONTAINER(w)) {
    gtk_container_forall(
        GTK_CONTAINER(w),
        [](GtkWidget* filho, gpointer d) { textosDosAvisos(filho, *static_cast<std::vector<std::string>*>(d)); },
        &textos);
  }
}

// The main process's own handlers over a window whose overlay takes the notices.
struct PareamentoNoProcessoPrincipal : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    janela = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    sobreposicao = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(GTK_WIDGET(janela));
    navegador = std::make_unique<NavegadorDeTeste>(janela);
    Navegador::definirRaiz(navegador.get());
    FaixasDoTopo::instalar([this] { return sobreposicao; });
  }
  void TearDown() override {
    FaixasDoTopo::instalar({});
    Navegador::definirRaiz(nullptr);
    navegador.reset();
    gtk_widget_destroy(GTK_WIDGET(janela));
    EstadoTeste::TearDown();
  }
  std::vector<std::string> avisos() {
    std::vector<std::string> r;
    textosDosAvisos(sobreposicao, r);
    return r;
  }

  GtkWindow* janela = nullptr;
  GtkWidget* sobreposicao = nullptr;
  std::unique_ptr<NavegadorDeTeste> navegador;
};

} // namespace

TEST_F(Confirmacao, AsksOverTheWindowNamingTheConversation) {
  auto r = perguntar([&](GtkWindow* d) {
    EXPECT_EQ(gtk_window_get_transient_for(d), janela);
    EXPECT_TRUE(gtk_window_get_modal(d));
    gchar* texto = nullptr;
    g_object_get(d, "secondary-text", &texto, nullptr);
    EXPECT_NE(std::string(texto ? texto : "").find("“Relatório de vendas”"), std::string::npos);
    g_free(texto);
    clicar(d, GTK_RESPONSE_ACCEPT);
  });
  EXPECT_EQ(r, true);
  EXPECT_EQ(dialogoAberto(), nullptr);
}

TEST_F(Confirmacao, CancelOrClosingIsANo) {
  EXPECT_EQ(perguntar([](GtkWindow* d) { clicar(d, GTK_RESPONSE_CANCEL); }), false);
  EXPECT_EQ(perguntar([](GtkWindow* d) { gtk_widget_destroy(GTK_WIDGET(d)); }), false);
  // The window goes away under the question.
  EXPECT_EQ(perguntar([this](GtkWindow*) {
              gtk_widget_destroy(GTK_WIDGET(janela));
              janela = nullptr;
            }),
            false);
}

TEST_F(Confirmacao, WithoutAScreenTheAnswerIsNoAtOnce) {
  navegador->tela = false;
  EXPECT_FALSE(base::rodar(perguntarPareamentoNaTela({}, "x")));
  Navegador::definirRaiz(nullptr);
  EXPECT_FALSE(base::rodar(perguntarPareamentoNaTela({}, "x")));
  EXPECT_EQ(dialogoAberto(), nullptr);
}

// A link pairs only after the person's yes, and what is shown never carries
// the link's secret.
TEST_F(PareamentoNoProcessoPrincipal, AsksFirstAndOnlyAYesTriesToPair) {
  const std::string segredo(40, 'k');
  const std::string link = "zerezi://executor/pair-0123456789abcdef0123456789abcdef?secret=" + segredo +
                           "&conversation=3f2b8c1e-5d4a-4b7e-9c2d-1a2b3c4d5e6f";
  perguntasNaTela().pareamento = perguntarPareamentoNoDialogo;
  for (const int resposta : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT}) {
    auto m = manipuladoresDoProcessoPrincipal(*estado);
    DeepLinks links;
    links.usarMensageiro(motor::Mensageiro::par().second);
    links.estado = estado.get();
    links.pareamentoIndisponivel = std::move(m.pareamentoIndisponivel);
    bool fim = false;
    auto receber = [&]() -> base::Tarefa<void> {
      auto t = links.iniciar(std::move(m.abrirConversa), std::move(m.parear), {link}, std::move(m.depoisDeAbrir),
                             std::move(m.depoisDeParear));
      co_await std::move(t);
      fim = true;
    };
    base::EscopoDeTarefas escopo;
    escopo.disparar(receber(), "link de pareamento");
    ASSERT_TRUE(teste::esperarAte([&] { return dialogoAberto() != nullptr; })) << "the person is asked first";
    clicar(dialogoAberto(), resposta);
    ASSERT_TRUE(teste::esperarAte([&] { return fim; }));
  }
  // The no leaves nothing; the yes, with no account signed in here, says so.
  EXPECT_EQ(avisos(), std::vector<std::string>{t("Não foi possível autorizar. Confirme a conta e o computador escolhidos.")});
  for (const auto& a : avisos()) EXPECT_EQ(a.find(segredo), std::string::npos);
  for (const auto& e : eventos()) EXPECT_EQ(e.dump().find(segredo), std::string::npos);
  perguntasNaTela().pareamento = {};
}
