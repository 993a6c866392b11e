// The queue panel on screen while an answer streams from the fake provider:
// three prompts wait with their estimates, and the person reorders, edits,
// removes and runs one next through the panel.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "core/filas/previsao_da_fila.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/fila/painel_da_fila.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct FilaNaTela : teste::TurnosTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::TurnosTeste::SetUp();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(janela, "janela-da-fila-na-tela");
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    teste::TurnosTeste::TearDown();
  }
  std::vector<std::string> textos(const std::string& id) {
    std::vector<std::string> r;
    for (const auto& m : estado->filaDe(id)) r.push_back(m.text());
    return r;
  }
  GtkWidget* linha(const std::string& conversa, std::size_t i) {
    return achar(painel, "reordenar-" + estado->filaDe(conversa).at(i).id());
  }
  // Where the screenshot goes, when the run asks for one.
  void fotografar() {
    const char* destino = std::getenv("ZEREZI_FOTO_DA_FILA");
    if (!destino || !*destino) return;
    GdkWindow* w = gtk_widget_get_window(janela);
    GdkPixbuf* foto =
        gdk_pixbuf_get_from_window(w, 0, 0, gtk_widget_get_allocated_width(janela), gtk_widget_get_allocated_height(janela));
    ASSERT_TRUE(foto);
    gdk_pixbuf_save(foto, destino, "png", nullptr, nullptr);
    g_object_unref(foto);
  }

  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  GtkWidget* painel = nullptr;
};

TEST_F(FilaNaTela, ThreePromptsQueuedWhileAnAnswerStreamsAreReorderedEditedRemovedAndOneRunsNext) {
  // Three earlier answers of 20 s: every waiting prompt has an estimate.
  auto lista = nlohmann::ordered_json::array();
  for (int i = 0; i < 3; ++i)
    lista.push_back(
        AmostraDeDuracao{.modelo = "m1", .modo = "chat", .caracteres = 5, .ferramentas = 0, .duracaoMs = 20000}
            .toJson());
  base::rodar(store->salvarHistoricoFilaPrompts(lista.dump()));

  // The first answer streams slowly; what runs next answers at once.
  auto lenta = resposta({"Uma", " resposta", " longa"}, false);
  for (auto& p : lenta.pedacos) p.antes = 200ms;
  std::vector<fakes::RoteiroDaResposta> roteiros{lenta};
  for (int i = 0; i < 4; ++i) roteiros.push_back(resposta({"ok"}));
  provedor.responderEmSequencia("POST", "/v1/chat/completions", roteiros);

  // The samples are of this model: the conversation names it.
  auto c = gravarConversa("Nova conversa", 1000);
  c.providerId = "p1";
  c.model = "m1";
  base::rodar(db->upsertConversation(c));
  base::rodar(estado->openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  ASSERT_EQ(base::rodar(estado->send("Primeira", {}, {.aguardarConclusao = false})), ResultadoEnvio::enviado);
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1u; }));
  for (const char* t : {"um", "dois", "tres"}) EXPECT_EQ(base::rodar(estado->send(t, {})), ResultadoEnvio::enfileirado);

  painel = PainelDaFilaDaConversa(*estado, [id = c.id()]() -> std::optional<std::string> { return id; });
  gtk_box_pack_start(GTK_BOX(caixa), painel, FALSE, FALSE, 0);
  gtk_window_resize(GTK_WINDOW(janela), 1000, 420);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(janela) == 1000; }));
  teste::girar(100ms);

  EXPECT_EQ(teste::textoDe(achar(painel, "fila-titulo")), "3/15 na fila");
  EXPECT_EQ(teste::textoDe(achar(painel, "fila-previsao")).rfind("Estimativa: ≈ ", 0), 0u)
      << teste::textoDe(achar(painel, "fila-previsao"));
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string rotulo = teste::textoDe(achar(linha(c.id(), i), "previsao-na-fila"));
    EXPECT_EQ(rotulo.rfind("Estimativa: ≈ ", 0), 0u) << rotulo;
  }
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
  fotografar();

  // Dragged from the first place onto the last row: last.
  ASSERT_TRUE(teste::arrastarPara(achar(linha(c.id(), 0), "alca-da-fila"), linha(c.id(), 2)));
  ASSERT_TRUE(teste::esperarAte([&] { return textos(c.id()) == std::vector<std::string>{"dois", "tres", "um"}; }))
      << ::testing::PrintToString(textos(c.id()));

  // Edited through the row's menu.
  GtkWidget* opcoes = achar(linha(c.id(), 0), "fila-opcoes");
  gtk_button_clicked(GTK_BUTTON(opcoes));
  auto* menu = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(opcoes), "zerezi-menu"));
  ASSERT_TRUE(menu);
  gtk_button_clicked(GTK_BUTTON(achar(menu, "fila-editar")));
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("editar-da-fila")) != nullptr; }));
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(achar(dialogo, "texto-da-fila-editado"))),
                           "dois, reescrita", -1);
  gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return estado->filaDe(c.id()).at(0).text() == "dois, reescrita"; }));

  // Removed after a yes.
  gtk_button_clicked(GTK_BUTTON(achar(linha(c.id(), 1), "fila-cancelar")));
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(
      teste::esperarAte([&] { return (confirmar = teste::janelaChamada("confirmar-cancelar-da-fila")) != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return textos(c.id()) == std::vector<std::string>{"dois, reescrita", "um"}; }));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(achar(painel, "fila-titulo")) == "2/15 na fila"; }));

  // "Orientar" on the last one: the streaming answer stops and it runs next.
  const std::string ultima = estado->filaDe(c.id()).at(1).id();
  gtk_button_clicked(GTK_BUTTON(achar(linha(c.id(), 1), "orientar-" + ultima)));
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() >= 2u; }, 10000ms));
  EXPECT_EQ(historico(provedor.pedidos()[1]).back().second, "um");
  // The rest of the queue follows by itself.
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 3u && !algoAndando(); }, 10000ms));
  EXPECT_EQ(historico(provedor.pedidos()[2]).back().second, "dois, reescrita");
  EXPECT_TRUE(estado->filaDe(c.id()).empty());
  teste::girar(60ms);
  EXPECT_FALSE(gtk_widget_get_visible(painel)) << "an empty queue hides its panel";
}

} // namespace
