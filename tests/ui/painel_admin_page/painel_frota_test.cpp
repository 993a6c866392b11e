// The fleet section against the fake account service: its rows and
// counters, the switch, the editor with its engine pin, and the picture
// change re-encoded as a JPEG before it is sent.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/painel_admin_page/apoio_do_painel.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace teste_painel_admin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string fotoPng() {
  const std::string png = teste::pngDeUmaCor(4, 4, 0x3366CCFF);
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  std::string r = std::string("data:image/png;base64,") + b64;
  g_free(b64);
  return r;
}

json frota(json capacidades = {"add", "edit", "toggle", "avatar"}, std::string web = "") {
  return {{"agents", json::array()},
          {"itens", json::array({{{"id", "Coder-Zu"},
                                  {"nome", "Coder Zu"},
                                  {"desc", "Escreve código."},
                                  {"controlavel", true},
                                  {"motor", "claude-principal"},
                                  {"tipo", "persona"},
                                  {"cuida_de", {"código", "revisão"}},
                                  {"foto", fotoPng()}},
                                 {{"id", "vigia"},
                                  {"name", "Vigia"},
                                  {"papel", "Observa."},
                                  {"visivel", false},
                                  {"controlavel", "sim"},
                                  {"emoji", "🛰️"},
                                  {"foto", "data:image/png;base64,@@@"}},
                                 {{"id", "oculto"},
                                  {"visivel", false},
                                  {"controlavel", true},
                                  {"enabled", false},
                                  {"foto", "ftp://exemplo/foto.png"}},
                                 {{"id", "triagem"}, {"nome", "Triagem"}, {"motor_fixavel", false}},
                                 {{"id", "web"}, {"nome", "Web"}, {"foto", web}}})},
          {"total", 12},
          {"por_tipo", {{"persona", 3}, {"bastidores", "2"}}},
          {"motores_disponiveis", {"gpt-rapido", 7}},
          {"motor_padrao", ""},
          {"_capabilities", capacidades}};
}

class Frota : public PainelNaTela {
protected:
  void SetUp() override {
    PainelNaTela::SetUp();
    painel.secao("frota", frota());
    painel.secao("motores", {{"motores", json::array()}, {"_capabilities", {"edit"}}});
  }
  // A menu entry of an agent's actions.
  void doMenu(const std::string& id, const std::string& entrada) {
    GtkWidget* botao = w("agente-acoes-" + id);
    ASSERT_NE(botao, nullptr) << id;
    GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(botao)));
    GtkWidget* b = teste::achar(pop, entrada + id);
    ASSERT_NE(b, nullptr) << entrada << id;
    gtk_button_clicked(GTK_BUTTON(b));
  }
  std::string subtitulo(const std::string& id) const {
    return teste::textoDe(teste::achar(w("agente-linha-" + id), "painel-linha-subtitulo"));
  }
  // A file of `conteudo` in a folder of this test's own.
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    if (pasta.empty()) {
      gchar* d = g_dir_make_tmp("painel-frota-XXXXXX", nullptr);
      pasta = d;
      g_free(d);
    }
    const std::string caminho = pasta + "/" + nome;
    g_file_set_contents(caminho.c_str(), conteudo.data(), static_cast<gssize>(conteudo.size()), nullptr);
    return caminho;
  }
  void TearDown() override {
    PainelNaTela::TearDown();
    if (!pasta.empty()) {
      if (GDir* d = g_dir_open(pasta.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(d)) g_remove((pasta + "/" + n).c_str());
        g_dir_close(d);
      }
      g_rmdir(pasta.c_str());
    }
  }
  std::string pasta;
  void enviar(const std::string& caminho) {
    base::rodar(zerezi::painel_admin::enviarAvatar(*static_cast<std::shared_ptr<zerezi::painel_admin::Painel>*>(
                                                       g_object_get_data(G_OBJECT(pagina), "painel-admin")),
                                                   "Coder-Zu", caminho));
  }
};

