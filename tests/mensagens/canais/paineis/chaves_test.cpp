#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/mensagens/canais/paineis/apoio_paineis.hpp"

namespace teste {
namespace {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

class PaineisChaves : public PaineisDoChat {
protected:
  std::string caminhoDasChaves() const { return std::string("/zu/mensagens/site/") + kChatDosPaineis + "/credenciais"; }

  GtkWidget* webhookNovo(const std::string& url, const std::vector<std::string>& cliques) {
    clicar("chat-site-webhook-novo");
    GtkWidget* d = dialogoAberto("chat-site-webhook");
    if (!d) return nullptr;
    digitar(achar(d, "chat-site-webhook-url"), url);
    for (const auto& ev : cliques) gtk_button_clicked(GTK_BUTTON(achar(d, "chat-site-webhook-" + ev)));
    return d;
  }

  // Every text shown in any window: labels, buttons, entries, text views.
  static std::string textosNasJanelas() {
    std::string r;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      for (GtkWidget* x : todos(GTK_WIDGET(l->data), [](GtkWidget*) { return true; })) {
        r += textoDe(x) + "\n";
        if (GTK_IS_ENTRY(x)) r += std::string(gtk_entry_get_text(GTK_ENTRY(x))) + "\n";
        r += std::string(gtk_widget_get_tooltip_text(x) ? gtk_widget_get_tooltip_text(x) : "") + "\n";
      }
    g_list_free(janelas);
    return r;
  }
  // The files of the test's profile (settings, local log, databases) holding `texto`.
  std::vector<std::string> arquivosCom(const std::string& texto) const {
    std::vector<std::string> r;
    for (const auto& f : fs::recursive_directory_iterator(raiz_))
      if (f.is_regular_file()) {
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().find(texto) != std::string::npos) r.push_back(f.path().string());
      }
    return r;
  }
  static std::string naAreaDeTransferencia(GdkAtom qual) {
    gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(qual));
    std::string r = t ? t : "";
    g_free(t);
    return r;
  }
};

TEST_F(PaineisChaves, LoginIntegradoGuardaOEndpointEAbreOGuia) {
  montar();
  ligar("chat-site-identidade-ligado", true);
  escolher(w("chat-site-identidade-tipo"), 3);
  digitar(w("chat-site-identidade-endpoint"), "  /api/eu  ");
  EXPECT_EQ(bloco("identidade")["endpoint"], "/api/eu");
  escolher(w("chat-site-identidade-tipo"), 1);
  EXPECT_EQ(bloco("identidade"), (ordered_json{{"ligado", true}, {"obrigatoria", false}, {"tipo", "hmac"},
                                               {"endpoint", "/api/eu"}}));
  digitar(w("chat-site-identidade-endpoint"), "");
  EXPECT_EQ(bloco("identidade")["endpoint"], "");

  clicar("chat-site-identidade-guia");
  ASSERT_TRUE(esperarAte([&] { return !abertas.empty(); }));
  EXPECT_EQ(abertas, (std::vector<std::string>{"https://zerezi.ai/wiki/chat-do-site/#login-integrado"}));
}

TEST_F(PaineisChaves, WebhookSoComHttpsHostEEventos) {
  montar();
  struct Caso {
    const char* oque;
    std::string url;
    std::vector<std::string> cliques;
  } recusados[] = {
      {"plain http", "http://crm.exemplo.com/gancho", {"mensagem"}},
      {"no host", "https:///gancho", {"mensagem"}},
      {"not an address", "crm.exemplo.com gancho", {"mensagem"}},
      {"another scheme", "ftp://crm.exemplo.com", {"mensagem"}},
      {"no event", "https://crm.exemplo.com/gancho", {}},
      {"event ticked and unticked", "https://crm.exemplo.com/gancho", {"mensagem", "mensagem"}},
  };
  for (const auto& c : recusados) {
    SCOPED_TRACE(c.oque);
    GtkWidget* d = webhookNovo(c.url, c.cliques);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(confirmar(d, "chat-site-webhook-adicionar"));
    EXPECT_TRUE(bloco("webhooks").empty());
    fecharDialogos();
  }

  GtkWidget* d = webhookNovo("  HTTPS://Crm.Exemplo.com/Gancho ",
                             {"mensagem", "avaliacao", "conversa_iniciada", "mensagem", "mensagem"});
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(confirmar(d, "chat-site-webhook-adicionar"));
  ASSERT_EQ(bloco("webhooks").size(), 1u);
  EXPECT_EQ(bloco("webhooks")[0],
            (ordered_json{{"url", "HTTPS://Crm.Exemplo.com/Gancho"},
                          {"eventos", ordered_json::array({"avaliacao", "conversa_iniciada", "mensagem"})}}));
  EXPECT_EQ(textoDe(achar(w("chat-site-webhook-0"), "item-subtitulo")), "avaliacao, conversa_iniciada, mensagem");

  d = webhookNovo("https://loja.exemplo/w", {"lead_capturado"});
  ASSERT_TRUE(d && confirmar(d, "chat-site-webhook-adicionar"));
  clicar("chat-site-webhook-0-remover");
  ASSERT_EQ(bloco("webhooks").size(), 1u);
  EXPECT_EQ(bloco("webhooks")[0]["url"], "https://loja.exemplo/w");
}

