// The "Navegadores conectados" page reached from the settings, over the real
// bridge on loopback: a WebSocket client stands in for the extension, asks to
// be paired, is confirmed, listed and disconnected from the page; the shown
// code, its end after wrong tries, and the switch that stops the bridge.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/integracao_navegador.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/ferramentas/extensao_de_teste.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/navegadores/instalacao_da_extensao.hpp"
#include "ui/navegadores/navegadores_page.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::Extensao;

namespace {

struct PaginaDosNavegadores : teste::JanelaDosAjustes {
  void SetUp() override {
    JanelaDosAjustes::SetUp();
    ponte.usarPortaEmTestes(0);
    instalarPaginaDosNavegadores();
  }
  void TearDown() override {
    extensoes.clear();
    JanelaDosAjustes::TearDown();
    ponte.parar();
    ponte.usarPortaEmTestes(IntegracaoNavegador::kPorta);
    g_object_unref(sessao);
  }
  // Settings first, then its tile, as a person gets there.
  void abrirPagina() {
    abrir("conta", 1200);
    clicar("ajustes-desktop-Navegadores conectados");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("navegadores_page") && ponte.rodando(); }));
  }
  Extensao& conectar() {
    extensoes.push_back(std::make_unique<Extensao>(sessao, ponte.portaEmUso()));
    EXPECT_TRUE(extensoes.back()->aberta());
    return *extensoes.back();
  }
  bool sensivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_sensitive(x);
  }
  // The texts of the labels under the widget named `nome`, in order, joined by "|".
  std::string textos(const std::string& nome) {
    GtkWidget* x = w(nome);
    if (!x) return "";
    std::string r;
    for (GtkWidget* l : teste::todos(x, [](GtkWidget* y) { return GTK_IS_LABEL(y); }))
      r += (r.empty() ? "" : "|") + teste::textoDe(l);
    return r;
  }

  IntegracaoNavegador& ponte = IntegracaoNavegador::instance();
  SoupSession* sessao = soup_session_new();
  std::vector<std::unique_ptr<Extensao>> extensoes;
};

TEST_F(PaginaDosNavegadores, ABrowserAskingIsConfirmedListedAndDisconnectedFromThePage) {
  abrirPagina();
  EXPECT_EQ(w("navegadores-pedido"), nullptr);
  EXPECT_EQ(w("navegadores-cliente"), nullptr);

  Extensao& primeira = conectar();
  Extensao& segunda = conectar();
  primeira.enviar({{"type", "request_pair"}, {"browser", "Edge"}});
  ASSERT_TRUE(teste::esperarAte([&] { return w("navegadores-pedido") != nullptr; }));
  segunda.enviar({{"type", "request_pair"}, {"browser", "Chrome"}});
  EXPECT_EQ(segunda.proximo().value("error", ""), "pair_busy");
  EXPECT_EQ(textos("navegadores-pedido"),
            "Microsoft Edge|Confirme somente se você acabou de pedir esta conexão no navegador.|Confirmar conexão")
      << "only the first request is offered";

  clicar("navegadores-confirmar");
  json par = primeira.proximo();
  ASSERT_TRUE(par.value("ok", false)) << par.dump();
  EXPECT_EQ(par.value("browser", ""), "Microsoft Edge");
  EXPECT_TRUE(teste::esperarAte([&] { return w("navegadores-pedido") == nullptr; }));
  EXPECT_EQ(base::rodar(store->tokensNavegador()).count(par.value("clientId", "")), 1u);

  primeira.enviar({{"type", "hello"}, {"token", par["token"]}, {"browser", "Edge"}, {"version", "1.4"}});
  ASSERT_TRUE(primeira.proximo().value("ok", false));
  ASSERT_TRUE(teste::esperarAte([&] { return w("navegadores-cliente") != nullptr; }));
  EXPECT_EQ(textos("navegadores-cliente"), "Microsoft Edge|v1.4|Desconectar");
  primeira.enviar({{"type", "tab"}, {"title", "Notas do projeto"}, {"url", "https://exemplo.com/"}});
  EXPECT_TRUE(teste::esperarAte(
      [&] { return textos("navegadores-cliente") == "Microsoft Edge|v1.4 · Notas do projeto|Desconectar"; }))
      << textos("navegadores-cliente");
  EXPECT_EQ(teste::controlesMalNomeados(w("navegadores_page")), std::vector<std::string>{});

  clicar("navegadores-desconectar");
  ASSERT_TRUE(teste::esperarAte([&] { return primeira.fechada; }));
  EXPECT_EQ(primeira.codigoDoFechamento, 1008);
  EXPECT_TRUE(teste::esperarAte([&] { return w("navegadores-cliente") == nullptr; }));
  EXPECT_TRUE(base::rodar(store->tokensNavegador()).empty()) << "the pairing is forgotten, not only closed";
}

