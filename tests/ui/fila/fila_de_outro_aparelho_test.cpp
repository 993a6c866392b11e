// This window's device executes a shared queue; a prompt that another
// device of the account (another process) queues appears in this window's
// queue panel while it waits, and is answered here.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/eventos_da_conta.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/aparelhos_da_fila/apoio_aparelhos.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/fila/painel_da_fila.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct FilaDeOutroAparelho : teste::ComServico {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::ComServico::SetUp();
    servico.responder("POST", "/zu/sessoes", fakes::RespostaDoServico{200, "{}"});
    servico.abrirFluxoDeEventos();
    teste::responderComEco(provedor, perguntas, [this] { return soltarDemorado; });
    entrarNaConta();
    ProviderProfile modelo("p1");
    modelo.baseUrl = provedor.endereco() + "/v1";
    modelo.model = "m1";
    provedoresEMotores(*estado).providers.push_back(modelo);
    base::rodar(store->setActiveProvider("p1"));
    base::rodar(store->setContaLocal("ana@x.com"));
    base::rodar(store->setIdAparelho("ap-janela"));
    base::rodar(store->setTempoReal(true));
    ZuAccount a;
    a.id = "u1";
    a.email = "ana@x.com";
    sincronizacaoDaConta(*estado).conta = a;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    outro.reset();
    gtk_widget_destroy(janela);
    eventosDaConta(*estado).desligarEventos();
    teste::girar(20ms);
    teste::ComServico::TearDown();
  }

  fakes::FilasCompartilhadasFalsas filas{servico};
  fakes::ProvedorDeIa provedor;
  std::vector<std::string> perguntas;
  bool soltarDemorado = false;
  std::unique_ptr<teste::AparelhoEmProcesso> outro;
  GtkWidget* janela = nullptr;
};

TEST_F(FilaDeOutroAparelho, APromptQueuedElsewhereShowsInThePanelAndIsAnsweredHere) {
  Conversation c("c1", "ana@x.com", "p1", "m1", "Compartilhada", 1000, 1000);
  c.remoteId = "srv-1";
  c.syncState = "synced";
  base::rodar(db->upsertConversation(c));
  nucleo(*estado).current = c;
  GtkWidget* painel = PainelDaFilaDaConversa(*estado, [this]() -> std::optional<std::string> {
    if (!nucleo(*estado).current) return std::nullopt;
    return nucleo(*estado).current->id();
  });
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_window_resize(GTK_WINDOW(janela), 800, 400);
  gtk_widget_show_all(janela);

  // This device makes the shared queue, so it is its executor.
  base::rodar(aparelhoDaConta(*estado).registrarAparelho(false));
  base::rodar(eventosDaConta(*estado).ligarEventos());
  base::rodar(filasDoEstado(*estado).prepararFilaCompartilhada(c, {.criarFila = true}));
  ASSERT_TRUE(filas.filas.contains("srv-1"));
  ASSERT_EQ(filas.filas.at("srv-1").executor, "ap-janela");

  char* r = g_dir_make_tmp("outro-aparelho-XXXXXX", nullptr);
  const std::string pasta = r;
  g_free(r);
  outro = std::make_unique<teste::AparelhoEmProcesso>(pasta, "ap-outro", servico.endereco(), provedor.endereco() + "/v1");
  outro->comando({"abrir", "c1", "srv-1"});
  // Its copy of the shared queue is ready once this device's keys reached it.
  ASSERT_TRUE(outro->esperarConversa([](const auto& c) { return c.compartilhada; }, 60s));
  // A slow prompt keeps this device busy until the next one was seen waiting in the panel.
  outro->comando({"enfileirar", "demorado primeiro"});
  ASSERT_TRUE(teste::esperarAte([&] { return perguntas.size() == 1; }, 60s));
  outro->comando({"enfileirar", "da outra máquina"});

  auto naFila = [&]() -> std::string {
    for (const auto& m : filasDoEstado(*estado).filaDe("c1"))
      if (m.text() == "da outra máquina") return m.id();
    return {};
  };
  ASSERT_TRUE(teste::esperarAte([&] { return !naFila().empty(); }, 30s));
  const std::string id = naFila();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(painel, "reordenar-" + id) != nullptr; }));
  EXPECT_TRUE(gtk_widget_is_visible(painel));
  // Seen waiting: the slow answer may end now.
  soltarDemorado = true;

  auto respondida = [&] {
    for (const auto& m : base::rodar(db->listMessages("c1")))
      if (m.role == "assistant" && m.text() == "eco: da outra máquina") return true;
    return false;
  };
  ASSERT_TRUE(teste::esperarAte(respondida, 60s));
  // It left the queue, and the panel with it: an empty queue draws nothing.
  ASSERT_TRUE(teste::esperarAte([&] { return naFila().empty(); }));
  // The panel redraws on the next turns of a busy loop, not at once; the item
  // counts as running until the service took its finish, which goes again on
  // the next poll (every 3 s) when the service turned it down.
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_is_visible(painel); }, 15s));
  GtkWidget* linha = teste::achar(painel, "reordenar-" + id);
  EXPECT_TRUE(!linha || !gtk_widget_is_visible(linha));
  // Each prompt answered once, in order (the title and suggestion requests aside).
  std::vector<std::string> respondidas;
  for (const auto& p : perguntas)
    if (p == "demorado primeiro" || p == "da outra máquina") respondidas.push_back(p);
  EXPECT_EQ(respondidas, (std::vector<std::string>{"demorado primeiro", "da outra máquina"}));
  // The other device writes its settings until its process ends.
  outro.reset();
  std::error_code erro;
  std::filesystem::remove_all(pasta, erro);
  EXPECT_FALSE(erro) << erro.message();
}

} // namespace
