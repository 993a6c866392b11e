// A messages window asks the main window for its website chat's notification
// settings: the dialog opens in the main window, the command ends once it
// shows, and the dialog goes by itself once the window may no longer have it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <glib/gstdio.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/desktop/janelas_flutuantes.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/abrir_janela_mensagens.hpp"
#include "data/preferencias/store.hpp"
#include "tests/mensagens/canais/relatorio/apoio.hpp"

namespace notificacoes_pela_janela_teste {
namespace {

class NotificacoesPelaJanela : public teste::ChatDoSiteNaTela {
protected:
  void SetUp() override {
    ChatDoSiteNaTela::SetUp();
    gchar* d = g_dir_make_tmp("notificacoes-janela-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
    // The window's looks are read from the process's settings.
    if (!zerezi::Store::instance().pronto()) base::rodar(zerezi::Store::instance().init(pasta + "/configuracoes.json"));
    // A window process that only stays up; the link to it is a stand-in
    // that hands over the controller serving it.
    const std::string script = pasta + "/janela.sh";
    std::ofstream(script) << "#!/bin/sh\nexec sleep 60\n";
    g_chmod(script.c_str(), 0700);
    zerezi::JanelasFlutuantes::instance().usarExecutavel(script);
    zerezi::usarRelayDaJanelaMensagens(
        [this](std::function<bool()>, zerezi::AparenciaJanelaConversa, zerezi::ControleConversaLocal& c)
            -> base::Tarefa<zerezi::LigacaoDaJanelaMensagens> {
          controle = &c;
          co_return zerezi::LigacaoDaJanelaMensagens{
              zerezi::ConfiguracaoJanelaMensagens::criar(4000, std::string(64, 'a')), [] { return false; },
              []() -> base::Tarefa<void> { co_return; }};
        });
  }
  void TearDown() override {
    while (GtkWidget* d = dialogo()) gtk_widget_destroy(d);
    base::rodar(zerezi::JanelasFlutuantes::instance().fecharTodas());
    zerezi::JanelasFlutuantes::instance().usarExecutavel({});
    zerezi::usarRelayDaJanelaMensagens({});
    controle = nullptr;
    std::filesystem::remove_all(pasta);
    ChatDoSiteNaTela::TearDown();
  }

  static GtkWidget* dialogo() {
    GtkWidget* d = teste::janelaChamada("chat-site-notificacoes");
    return d && gtk_widget_get_visible(d) ? d : nullptr;
  }

  std::string pasta;
  zerezi::ControleConversaLocal* controle = nullptr;
};

TEST_F(NotificacoesPelaJanela, AbreNaJanelaPrincipalESomeQuandoAContaDoSiteSaiDaCaixa) {
  ASSERT_EQ(base::rodar(zerezi::abrirJanelaMensagens(pagina, teste::kCaixaDoSite, "c1")),
            zerezi::ResultadoJanelaFlutuante::abriu);
  ASSERT_NE(controle, nullptr);

  // A dialog that cannot open fails the window's command.
  servico.responder("GET", caminhoDo("notificacoes"), falha(503, "Fora do ar"));
  EXPECT_THROW(base::rodar(controle->configurarNotificacoesSite()), zerezi::ErroDeEstadoConversa);
  EXPECT_TRUE(teste::esperarAte([&] { return avisou("Fora do ar"); }));
  EXPECT_EQ(dialogo(), nullptr);

  site = &servico.atenderSiteNoRelatorio(teste::kSiteId);
  site->notificacoes = R"({"modo":"nada"})";
  auto comando = correr(controle->configurarNotificacoesSite());
  ASSERT_TRUE(teste::esperarAte([&] { return *comando; })) << "the command waits for the dialog to show only";
  GtkWidget* d = dialogo();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), GTK_WINDOW(janela));
  const gchar* modo = gtk_combo_box_get_active_id(GTK_COMBO_BOX(teste::achar(d, "chat-site-notificacoes-modo")));
  EXPECT_STREQ(modo, "nada");

  caixa->contas = "[]";
  base::rodar(mensagens().carregar());
  EXPECT_TRUE(teste::esperarAte([] { return dialogo() == nullptr; }));
  EXPECT_TRUE(pedidosAo("PATCH", "notificacoes").empty());
}

} // namespace
} // namespace notificacoes_pela_janela_teste
