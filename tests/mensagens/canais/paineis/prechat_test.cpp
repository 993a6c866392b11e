#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mensagens/canais/paineis/apoio_paineis.hpp"

namespace teste {
namespace {

using nlohmann::ordered_json;

class PaineisPreChat : public PaineisDoChat {
protected:
  // Opens the custom-field dialog and fills it; `tipo` is the kind's position.
  GtkWidget* campoNovo(const std::string& id, const std::string& rotulo, int tipo, const std::string& opcoes = {}) {
    clicar("chat-site-campo-novo");
    GtkWidget* d = dialogoAberto("chat-site-campo-personalizado");
    if (!d) return nullptr;
    digitar(achar(d, "chat-site-campo-id"), id);
    digitar(achar(d, "chat-site-campo-rotulo"), rotulo);
    escolher(achar(d, "chat-site-campo-tipo"), tipo);
    if (!opcoes.empty()) digitar(achar(d, "chat-site-campo-opcoes"), opcoes);
    return d;
  }
  std::vector<std::string> idsDosCampos() {
    std::vector<std::string> r;
    for (const auto& c : bloco("prechat")["campos"]) r.push_back(c.value("id", ""));
    return r;
  }
  std::string subtituloDaLinha(int i) {
    return textoDe(achar(w("chat-site-campo-" + std::to_string(i)), "item-subtitulo"));
  }
};

TEST_F(PaineisPreChat, DesligarAPerguntaDesligaTambemOObrigatorio) {
  montar();
  for (const std::string k : {"email", "telefone"}) {
    SCOPED_TRACE(k);
    const std::string pedir = "chat-site-prechat-pedir-" + k, obrigatorio = "chat-site-prechat-" + k + "_obrigatorio";
    EXPECT_FALSE(visivel("chat-site-rotulo-" + k)) << "not asked: no label box";
    ligar(pedir, true);
    EXPECT_TRUE(visivel("chat-site-rotulo-" + k));
    ligar(obrigatorio, true);
    EXPECT_EQ(bloco("prechat")[k + "_obrigatorio"], true);

    ligar(pedir, false);
    EXPECT_EQ(bloco("prechat")[k], false);
    EXPECT_EQ(bloco("prechat")[k + "_obrigatorio"], false);
    EXPECT_FALSE(ligado(obrigatorio));
    EXPECT_FALSE(visivel("chat-site-rotulo-" + k));

    ligar(pedir, true);
    EXPECT_EQ(bloco("prechat")[k + "_obrigatorio"], false) << "turning it on again does not bring the flag back";
  }
}

TEST_F(PaineisPreChat, RegistroAntigoGanhaRotulosEGuardaOQueSeDigita) {
  auto a = padrao();
  a["prechat"] = {{"ligado", true}, {"email", false}, {"email_obrigatorio", true}, {"rotulos", nullptr}};
  montar(a);
  EXPECT_TRUE(bloco("prechat")["rotulos"].is_object());
  // Not asked, and its stored flag stays until the question is toggled.
  EXPECT_FALSE(visivel("chat-site-rotulo-email"));
  EXPECT_FALSE(ligado("chat-site-prechat-pedir-email"));
  EXPECT_EQ(bloco("prechat")["email_obrigatorio"], true);

  digitar(w("chat-site-rotulo-nome"), "  Seu nome  ");
  EXPECT_EQ(bloco("prechat")["rotulos"]["nome"], "Seu nome");
  digitar(w("chat-site-rotulo-nome"), std::string(50, 'x'));
  EXPECT_EQ(bloco("prechat")["rotulos"]["nome"], std::string(40, 'x'));

  const int antes = refrescos;
  digitar(w("chat-site-prechat-consentimento"), "  Aceito os termos.\n");
  EXPECT_EQ(bloco("prechat")["consentimento_texto"], "Aceito os termos.");
  EXPECT_GT(refrescos, antes) << "the preview follows the consent text";
}

TEST_F(PaineisPreChat, CampoInvalidoNaoFechaODialogoNemMudaNada) {
  montar();
  struct Caso {
    const char* oque;
    std::string id, rotulo;
    int tipo;
    std::string opcoes;
  } casos[] = {
      {"identifier with a space", "campo 1", "Rótulo", 0, ""},
      {"identifier of 41 characters", std::string(41, 'a'), "Rótulo", 0, ""},
      {"blank identifier", "   ", "Rótulo", 0, ""},
      {"identifier with an accent", "opção", "Rótulo", 0, ""},
      {"identifier with a dot", "a.b", "Rótulo", 0, ""},
      {"blank label", "campo_1", "   ", 0, ""},
      {"list without options", "cor", "Cor", 3, "  \n\n   \n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    GtkWidget* d = campoNovo(c.id, c.rotulo, c.tipo, c.opcoes);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(confirmar(d, "chat-site-campo-adicionar"));
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(achar(d, "chat-site-campo-id"))), c.id) << "the input stays";
    EXPECT_TRUE(bloco("prechat")["campos"].empty());
    fecharDialogos();
  }
  GtkWidget* d = campoNovo(" A-z_" + std::string(35, '9') + " ", " Pedido ", 0);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(confirmar(d, "chat-site-campo-adicionar"));
  ASSERT_EQ(bloco("prechat")["campos"].size(), 1u);
  EXPECT_EQ(bloco("prechat")["campos"][0],
            (ordered_json{{"id", "A-z_" + std::string(35, '9')},
                          {"rotulo", "Pedido"},
                          {"tipo", "texto"},
                          {"obrigatorio", false},
                          {"opcoes", ordered_json::array()}}));
}

TEST_F(PaineisPreChat, CampoDeMesmoIdSubstituiOAntigoEVaiParaOFim) {
  montar();
  GtkWidget* d = campoNovo("a", "Primeiro", 0);
  ASSERT_TRUE(d && confirmar(d, "chat-site-campo-adicionar"));
  // Options typed while the kind was a list stay with the field.
  d = campoNovo("b", "Segundo", 3, "Verde");
  ASSERT_NE(d, nullptr);
  escolher(achar(d, "chat-site-campo-tipo"), 1);
  EXPECT_FALSE(gtk_widget_is_visible(achar(d, "chat-site-campo-opcoes")));
  ASSERT_TRUE(confirmar(d, "chat-site-campo-adicionar"));
  d = campoNovo("a", "Terceiro", 3, "  Um \n\n Dois ");
  ASSERT_NE(d, nullptr);
  gtk_switch_set_active(GTK_SWITCH(achar(d, "chat-site-campo-obrigatorio")), TRUE);
  ASSERT_TRUE(confirmar(d, "chat-site-campo-adicionar"));

  EXPECT_EQ(idsDosCampos(), (std::vector<std::string>{"b", "a"}));
  const auto& campos = bloco("prechat")["campos"];
  EXPECT_EQ(campos[0]["tipo"], "email");
  EXPECT_EQ(campos[0]["opcoes"], ordered_json::array({"Verde"}));
  EXPECT_EQ(campos[1]["rotulo"], "Terceiro");
  EXPECT_EQ(campos[1]["opcoes"], ordered_json::array({"Um", "Dois"}));
  EXPECT_EQ(campos[1]["obrigatorio"], true);
  EXPECT_EQ(subtituloDaLinha(0), "b · Texto");
  EXPECT_EQ(subtituloDaLinha(1), "a · Lista de opções");

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w("chat-site-campo-0-obrigatorio")), TRUE);
  EXPECT_EQ(bloco("prechat")["campos"][0]["obrigatorio"], true);
  clicar("chat-site-campo-0-remover");
  EXPECT_EQ(idsDosCampos(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(subtituloDaLinha(0), "a · Lista de opções");
}

TEST_F(PaineisPreChat, ControlesTemNomeNoIdiomaDaInterface) {
  NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en", "ja"}) {
    SCOPED_TRACE(idioma);
    NoIdioma no(idioma);
    montar();
    EXPECT_EQ(nomes.malNomeados(janela), std::vector<std::string>{});
    clicar("chat-site-campo-novo");
    GtkWidget* d = dialogoAberto("chat-site-campo-personalizado");
    ASSERT_NE(d, nullptr);
    escolher(achar(d, "chat-site-campo-tipo"), 3);
    EXPECT_EQ(controlesMalNomeados(d), std::vector<std::string>{});
    fecharDialogos();
    gtk_container_remove(GTK_CONTAINER(pagina), gtk_bin_get_child(GTK_BIN(pagina)));
    e->raiz = nullptr;
    esvaziar();
  }
}

} // namespace
} // namespace teste