TEST_F(Frota, RowsCountersPicturesAndSwitchesFollowTheReply) {
  servico.responder(
      "GET", "/fotos/web.png",
      fakes::RespostaDoServico{200, teste::pngDeUmaCor(40, 40, 0x11AA55FF), {{"Content-Type", "image/png"}}});
  painel.secao("frota", frota({"add", "edit", "toggle", "avatar"}, servico.endereco() + "/fotos/web.png"));
  abrir("frota");
  EXPECT_EQ(titulos(), (std::vector<std::string>{"Coder Zu", "Vigia", "oculto", "Triagem", "Web"}))
      << "an empty agents list falls back to itens";
  EXPECT_EQ(contadores(), (std::vector<std::pair<std::string, std::string>>{
                              {"12", "agentes"}, {"5", "visíveis"}, {"2", "bastidores"}, {"3", "persona"}}))
      << "the kinds as received, in the order the reply's map keeps them";
  EXPECT_EQ(contagem(), "5 resultados");
  EXPECT_EQ(subtitulo("Coder-Zu"), "Escreve código.");
  EXPECT_EQ(subtitulo("vigia"), "Observa. · Oculto no catálogo");
  EXPECT_EQ(subtitulo("oculto"), "Oculto no catálogo");
  // Only a stored picture that decodes is drawn; the icon stands in otherwise.
  EXPECT_NE(teste::achar(w("agente-linha-Coder-Zu"), "agente-foto"), nullptr);
  for (const char* id : {"vigia", "oculto", "triagem"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(teste::achar(w(std::string("agente-linha-") + id), "agente-foto"), nullptr);
    EXPECT_NE(teste::achar(w(std::string("agente-linha-") + id), "agente-emoji"), nullptr);
  }
  // A picture at a web address comes once and takes the icon's place.
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* f = teste::achar(w("agente-linha-web"), "agente-foto");
    return f && gtk_widget_is_visible(f);
  }));
  EXPECT_FALSE(gtk_widget_is_visible(teste::achar(w("agente-linha-web"), "agente-emoji")));
  digitar("w");
  EXPECT_TRUE(gtk_widget_is_visible(teste::achar(w("agente-linha-web"), "agente-foto"))) << "kept across redraws";
  digitar("");
  EXPECT_EQ(teste::textoDe(teste::achar(w("agente-linha-vigia"), "agente-emoji")), "🛰️");
  EXPECT_EQ(teste::textoDe(teste::achar(w("agente-linha-oculto"), "agente-emoji")), "✦");
  // Only "controlavel" true shows a switch.
  EXPECT_NE(w("agente-ligar-Coder-Zu"), nullptr);
  EXPECT_EQ(w("agente-ligar-vigia"), nullptr);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(w("agente-ligar-oculto"))));
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());

  gtk_switch_set_active(GTK_SWITCH(w("agente-ligar-oculto")), TRUE);
  ASSERT_TRUE(aviso("Alteração salva."));
  ASSERT_TRUE(recarregou(2));
  ASSERT_EQ(painel.acoes().size(), 1u);
  EXPECT_EQ(painel.acoes()[0].corpo, (json{{"acao", "toggle"}, {"dados", {{"id", "oculto"}}}}));

  // Without the capabilities there is no switch, and the menu is empty.
  painel.secao("frota", frota(json::array()));
  clicar("painel-admin-atualizar");
  ASSERT_TRUE(recarregou(3));
  EXPECT_EQ(w("agente-ligar-Coder-Zu"), nullptr);
  GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(w("agente-acoes-Coder-Zu"))));
  EXPECT_EQ(teste::achar(pop, "agente-editar-Coder-Zu"), nullptr);
  EXPECT_EQ(teste::achar(pop, "agente-avatar-Coder-Zu"), nullptr);
  EXPECT_EQ(teste::achar(w("agente-linha-Coder-Zu"), "painel-linha-abrir"), nullptr);
}

