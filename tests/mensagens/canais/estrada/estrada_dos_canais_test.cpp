// What a business does first with its channels, screen after screen: from
// "Contas e equipe" to a new website chat saved from its editor, its embed
// code copied, its report exported, and Messenger connected through Meta.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mensagens/canais/chat_do_site_relatorio.hpp"
#include "mensagens/telas/equipe_da_caixa.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "tests/mensagens/canais/lista/apoio_lista.hpp"
#include "tests/mensagens/canais/meta_bots/apoio_canais.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"

using namespace std::chrono_literals;
using nlohmann::json;
using teste::esperarAte;
using zerezi::t;

namespace {

namespace fs = std::filesystem;

// Once Messenger is connected the inbox opens its store, whose key must not
// wait on a keyring prompt.
[[maybe_unused]] ::testing::Environment* const kBarramento =
    ::testing::AddGlobalTestEnvironment(new teste::BarramentoDoPrograma);

std::string lerArquivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class EstradaDosCanais : public teste::ListaDeChats {
protected:
  void TearDown() override {
    ListaDeChats::TearDown();
    base::rodar(zerezi::BancoMensagens::fechar());
    zerezi::MensagensApi::esquecer();
  }
  GtkWidget* mapeado(const std::string& nome) const {
    GtkWidget* w = teste::achar(janela, nome);
    return w && gtk_widget_get_mapped(w) ? w : nullptr;
  }
  GtkWidget* esperarMapeado(const std::string& nome) {
    GtkWidget* w = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (w = mapeado(nome)) != nullptr; }, 20s)) << nome;
    return w;
  }
  void escrever(GtkWidget* raiz, const std::string& nome, const std::string& texto) {
    GtkWidget* w = teste::achar(raiz, nome);
    ASSERT_NE(w, nullptr) << nome;
    if (GTK_IS_TEXT_VIEW(w)) {
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), texto.c_str(), -1);
      return;
    }
    if (!GTK_IS_ENTRY(w)) w = teste::achar(w, nome);
    ASSERT_TRUE(w && GTK_IS_ENTRY(w)) << nome;
    gtk_entry_set_text(GTK_ENTRY(w), texto.c_str());
  }
};

TEST_F(EstradaDosCanais, FromTheAccountsSheetToASavedChatItsCodeItsReportAndMessengerConnected) {
  servico.atenderChatsDoSite("[]");
  GtkWidget* contas = zerezi::ContasEEquipe();
  gtk_box_pack_start(GTK_BOX(pagina), contas, TRUE, TRUE, 0);
  gtk_widget_show_all(pagina);

  // The accounts sheet opens the website chats, empty at first.
  GtkWidget* site = esperarMapeado("mensagens-chat-do-site");
  ASSERT_NE(site, nullptr);
  gtk_button_clicked(GTK_BUTTON(site));
  ASSERT_TRUE(esperarCarga());
  EXPECT_TRUE(mostrado("chat-site-lista-vazia"));

  // A new chat in the editor, its preview beside the form as the name is typed.
  clicar(lista(), "chat-site-criar");
  GtkWidget* editor = esperarMapeado("chat-site-editor");
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(teste::achar(editor, "site-aparencia-previa"), nullptr) << "the live preview stands beside the form";
  escrever(editor, "chat-site-nome", "Oficina do Bairro");
  escrever(editor, "chat-site-dominios", "oficina.example, *.oficina.example");
  clicar(editor, "chat-site-salvar");
  ASSERT_TRUE(esperarAte([&] { return cartoes().size() == 1 && mostrado("chat-site-lista"); }, 20s));
  const json novo = servico.chatsDoSiteNaConta().back();
  const std::string id = novo.value("id", "");
  ASSERT_FALSE(id.empty());
  const auto criados = pedidosDe("POST", "/zu/mensagens/site");
  ASSERT_EQ(criados.size(), 1u);
  const json corpo = json::parse(criados[0].corpo);
  EXPECT_EQ(corpo["nome"], "Oficina do Bairro");
  EXPECT_EQ(corpo["dominios"], json({"oficina.example", "*.oficina.example"}));
  EXPECT_EQ(corpo["modo"], "desligado") << "no agent chosen";
  EXPECT_EQ(textoEm("chat-site-cartao-nome"), "Oficina do Bairro");

  // The embed code, copied as the service wrote it.
  GtkWidget* cartao = teste::achar(lista(), "chat-site-" + id);
  ASSERT_NE(cartao, nullptr);
  clicar(cartao, "chat-site-copiar");
  ASSERT_TRUE(esperarAte([&] { return mostra(t("Código copiado. Cole antes do </body> do seu site.")); }));
  gchar* colado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(colado, nullptr);
  EXPECT_EQ(std::string(colado), novo.value("codigo", ""));
  g_free(colado);

  // The chat's report, exported as CSV to where the person chose.
  auto& relatorio = servico.atenderSiteNoRelatorio(id);
  relatorio.relatorio = R"({"totais":{"conversas":12,"leads":3}})";
  relatorio.csv = "dia,conversas,leads\r\n2026-12-30,7,2\r\n2026-12-31,5,1\r\n";
  clicar(cartao, "chat-site-abrir-relatorio-" + id);
  ASSERT_NE(esperarMapeado("chat-site-relatorio-exportar"), nullptr);
  const fs::path destino = fs::temp_directory_path() / ("estrada-" + id + ".csv");
  fs::remove(destino);
  zerezi::escolhaDeOndeSalvar() = [&](GtkWidget*, std::string, std::function<void(std::optional<std::string>)> pronto) {
    pronto(destino.string());
  };
  clicar(janela, "chat-site-relatorio-exportar");
  ASSERT_TRUE(esperarAte([&] { return mostra(std::string(t("Arquivo salvo")) + ": " + destino.string()); }, 20s));
  EXPECT_EQ(lerArquivo(destino), relatorio.csv) << "byte for byte";
  fs::remove(destino);
  zerezi::escolhaDeOndeSalvar() = {};
  pilha->desempilhar();
  ASSERT_TRUE(esperarCarga());

  // Messenger through Meta: the code shown, the Page picked, connected.
  meta->paginas = json::array({{{"page_id", "201"}, {"nome", "Oficina do Bairro"}}}).dump();
  meta->consultasAteEscolher = 2;
  clicar(lista(), "chat-site-conectar");
  GtkWidget* item = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (item = teste::acharNasJanelas("chat-site-conectar-meta")) != nullptr; }));
  gtk_button_clicked(GTK_BUTTON(item));
  GtkWidget* espera = dialogo("meta-esperando");
  ASSERT_NE(espera, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(espera, "meta-codigo")), meta->codigo);
  EXPECT_EQ(abertas.back(), meta->urlDeAutorizacao);
  GtkWidget* escolha = dialogo("meta-escolher-paginas");
  ASSERT_NE(escolha, nullptr);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(escolha, "meta-escolha-messenger-201")), TRUE);
  clicar(escolha, "meta-conectar-escolhidas");
  EXPECT_TRUE(esperarAte([&] { return mostra(t("Conectada. As mensagens novas chegam em Mensagens.")); }));
  EXPECT_TRUE(esperarAte([] { return zerezi::MensagensEstado::instance().contas().size() >= 1; }))
      << "the inbox shows the connected Page";
}

} // namespace