TEST_F(PaineisChaves, ChatNaoSalvoPedeParaSalvarAntes) {
  montar(padrao(), false);
  clicar("chat-site-chave-identidade");
  EXPECT_TRUE(esperarAte([&] { return avisou("Salve o chat antes de gerar uma chave."); }));
  EXPECT_EQ(dialogoVisivel("chat-site-chave-confirmar"), nullptr);
  EXPECT_TRUE(pedidosPara("POST", caminhoDasChaves()).empty());
}

TEST_F(PaineisChaves, ConfirmacaoRecusadaNaoPedeChave) {
  montar();
  for (int resposta : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    clicar("chat-site-chave-api");
    GtkWidget* d = dialogoAberto("chat-site-chave-confirmar");
    ASSERT_NE(d, nullptr);
    gtk_dialog_response(GTK_DIALOG(d), resposta);
    esvaziar();
  }
  girar(std::chrono::milliseconds(50));
  EXPECT_TRUE(pedidosPara("POST", caminhoDasChaves()).empty());
  EXPECT_EQ(dialogoVisivel("chat-site-chave"), nullptr);
}

TEST_F(PaineisChaves, ChaveApareceUmaVezENaoFicaEmLugarNenhum) {
  montar();
  const std::string antes = e->avancado.dump();
  clicar("chat-site-chave-webhook");
  GtkWidget* d = dialogoAberto("chat-site-chave-confirmar");
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(confirmar(d, "chat-site-chave-gerar"));
  GtkWidget* chave = dialogoAberto("chat-site-chave");
  ASSERT_NE(chave, nullptr);
  ASSERT_EQ(chaves->segredos.size(), 1u);
  const std::string segredo = chaves->segredos[0];
  EXPECT_EQ(chaves->tipos, (std::vector<std::string>{"webhook"}));
  const auto pedidos = pedidosPara("POST", caminhoDasChaves());
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(pedidos[0].corpo), (nlohmann::json{{"tipo", "webhook"}}));
  EXPECT_EQ(textoDe(achar(chave, "chat-site-chave-segredo")), segredo);
  // Shown, but not handed to the desktop's selection until the person asks.
  EXPECT_NE(naAreaDeTransferencia(GDK_SELECTION_PRIMARY), segredo);

  clicarEm(chave, "chat-site-chave-fechar");
  ASSERT_TRUE(esperarAte([&] { return dialogoVisivel("chat-site-chave") == nullptr; }));
  esvaziar();
  EXPECT_EQ(textosNasJanelas().find(segredo), std::string::npos);
  EXPECT_EQ(arquivosCom(segredo), std::vector<std::string>{});
  EXPECT_EQ(e->avancado.dump(), antes) << "the block is not touched";
  EXPECT_NE(naAreaDeTransferencia(GDK_SELECTION_PRIMARY), segredo);
  EXPECT_NE(naAreaDeTransferencia(GDK_SELECTION_CLIPBOARD), segredo);

  // A second key is a new one; the first is never shown again.
  clicar("chat-site-chave-webhook");
  d = dialogoAberto("chat-site-chave-confirmar");
  ASSERT_TRUE(d && confirmar(d, "chat-site-chave-gerar"));
  chave = dialogoAberto("chat-site-chave");
  ASSERT_NE(chave, nullptr);
  ASSERT_EQ(chaves->segredos.size(), 2u);
  EXPECT_EQ(textoDe(achar(chave, "chat-site-chave-segredo")), chaves->segredos[1]);
  EXPECT_EQ(textosNasJanelas().find(segredo), std::string::npos);
}

TEST_F(PaineisChaves, RespostaSemSegredoOuFalha) {
  montar();
  chaves->semSegredo = true;
  clicar("chat-site-chave-identidade");
  GtkWidget* d = dialogoAberto("chat-site-chave-confirmar");
  ASSERT_TRUE(d && confirmar(d, "chat-site-chave-gerar"));
  GtkWidget* chave = dialogoAberto("chat-site-chave");
  ASSERT_NE(chave, nullptr);
  EXPECT_EQ(textoDe(achar(chave, "chat-site-chave-segredo")), "");
  fecharDialogos();

  servico.responder("POST", caminhoDasChaves(),
                    fakes::RespostaDoServico{403, R"({"error": {"message": "Só a dona do chat gera chaves."}})"});
  clicar("chat-site-chave-identidade");
  d = dialogoAberto("chat-site-chave-confirmar");
  ASSERT_TRUE(d && confirmar(d, "chat-site-chave-gerar"));
  EXPECT_TRUE(esperarAte([&] { return avisou("Só a dona do chat gera chaves."); }));
  EXPECT_EQ(dialogoVisivel("chat-site-chave"), nullptr);
}

TEST_F(PaineisChaves, PainelQueSaiLevaODialogoAberto) {
  montar();
  clicar("chat-site-chave-api");
  ASSERT_NE(dialogoAberto("chat-site-chave-confirmar"), nullptr);
  e->raiz = nullptr;
  gtk_container_remove(GTK_CONTAINER(pagina), gtk_bin_get_child(GTK_BIN(pagina)));
  esvaziar();
  EXPECT_EQ(dialogoVisivel("chat-site-chave-confirmar"), nullptr);
  EXPECT_TRUE(pedidosPara("POST", caminhoDasChaves()).empty());
}

} // namespace
} // namespace teste