TEST_F(PaginaDosNavegadores, TheShownCodePairsOnceAndWrongTriesEndItOnScreen) {
  abrirPagina();
  EXPECT_EQ(w("navegadores-codigo"), nullptr);
  clicar("navegadores-gerar-codigo");
  ASSERT_TRUE(ponte.codigoPareamento());
  const std::string codigo = *ponte.codigoPareamento();
  EXPECT_EQ(teste::textoDe(w("navegadores-codigo")), codigo);

  Extensao& e = conectar();
  EXPECT_TRUE(e.pareadaComCodigo(codigo).value("ok", false));
  EXPECT_TRUE(teste::esperarAte([&] { return w("navegadores-codigo") == nullptr; })) << "a code pairs once";
  EXPECT_TRUE(teste::esperarAte([&] { return w("navegadores-cliente") != nullptr; }));

  // A local program guessing: the code goes, and the page says why.
  clicar("navegadores-gerar-codigo");
  const std::string outro = *ponte.codigoPareamento();
  const std::string errado = outro == "100000" ? "100001" : "100000";
  Extensao& intrusa = conectar();
  for (int i = 0; i < IntegracaoNavegador::kTentativasDoCodigo; ++i) {
    EXPECT_TRUE(visivel("navegadores-codigo")) << "try " << i;
    EXPECT_EQ(intrusa.pedir({{"type", "pair"}, {"code", errado}}).value("error", ""), "invalid_code");
  }
  ASSERT_FALSE(ponte.codigoPareamento());
  EXPECT_TRUE(teste::esperarAte([&] { return w("navegadores-codigo") == nullptr; }));
  EXPECT_TRUE(visivel("navegadores-codigo-cancelado"));
  EXPECT_EQ(intrusa.pedir({{"type", "pair"}, {"code", outro}}).value("error", ""), "invalid_code");

  clicar("navegadores-gerar-codigo");
  EXPECT_EQ(w("navegadores-codigo-cancelado"), nullptr) << "a new code clears the notice";
  EXPECT_TRUE(visivel("navegadores-codigo"));
}

TEST_F(PaginaDosNavegadores, TheSwitchStoresTheChoiceAndStopsOrStartsTheBridge) {
  abrirPagina();
  Extensao& e = conectar();
  e.pareadaComCodigo(ponte.novoCodigoPareamento());
  ASSERT_TRUE(teste::esperarAte([&] { return ponte.conectado(); }));
  ASSERT_TRUE(sensivel("navegadores-gerar-codigo"));

  gtk_switch_set_active(GTK_SWITCH(w("navegadores-ativa")), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !ponte.rodando(); }));
  EXPECT_FALSE(store->integracaoNavegadorAtiva());
  EXPECT_TRUE(teste::esperarAte([&] { return e.fechada; }));
  EXPECT_EQ(e.codigoDoFechamento, 1001);
  EXPECT_TRUE(teste::esperarAte([&] { return !sensivel("navegadores-gerar-codigo"); }));
  EXPECT_EQ(w("navegadores-cliente"), nullptr);

  gtk_switch_set_active(GTK_SWITCH(w("navegadores-ativa")), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return ponte.rodando(); }));
  EXPECT_TRUE(store->integracaoNavegadorAtiva());
  EXPECT_TRUE(teste::esperarAte([&] { return sensivel("navegadores-gerar-codigo"); }));
}

