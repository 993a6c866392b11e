// A person's notification settings of one website chat: what the dialog shows
// of the service's answer, what it sends back, its failures and how it
// follows the account and the messages window that asked for it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ouvivel.hpp"
#include "mensagens/canais/chat_do_site_notificacoes.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "tests/mensagens/canais/relatorio/apoio.hpp"

namespace notificacoes_do_site_teste {
namespace {

using nlohmann::json;
using teste::achar;

class NotificacoesDoSite : public teste::ChatDoSiteNaTela {
protected:
  void TearDown() override {
    while (GtkWidget* d = dialogo()) gtk_widget_destroy(d);
    teste::esvaziar();
    ChatDoSiteNaTela::TearDown();
  }

  static GtkWidget* dialogo() {
    GtkWidget* d = teste::janelaChamada("chat-site-notificacoes");
    return d && gtk_widget_get_visible(d) ? d : nullptr;
  }

  // Opens the dialog and waits for it on screen.
  GtkWidget* abrir(zerezi::chat_do_site::OpcoesDasNotificacoes opcoes = {}) {
    fim = correr(zerezi::chat_do_site::abrirNotificacoesDoChatSite(pagina, teste::kSiteId, std::move(opcoes)));
    EXPECT_TRUE(teste::esperarAte([] { return dialogo() != nullptr; })) << "the dialog did not open";
    return dialogo();
  }

  GtkWidget* em(const std::string& nome) {
    GtkWidget* d = dialogo();
    return d ? achar(d, nome) : nullptr;
  }
  std::string campo(const char* nome) { return gtk_entry_get_text(GTK_ENTRY(em(nome))); }
  void escrever(const char* nome, const char* texto) { gtk_entry_set_text(GTK_ENTRY(em(nome)), texto); }
  bool dia(int n) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("chat-site-notificacoes-dia-" + std::to_string(n))));
  }
  void marcarDia(int n, bool marcado) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(em("chat-site-notificacoes-dia-" + std::to_string(n))), marcado);
  }
  std::string modo() {
    const gchar* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(em("chat-site-notificacoes-modo")));
    return id ? id : "";
  }
  void clicar(const char* nome) { gtk_button_clicked(GTK_BUTTON(em(nome))); }
  bool horasVisiveis() { return gtk_widget_get_visible(em("chat-site-notificacoes-inicio")) &&
                                gtk_widget_is_visible(em("chat-site-notificacoes-dia-0")); }

  json ultimoPatch() const {
    auto p = pedidosAo("PATCH", "notificacoes");
    return p.empty() ? json() : json::parse(p.back().corpo);
  }
  bool terminou() { return teste::esperarAte([this] { return *fim && !dialogo(); }); }

  std::shared_ptr<bool> fim;
};

TEST_F(NotificacoesDoSite, UmaRespostaVaziaAbreNosPadroesEOSalvarLevaOQueFoiEscolhido) {
  ASSERT_NE(abrir(), nullptr);
  EXPECT_EQ(modo(), "humano");
  GtkWidget* silencio = em("chat-site-notificacoes-silencio");
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(silencio)));
  EXPECT_FALSE(horasVisiveis());
  EXPECT_EQ(campo("chat-site-notificacoes-inicio"), "22:00");
  EXPECT_EQ(campo("chat-site-notificacoes-fim"), "08:00");
  EXPECT_EQ(campo("chat-site-notificacoes-fuso"), "America/Sao_Paulo");

  gtk_switch_set_active(GTK_SWITCH(silencio), TRUE);
  EXPECT_TRUE(horasVisiveis());
  for (int d = 0; d < 7; ++d) EXPECT_TRUE(dia(d)) << d;
  teste::fotografar(dialogo(), "ZEREZI_FOTO_DO_CHAT_SITE", "notificacoes.png");
  // Days picked again go in the order they were picked.
  for (int d = 0; d < 7; ++d) marcarDia(d, false);
  marcarDia(4, true);
  marcarDia(1, true);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("chat-site-notificacoes-modo")), "tudo");
  escrever("chat-site-notificacoes-inicio", "  23:30 ");
  escrever("chat-site-notificacoes-fuso", " Asia/Tokyo\t");
  clicar("chat-site-notificacoes-salvar");
  ASSERT_TRUE(terminou());

  const json esperado = {{"modo", "tudo"},
                         {"silencio",
                          {{"ligado", true}, {"dias", {4, 1}}, {"inicio", "23:30"}, {"fim", "08:00"}, {"fuso", "Asia/Tokyo"}}}};
  EXPECT_EQ(ultimoPatch(), esperado);
  EXPECT_EQ(json::parse(site->notificacoes), esperado);
  EXPECT_EQ(pedidosAo("GET", "notificacoes").size(), 1u);
}

