// A question of the AI to the person as start-up wires it: the handler
// installed by start-up, the dialog over the root window, the conversation
// marked as waiting, and the desktop notice on a private session bus with a
// fake notification server when the window is not in front.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "app/desktop/notificacoes.hpp"
#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "core/permissoes/perguntas_a_pessoa.hpp"
#include "core/tarefas/status_das_conversas.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/comum/barramento_privado.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/fakes/servidor_de_avisos.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"

using namespace std::chrono_literals;

namespace {

using namespace zerezi;

GTestDBus* barramentoDasPerguntas = nullptr;

GtkWidget* perguntasAchar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = perguntasAchar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

// The question dialogs alive, shown or not.
int perguntasDialogos(bool soVisiveis) {
  int n = 0;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dialogo_pergunta") == 0 &&
        (!soVisiveis || gtk_widget_get_visible(GTK_WIDGET(l->data))))
      ++n;
  g_list_free(tops);
  return n;
}

GtkWidget* perguntasDialogoAberto() {
  GtkWidget* achado = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
        g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dialogo_pergunta") == 0)
      achado = GTK_WIDGET(l->data);
  g_list_free(tops);
  return achado;
}

class PerguntasDoArranque : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    barramentoDasPerguntas = teste::subirBarramentoPrivado();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  static void TearDownTestSuite() { teste::descerBarramentoPrivado(barramentoDasPerguntas); }

  void SetUp() override {
    vista = std::make_unique<teste::VistaDeTeste>(false);
    servidor = std::make_unique<fakes::ServidorDeAvisos>(g_test_dbus_get_bus_address(barramentoDasPerguntas));
    ASSERT_TRUE(base::rodar(Notificacoes::instance().iniciar("Chat Zerezi IA")));
    nav = std::make_unique<teste::NavegadorDeTeste>();
    Navegador::definirRaiz(nav.get());
    arranque::prepararPerguntas(AppState::instance());
  }
  void TearDown() override {
    PerguntasAPessoa::instance().mostrarPergunta = nullptr;
    AppState::instance().emPrimeiroPlano = true;
    Navegador::definirRaiz(nullptr);
    nav.reset();
    servidor.reset();
    vista.reset();
  }

  // Asks as the question tool does, inside conversation c1.
  void perguntar(PerguntaParaPessoa p) {
    resposta.reset();
    auto corpo = [this, p]() -> base::Tarefa<void> {
      auto t = PerguntasAPessoa::instance().perguntar(p);
      resposta = co_await std::move(t);
    };
    escopo.disparar(StatusDasConversas::naConversa("c1", corpo), "pergunta");
  }

  std::unique_ptr<teste::VistaDeTeste> vista;
  std::unique_ptr<fakes::ServidorDeAvisos> servidor;
  std::unique_ptr<teste::NavegadorDeTeste> nav;
  std::optional<std::optional<std::string>> resposta;
  base::EscopoDeTarefas escopo;
};

TEST_F(PerguntasDoArranque, InTheBackgroundTheNoticeCarriesTheQuestionAndTheAnswerComesBack) {
  AppState::instance().emPrimeiroPlano = false;
  perguntar({"Posso apagar   a pasta\nbuild antiga?", {"Sim", "Não"}, "c1"});
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = perguntasDialogoAberto()) != nullptr; }));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nav->janela());
  EXPECT_TRUE(StatusDasConversas::instance().aguardando("c1")) << "waiting for the person while the dialog is up";
  ASSERT_TRUE(teste::esperarAte([&] { return !servidor->avisos().empty(); }));
  const auto aviso = servidor->avisos().front();
  EXPECT_EQ(aviso.resumo, "O Zerezi está esperando você");
  EXPECT_EQ(aviso.corpo, "Posso apagar a pasta build antiga?");
  EXPECT_EQ(aviso.aplicativo, "Chat Zerezi IA");

  gtk_button_clicked(GTK_BUTTON(perguntasAchar(d, "opcao_pergunta_1")));
  ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
  EXPECT_EQ(*resposta, std::optional<std::string>("Não"));
  EXPECT_FALSE(StatusDasConversas::instance().aguardando("c1"));
  EXPECT_EQ(perguntasDialogos(false), 0);
}

TEST_F(PerguntasDoArranque, TheNoticeCarriesNoSecretOfTheQuestion) {
  AppState::instance().emPrimeiroPlano = false;
  const std::string chave = "sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  perguntar({"Posso usar a chave " + chave + " no deploy?", {"Sim", "Não"}, "c1"});
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = perguntasDialogoAberto()) != nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !servidor->avisos().empty(); }));
  const std::string corpo = servidor->avisos().front().corpo;
  EXPECT_TRUE(corpo.starts_with("Posso usar a chave ")) << corpo;
  EXPECT_EQ(corpo.find("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << corpo;
  gtk_button_clicked(GTK_BUTTON(perguntasAchar(d, "deixar_pergunta")));
  ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
  EXPECT_EQ(*resposta, std::nullopt);
}

TEST_F(PerguntasDoArranque, InFrontNoNoticeIsRaisedAndATypedAnswerIsTheAnswer) {
  AppState::instance().emPrimeiroPlano = true;
  perguntar({"Qual nome?", {"Ana", "Bia"}, "c1"});
  GtkWidget* d = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (d = perguntasDialogoAberto()) != nullptr; }));
  GtkWidget* campo = perguntasAchar(d, "resposta_pergunta");
  ASSERT_NE(campo, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), " Carla ", -1);
  gtk_button_clicked(GTK_BUTTON(perguntasAchar(d, "enviar_resposta_pergunta")));
  ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
  EXPECT_EQ(*resposta, std::optional<std::string>("Carla"));
  teste::girar(50ms);
  EXPECT_TRUE(servidor->avisos().empty());
}

TEST_F(PerguntasDoArranque, AnUnansweredQuestionClosesItsDialogAtItsLimitWithNoAnswer) {
  PerguntaParaPessoa p{"Continuar?", {"Sim", "Não"}, "c1"};
  p.tempoLimite = 300ms;
  perguntar(p);
  ASSERT_TRUE(teste::esperarAte([] { return perguntasDialogoAberto() != nullptr; }));
  ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
  EXPECT_EQ(*resposta, std::nullopt);
  EXPECT_TRUE(teste::esperarAte([] { return perguntasDialogos(false) == 0; })) << "the dialog went with its timer";
  EXPECT_FALSE(StatusDasConversas::instance().aguardando("c1"));
}

TEST_F(PerguntasDoArranque, WithoutAPageToAskOnNothingIsShownNorNoticed) {
  AppState::instance().emPrimeiroPlano = false;
  nav->tela = false;
  perguntar({"Continuar?", {"Sim", "Não"}, "c1"});
  ASSERT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
  EXPECT_EQ(*resposta, std::nullopt);
  EXPECT_EQ(perguntasDialogos(false), 0);
  teste::girar(50ms);
  EXPECT_TRUE(servidor->avisos().empty());
}

} // namespace