TEST_F(Frota, EditingSendsTheAgentThenThePinAfterTheEditHasEnded) {
  abrir("frota");
  doMenu("Coder-Zu", "agente-editar-");
  GtkWidget* d = dialogo("agente-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(teste::achar(d, "agente-campo-id"))));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "agente-campo-grupo"))), std::string("bastidores"));
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(teste::achar(d, "agente-campo-cuida"))), std::string("código, revisão"));
  GtkWidget* motor = teste::achar(d, "agente-campo-motor");
  ASSERT_NE(motor, nullptr);
  // The fleet first, then the agent's own engine put in front of those offered.
  GtkTreeModel* m = gtk_combo_box_get_model(GTK_COMBO_BOX(motor));
  std::vector<std::string> rotulos;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
    gchar* s = nullptr;
    gtk_tree_model_get(m, &it, 0, &s, -1);
    rotulos.push_back(s ? s : "");
    g_free(s);
  }
  EXPECT_EQ(rotulos, (std::vector<std::string>{"Seguir a frota (brenlo)", "claude-principal", "gpt-rapido", "7"}));
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(motor)), "claude-principal");
  EXPECT_TRUE(teste::controlesMalNomeados(d).empty());
  teste::fotografar(d, "ZEREZI_FOTOS", "painel-agente-editor.png");
  preencher(d, "agente-campo-nome", "  Coder Zu 2 ");
  gtk_combo_box_set_active(GTK_COMBO_BOX(motor), 0);
  gtk_switch_set_active(GTK_SWITCH(teste::achar(d, "agente-campo-visivel")), FALSE);
  painel.atrasarProxima(300ms);
  responder(d, GTK_RESPONSE_OK);

  ASSERT_TRUE(teste::esperarAte([&] { return painel.acoes().size() == 2; }, 8000ms));
  ASSERT_TRUE(recarregou(3));
  const auto acoes = painel.acoes();
  EXPECT_EQ(acoes[0].secao, "frota");
  EXPECT_EQ(acoes[0].corpo, (json{{"acao", "edit"},
                                  {"dados",
                                   {{"id", "Coder-Zu"},
                                    {"agent",
                                     {{"nome", "Coder Zu 2"},
                                      {"emoji", "✦"},
                                      {"tipo", "persona"},
                                      {"grupo", "bastidores"},
                                      {"desc", "Escreve código."},
                                      {"cuida_de", "código, revisão"},
                                      {"visivel", false}}}}}}));
  EXPECT_EQ(acoes[1].secao, "motores");
  EXPECT_EQ(acoes[1].corpo, (json{{"acao", "motor_agente"}, {"dados", {{"agente", "coder-zu"}, {"motor", ""}}}}));
  EXPECT_TRUE(acoes[1].aceita);
  // One reload after each, both on the fleet.
  EXPECT_EQ(painel.leituras(), (std::vector<std::string>{"frota", "frota", "frota"}));

  // The pin follows a refused edit too.
  painel.falharAcoes(422);
  doMenu("Coder-Zu", "agente-editar-");
  d = dialogo("agente-editor");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(teste::achar(d, "agente-campo-motor")), "gpt-rapido");
  responder(d, GTK_RESPONSE_OK);
  ASSERT_TRUE(teste::esperarAte([&] { return painel.acoes().size() == 4; }, 8000ms));
  ASSERT_TRUE(recarregou(4));
  EXPECT_FALSE(painel.acoes()[2].aceita);
  EXPECT_EQ(painel.acoes()[3].corpo["dados"]["motor"], "gpt-rapido");
}

TEST_F(Frota, NoEngineChoiceInAddModeOrForAnAgentThatCannotBePinned) {
  abrir("frota");
  // The row's tap target is its button.
  gtk_button_clicked(GTK_BUTTON(teste::achar(w("agente-linha-triagem"), "painel-linha-abrir")));
  GtkWidget* d = dialogo("agente-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::achar(d, "agente-campo-motor"), nullptr);
  responder(d, GTK_RESPONSE_OK);
  ASSERT_TRUE(recarregou(2));
  ASSERT_EQ(painel.acoes().size(), 1u);
  EXPECT_EQ(painel.acoes()[0].corpo["acao"], "edit");

  clicar("painel-admin-adicionar");
  d = dialogo("agente-editor");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "dialogo-titulo")), "Adicionar agente");
  EXPECT_EQ(teste::achar(d, "agente-campo-motor"), nullptr);
  EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(teste::achar(d, "agente-campo-id"))));
  preencher(d, "agente-campo-id", " Novo ");
  responder(d, GTK_RESPONSE_OK);
  ASSERT_TRUE(recarregou(3));
  ASSERT_EQ(painel.acoes().size(), 2u);
  const json novo = painel.acoes()[1].corpo["dados"]["agent"];
  EXPECT_EQ(novo, (json{{"id", "Novo"},
                        {"nome", ""},
                        {"emoji", "✦"},
                        {"tipo", "persona"},
                        {"grupo", "bastidores"},
                        {"desc", ""},
                        {"cuida_de", ""},
                        {"visivel", true},
                        {"probe_tipo", "online"}}));
}