TEST_F(NotificacoesDoSite, OQueODialogoNaoConheceVoltaIntactoEDiasVaziosSaoUmaListaVazia) {
  site->notificacoes = R"({"modo":"nada","silencio":{"ligado":true,"inicio":"21:15","extra":{"a":1}},"outro":1})";
  ASSERT_NE(abrir(), nullptr);
  EXPECT_EQ(modo(), "nada");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(em("chat-site-notificacoes-silencio"))));
  EXPECT_TRUE(horasVisiveis());
  EXPECT_EQ(campo("chat-site-notificacoes-inicio"), "21:15");
  EXPECT_EQ(campo("chat-site-notificacoes-fim"), "08:00");
  for (int d = 0; d < 7; ++d) marcarDia(d, false);
  clicar("chat-site-notificacoes-salvar");
  ASSERT_TRUE(terminou());

  const json s = ultimoPatch();
  EXPECT_EQ(s["modo"], "nada");
  EXPECT_EQ(s["silencio"]["extra"], (json{{"a", 1}}));
  EXPECT_EQ(s["silencio"]["dias"], json::array());
  EXPECT_EQ(s["silencio"]["fuso"], "America/Sao_Paulo");
  EXPECT_FALSE(s.contains("outro"));
}

TEST_F(NotificacoesDoSite, CancelarNaoEnviaNada) {
  site->notificacoes = R"({"modo":"tudo"})";
  ASSERT_NE(abrir(), nullptr);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(em("chat-site-notificacoes-modo")), "nada");
  clicar("chat-site-notificacoes-cancelar");
  ASSERT_TRUE(terminou());
  EXPECT_TRUE(pedidosAo("PATCH", "notificacoes").empty());
  EXPECT_EQ(json::parse(site->notificacoes), (json{{"modo", "tudo"}}));
}

TEST_F(NotificacoesDoSite, UmaRecusaDoServicoFicaNoDialogoComOsValoresEOutraTentativaSalva) {
  ASSERT_NE(abrir(), nullptr);
  servico.responder("PATCH", caminhoDo("notificacoes"), falha(400, "Horário inválido: 25:99"));
  escrever("chat-site-notificacoes-inicio", "25:99");
  clicar("chat-site-notificacoes-salvar");
  GtkWidget* erro = em("chat-site-notificacoes-erro");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(erro); }));
  EXPECT_EQ(teste::textoDe(erro), "Horário inválido: 25:99");
  EXPECT_NE(dialogo(), nullptr);
  EXPECT_EQ(campo("chat-site-notificacoes-inicio"), "25:99");
  EXPECT_TRUE(gtk_widget_get_sensitive(em("chat-site-notificacoes-salvar")));
  EXPECT_TRUE(gtk_widget_get_sensitive(em("chat-site-notificacoes-cancelar")));
  // The time is the service's to judge: it went as typed.
  EXPECT_EQ(ultimoPatch()["silencio"]["inicio"], "25:99");

  site = &servico.atenderSiteNoRelatorio(teste::kSiteId);
  escrever("chat-site-notificacoes-inicio", "23:00");
  clicar("chat-site-notificacoes-salvar");
  ASSERT_TRUE(terminou());
  EXPECT_EQ(json::parse(site->notificacoes)["silencio"]["inicio"], "23:00");
}