TEST_F(PaginaDosNavegadores, WithTheIntegrationOffOpeningThePageLeavesTheBridgeStopped) {
  base::rodar(store->setIntegracaoNavegadorAtiva(false));
  abrir("conta", 1200);
  clicar("ajustes-desktop-Navegadores conectados");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("navegadores_page"); }));
  teste::girar(50ms);
  EXPECT_FALSE(ponte.rodando());
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("navegadores-ativa"))));
  EXPECT_FALSE(sensivel("navegadores-gerar-codigo"));
}

// Nothing here has Chrome or Edge installed under /usr/bin: the files are
// still prepared, their folder copied, and the page says where to paste it.
TEST_F(PaginaDosNavegadores, InstallingWithTheIntegrationOffTurnsItOnAndPreparesTheFiles) {
  for (const char* c : {"/usr/bin/google-chrome", "/usr/bin/google-chrome-stable"})
    if (std::filesystem::exists(c)) GTEST_SKIP() << "Google Chrome is installed: the test would open it";
  gchar* dados = g_dir_make_tmp("navegadores-dados-XXXXXX", nullptr);
  const std::string pastaDeDados = dados;
  g_free(dados);
  g_setenv("XDG_DATA_HOME", pastaDeDados.c_str(), TRUE);
  base::rodar(store->setIntegracaoNavegadorAtiva(false));
  abrir("conta", 1200);
  clicar("ajustes-desktop-Navegadores conectados");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("navegadores_page"); }));
  EXPECT_FALSE(sensivel("navegadores-gerar-codigo"));
  EXPECT_EQ(textos("navegadores-chips"), "Google Chrome|Microsoft Edge");
  EXPECT_NE(w("navegadores-chip-vazio"), nullptr);
  EXPECT_EQ(w("navegadores-chip-marcado"), nullptr);

  // Pressed together: the second waits for nothing, it is simply not run.
  gtk_button_clicked(GTK_BUTTON(w("navegadores-instalar-chrome")));
  EXPECT_FALSE(sensivel("navegadores-instalar-edge")) << "one preparation at a time";
  gtk_button_clicked(GTK_BUTTON(w("navegadores-instalar-edge")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("navegadores-erro") != nullptr; }));
  EXPECT_TRUE(ponte.rodando());
  EXPECT_TRUE(store->integracaoNavegadorAtiva());
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("navegadores-ativa"))));
  EXPECT_TRUE(teste::esperarAte([&] { return sensivel("navegadores-gerar-codigo"); }));
  EXPECT_TRUE(sensivel("navegadores-instalar-edge"));
  EXPECT_EQ(w("navegadores-progresso"), nullptr);

  // The application id names the folder under XDG_DATA_HOME.
  std::string extensao;
  for (const auto& e : std::filesystem::directory_iterator(pastaDeDados))
    if (std::filesystem::exists(e.path() / "extensao-navegador")) extensao = (e.path() / "extensao-navegador").string();
  ASSERT_FALSE(extensao.empty());
  for (const auto& arquivo : extensao_navegador::arquivosDaExtensao())
    EXPECT_GT(std::filesystem::file_size(extensao + "/" + arquivo), 0u) << arquivo;
  EXPECT_EQ(textos("navegadores-pasta-copiada"),
            "Pasta copiada: " + extensao + "\nCole o caminho copiado e confirme a pasta.");
  EXPECT_EQ(textos("navegadores-erro"),
            "Preparei a pasta, mas não achei o Google Chrome instalado neste computador. Abra a página de extensões do "
            "navegador e cole o caminho copiado.");
  gchar* copiado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(copiado, extensao.c_str());
  g_free(copiado);
  g_unsetenv("XDG_DATA_HOME");
  std::error_code e;
  std::filesystem::remove_all(pastaDeDados, e);
}

TEST_F(PaginaDosNavegadores, ChipsFollowTheConnectedBrowsers) {
  abrirPagina();
  Extensao& e = conectar();
  e.pareadaComCodigo(ponte.novoCodigoPareamento(), "Mozilla/5.0 Chrome/120 Edg/120");
  ASSERT_TRUE(teste::esperarAte([&] { return w("navegadores-chip-marcado") != nullptr; }));
  GtkWidget* edge = w("navegadores-chip-edge");
  ASSERT_NE(edge, nullptr);
  EXPECT_FALSE(teste::todos(edge, [](GtkWidget* y) { return g_strcmp0(gtk_widget_get_name(y), "navegadores-chip-marcado") == 0; }).empty());
  EXPECT_TRUE(teste::todos(w("navegadores-chip-chrome"), [](GtkWidget* y) {
                return g_strcmp0(gtk_widget_get_name(y), "navegadores-chip-marcado") == 0;
              }).empty());
}