TEST_F(Frota, APictureIsReEncodedAsASmallJpegBeforeItIsSent) {
  abrir("frota");
  enviar(arquivo("foto.png", teste::pngDeUmaCor(900, 600, 0xCC336680, true)));
  ASSERT_TRUE(aviso("Alteração salva."));
  ASSERT_TRUE(recarregou(2));
  ASSERT_EQ(painel.acoes().size(), 1u);
  const json dados = painel.acoes()[0].corpo["dados"];
  EXPECT_EQ(dados["id"], "Coder-Zu");
  const std::string url = dados["dataurl"];
  const std::string prefixo = "data:image/jpeg;base64,";
  ASSERT_EQ(url.rfind(prefixo, 0), 0u);
  gsize n = 0;
  guchar* bytes = g_base64_decode(url.c_str() + prefixo.size(), &n);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_LE(n, 300000u);
  GdkPixbufLoader* l = gdk_pixbuf_loader_new_with_mime_type("image/jpeg", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(l, bytes, n, nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(l, nullptr));
  GdkPixbuf* lida = gdk_pixbuf_loader_get_pixbuf(l);
  EXPECT_EQ(gdk_pixbuf_get_width(lida), 480);
  EXPECT_EQ(gdk_pixbuf_get_height(lida), 320);
  g_object_unref(l);
  g_free(bytes);
}

TEST_F(Frota, AFileThatIsNotAPictureIsNotSent) {
  abrir("frota");
  enviar(arquivo("foto.png", "isto não é uma imagem"));
  EXPECT_TRUE(aviso("Não consegui ler esta imagem."));

  teste::esvaziar();
  EXPECT_TRUE(painel.acoes().empty());
  EXPECT_EQ(painel.leituras().size(), 1u);
}

TEST_F(Frota, EveryControlAndEditorIsNamedInTheInterfacesLanguage) {
  painel.exemplos();
  adicionarProvedorDaConta(servico.endereco(), kEquipe);
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en"}) {
    SCOPED_TRACE(idioma);
    teste::NoIdioma no(idioma);
    for (const char* secao : {"frota", "motores"}) {
      SCOPED_TRACE(secao);
      mostrar(secao);
      EXPECT_EQ(nomes.malNomeados(pagina), std::vector<std::string>{});
      clicar("painel-admin-adicionar");
      GtkWidget* d = dialogo(std::string(secao) == "frota" ? "agente-editor" : "motor-editor");
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(nomes.malNomeados(d), std::vector<std::string>{});
      responder(d, GTK_RESPONSE_CANCEL);
      teste::esvaziar();
      fechar();
    }
  }
  EXPECT_TRUE(painel.acoes().empty());
}

TEST(FotoDoAgente, ThreeHundredThousandBytesAreSentOneMoreIsNot) {
  for (const auto& [tamanho, vai] :
       std::vector<std::pair<std::size_t, bool>>{{300000, true}, {300001, false}, {0, true}}) {
    SCOPED_TRACE(tamanho);
    const std::vector<std::uint8_t> jpeg(tamanho, 0xAB);
    const auto url = zerezi::painel_admin::enderecoDaFoto(jpeg);
    ASSERT_EQ(url.has_value(), vai);
    if (!url) continue;
    const std::string prefixo = "data:image/jpeg;base64,";
    ASSERT_EQ(url->rfind(prefixo, 0), 0u);
    gsize n = 0;
    guchar* bytes = g_base64_decode(url->c_str() + prefixo.size(), &n);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + n), jpeg);
    g_free(bytes);
  }
}

} // namespace
} // namespace teste_painel_admin