TEST_F(NotificacoesDoSite, UmaLeituraQueFalhaAvisaENaoAbreODialogo) {
  struct Caso {
    const char* nome;
    bool semConta;
    const char* aviso;
  };
  const Caso casos[] = {
      {"the service refuses", false, "Fora do ar"},
      {"nobody signed in", true, "Entre na sua conta Zerezi para usar Mensagens."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servico.responder("GET", caminhoDo("notificacoes"), falha(503, "Fora do ar"));
    const std::string antes = conta;
    if (c.semConta) conta.clear();
    auto acabou = correr(zerezi::chat_do_site::abrirNotificacoesDoChatSite(pagina, teste::kSiteId));
    ASSERT_TRUE(teste::esperarAte([&] { return *acabou; }));
    EXPECT_TRUE(teste::esperarAte([&] { return avisou(c.aviso); }));
    EXPECT_EQ(dialogo(), nullptr);
    conta = antes;
  }
}

// The main window opens it on behalf of the messages window: in that
// window's session, telling it once it shows, and gone once the window no
// longer wants it.
TEST_F(NotificacoesDoSite, PelaJanelaDeMensagensSegueASessaoEACustodia) {
  bool valido = true;
  int aberturas = 0;
  auto custodia = std::make_shared<base::Ouvivel>();
  auto opcoes = [&] {
    zerezi::chat_do_site::OpcoesDasNotificacoes o;
    o.sessao = zerezi::MensagensApi::capturarSessao();
    o.custodia = custodia;
    o.aindaValido = [&] { return valido; };
    o.aoAbrir = [&] { ++aberturas; };
    return o;
  };

  ASSERT_NE(abrir(opcoes()), nullptr);
  EXPECT_EQ(aberturas, 1);
  custodia->notifyListeners(); // still wanted: nothing changes
  teste::esvaziar();
  ASSERT_NE(dialogo(), nullptr);
  valido = false;
  custodia->notifyListeners();
  ASSERT_TRUE(terminou());
  EXPECT_TRUE(pedidosAo("PATCH", "notificacoes").empty());

  // Not wanted from the start: not even the read goes out, and nothing shows.
  auto leituras = pedidosAo("GET", "notificacoes").size();
  auto acabou = correr(zerezi::chat_do_site::abrirNotificacoesDoChatSite(pagina, teste::kSiteId, opcoes()));
  ASSERT_TRUE(teste::esperarAte([&] { return *acabou; }));
  EXPECT_EQ(pedidosAo("GET", "notificacoes").size(), leituras);
  EXPECT_EQ(dialogo(), nullptr);
  EXPECT_EQ(aberturas, 1);

  // Another account signs in while it is open: the save sends nothing and
  // keeps its buttons off until the custody closes it.
  valido = true;
  ASSERT_NE(abrir(opcoes()), nullptr);
  conta = "outra-" + conta;
  clicar("chat-site-notificacoes-salvar");
  teste::esvaziar();
  EXPECT_TRUE(pedidosAo("PATCH", "notificacoes").empty());
  EXPECT_FALSE(gtk_widget_get_sensitive(em("chat-site-notificacoes-salvar")));
  EXPECT_FALSE(gtk_widget_get_sensitive(em("chat-site-notificacoes-cancelar")));
  custodia->notifyListeners();
  ASSERT_TRUE(terminou());
}

TEST_F(NotificacoesDoSite, CadaControleTemNomeNosIdiomas) {
  site->notificacoes = R"({"silencio":{"ligado":true}})";
  teste::NomesNosIdiomas nomes;
  ASSERT_NE(abrir(), nullptr);
  EXPECT_EQ(nomes.malNomeados(dialogo()), std::vector<std::string>{});
  clicar("chat-site-notificacoes-cancelar");
  ASSERT_TRUE(terminou());
  {
    teste::NoIdioma ingles("en");
    ASSERT_NE(abrir(), nullptr);
    EXPECT_EQ(nomes.malNomeados(dialogo()), std::vector<std::string>{});
    clicar("chat-site-notificacoes-cancelar");
    ASSERT_TRUE(terminou());
  }
}

// The header's notifications button of an own website chat's conversation
// opens this dialog for that chat.
TEST_F(NotificacoesDoSite, OBotaoDaConversaDoSiteAbreODialogoDoChat) {
  site->notificacoes = R"({"modo":"tudo"})";
  GtkWidget* vista = zerezi::ConversaMensagensView(teste::kCaixaDoSite, "c1", {});
  gtk_box_pack_start(GTK_BOX(pagina), vista, TRUE, TRUE, 0);
  gtk_widget_show_all(janela);
  GtkWidget* botao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    botao = w("mensagens-notificacoes-site");
    return botao && gtk_widget_is_visible(botao) && gtk_widget_is_sensitive(botao);
  }));
  gtk_button_clicked(GTK_BUTTON(botao));
  ASSERT_TRUE(teste::esperarAte([] { return dialogo() != nullptr; }));
  EXPECT_EQ(modo(), "tudo");
  EXPECT_EQ(pedidosAo("GET", "notificacoes").size(), 1u);
  clicar("chat-site-notificacoes-cancelar");
  EXPECT_TRUE(teste::esperarAte([] { return dialogo() == nullptr; }));
}

} // namespace
} // namespace notificacoes_do_site_teste