// A blocked site is stored by its host alone, once, and every connected
// browser hears the new rules; so it does of the default policy.
TEST_F(PaginaDosNavegadores, BlockedSitesAndThePolicyAreStoredAndSentToTheBrowsers) {
  abrirPagina();
  Extensao& e = conectar();
  e.pareadaComCodigo(ponte.novoCodigoPareamento());
  ASSERT_TRUE(teste::esperarAte([&] { return ponte.conectado(); }));
  e.recebidos.clear();

  auto digitar = [&](const char* texto) {
    gtk_entry_set_text(GTK_ENTRY(w("navegadores-site")), texto);
    clicar("navegadores-adicionar-site");
  };
  auto configRecebida = [&]() -> json {
    json ultimo;
    while (true) {
      json q = e.proximo(std::chrono::milliseconds(400));
      if (q.is_null()) return ultimo;
      if (q.value("type", "") == "config") ultimo = q["config"];
    }
  };
  digitar("  HTTPS://Exemplo.COM/caminho?x=1 ");
  ASSERT_TRUE(teste::esperarAte([&] { return w("navegadores-bloqueado") != nullptr; }));
  EXPECT_EQ(store->sitesBloqueadosNavegador(), std::vector<std::string>{"exemplo.com"});
  EXPECT_EQ(configRecebida(), (json{{"policy", "perguntar"}, {"blocked", {"exemplo.com"}}}));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(w("navegadores-site"))), "");
  digitar("exemplo.com");
  digitar("file:///sem/host");
  digitar("   ");
  digitar("Outro.org");
  ASSERT_TRUE(teste::esperarAte([&] { return store->sitesBloqueadosNavegador().size() == 2; }));
  teste::girar(100ms);
  EXPECT_EQ(store->sitesBloqueadosNavegador(), (std::vector<std::string>{"exemplo.com", "outro.org"}));
  EXPECT_EQ(textos("navegadores-bloqueados"), "exemplo.com|outro.org");

  clicar("navegadores-remover-site");
  ASSERT_TRUE(teste::esperarAte([&] { return store->sitesBloqueadosNavegador().size() == 1; }));
  EXPECT_EQ(store->sitesBloqueadosNavegador(), std::vector<std::string>{"outro.org"});
  EXPECT_TRUE(teste::esperarAte([&] { return textos("navegadores-bloqueados") == "outro.org"; }));
  e.recebidos.clear();

  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("navegadores-politica")), "todos");
  ASSERT_TRUE(teste::esperarAte([&] { return store->politicaSitesNavegador() == "todos"; }));
  EXPECT_EQ(configRecebida(), (json{{"policy", "todos"}, {"blocked", {"outro.org"}}}));

  // Chosen from the browser's side, it shows on the page.
  e.enviar({{"type", "site_policy"}, {"policy", "perguntar"}});
  EXPECT_TRUE(teste::esperarAte(
      [&] { return g_strcmp0(gtk_combo_box_get_active_id(GTK_COMBO_BOX(w("navegadores-politica"))), "perguntar") == 0; }));
}

TEST_F(PaginaDosNavegadores, PrintsWithoutTheSandboxWaitForThePersonsLeave) {
  abrirPagina();
  EXPECT_FALSE(store->capturaSemSandboxPermitida());
  GtkWidget* chave = w("navegadores-print-sem-sandbox");
  ASSERT_NE(chave, nullptr);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(chave)));
  gtk_switch_set_active(GTK_SWITCH(chave), TRUE);
  EXPECT_TRUE(teste::esperarAte([&] { return store->capturaSemSandboxPermitida(); }));
  gtk_switch_set_active(GTK_SWITCH(chave), FALSE);
  EXPECT_TRUE(teste::esperarAte([&] { return !store->capturaSemSandboxPermitida(); }));
}

} // namespace
