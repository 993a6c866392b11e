// The chat page answers the buttons of the card that blocked a request for
// the internet.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"
#include "ui/chat/chat_page.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zerezi;

struct BloqueioNaPagina : teste::TurnosTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::TurnosTeste::SetUp();
    provedoresEMotores(*estado).providers[0].supportsWeb = true;
    conversa = abrir();
    nucleo(*estado).current->webMode = "off";
    base::rodar(db->upsertConversation(*nucleo(*estado).current));
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pagina = ChatPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    teste::girar(60ms);
    p = PaginaDoChat::de(pagina);
    p->abrirAjustes = [this] { ++ajustesAbertos; };
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::TurnosTeste::TearDown();
  }
  std::optional<Conversation> conversa;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  PaginaDoChat* p = nullptr;
  int ajustesAbertos = 0;
};

TEST_F(BloqueioNaPagina, TurningTheInternetOnFromTheCardAnswersTheQuestion) {
  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("pesquise na internet a previsão do tempo", {})),
            ResultadoEnvio::internetDesligada);
  teste::girar(20ms);
  ASSERT_EQ(nucleo(*estado).messages.size(), 2u);
  const Message cartao = nucleo(*estado).messages[1];
  ASSERT_EQ(cartao.status, "blocked");

  provedor.responder("POST", "/v1/chat/completions", resposta({"Sol o dia todo."}));
  p->_acaoDaMensagem(cartao, "ativar_internet");
  ASSERT_TRUE(teste::esperarAte([&] {
    return nucleo(*estado).messages.size() == 2 && nucleo(*estado).messages[1].role == "assistant" &&
           nucleo(*estado).messages[1].status == "completed";
  }));
  EXPECT_EQ(nucleo(*estado).messages[1].text(), "Sol o dia todo.");
  EXPECT_EQ(nucleo(*estado).current->webMode, "on");
  EXPECT_EQ(ajustesAbertos, 0);
}

TEST_F(BloqueioNaPagina, ConfiguringOpensTheSettings) {
  Message cartao("c1", conversa->id(), "system", {ContentPart::text("")}, 1, 1);
  cartao.status = "blocked";
  cartao.error = "internet_indisponivel";
  p->_acaoDaMensagem(cartao, "configurar_internet");
  EXPECT_EQ(ajustesAbertos, 1);
}

} // namespace
