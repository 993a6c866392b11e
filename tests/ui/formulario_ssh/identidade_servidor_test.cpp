// The server identity question: what it shows for a first-time and for a
// changed key, what each way of closing it answers, and its silent default
// when there is no window to ask in.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/janela/navegador.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/identidade_servidor/identidade_servidor.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;
using zerezi::DesafioDeIdentidade;
using zerezi::Reconhecimento;

const DesafioDeIdentidade kNova{"srv.local", 2222, "ssh-ed25519", "SHA256:nova+/x", std::nullopt, Reconhecimento::novo};
const DesafioDeIdentidade kTrocada{"srv.local",      2222,           "ssh-ed25519",
                                   "SHA256:nova+/x", "SHA256:velha", Reconhecimento::trocado};

class IdentidadeDoServidor : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    navegador = std::make_unique<teste::NavegadorDeTeste>();
    gtk_widget_show(GTK_WIDGET(navegador->janela()));
    zerezi::Navegador::definirRaiz(navegador.get());
  }
  void TearDown() override {
    if (GtkWidget* d = teste::janelaChamada("identidade_servidor")) gtk_widget_destroy(d);
    escopo = std::make_unique<base::EscopoDeTarefas>();
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
    teste::girar(20ms);
  }
  GtkWidget* perguntar(DesafioDeIdentidade d) {
    resposta.reset();
    auto chamada = [](IdentidadeDoServidor* self, DesafioDeIdentidade d) -> base::Tarefa<void> {
      auto pergunta = zerezi::perguntarIdentidade(std::move(d));
      self->resposta = co_await std::move(pergunta);
    };
    escopo->disparar(chamada(this, std::move(d)), "perguntar a identidade");
    GtkWidget* dialogo = nullptr;
    EXPECT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("identidade_servidor")); }));
    return dialogo;
  }
  std::optional<bool> esperarResposta() {
    EXPECT_TRUE(teste::esperarAte([&] { return resposta.has_value(); }));
    return resposta;
  }
  static std::string valor(GtkWidget* d, const char* linha) {
    GtkWidget* l = achar(d, std::string("identidade-linha-") + linha);
    return l ? textoDe(achar(l, "identidade-valor")) : "<sem linha>";
  }
  static std::string rotulo(GtkWidget* d, const char* linha) {
    GtkWidget* l = achar(d, std::string("identidade-linha-") + linha);
    return l ? textoDe(achar(l, "identidade-rotulo")) : "<sem linha>";
  }

  std::unique_ptr<teste::NavegadorDeTeste> navegador;
  std::unique_ptr<base::EscopoDeTarefas> escopo = std::make_unique<base::EscopoDeTarefas>();
  std::optional<bool> resposta;
};

TEST_F(IdentidadeDoServidor, EachKindOfKeyShowsItsOwnWordsAndRows) {
  struct Caso {
    DesafioDeIdentidade desafio;
    const char *titulo, *rotuloDaImpressao, *era, *recusar, *confiar;
    bool erroNaImpressao;
  };
  DesafioDeIdentidade semAnterior = kTrocada;
  semAnterior.anterior.reset();
  const std::vector<Caso> casos = {
      {kNova, "Primeira vez neste servidor", "Impressão digital", "<sem linha>", "Cancelar", "Conectar e lembrar",
       false},
      {kTrocada, "A identidade deste servidor mudou", "Agora é", "SHA256:velha", "Não conectar",
       "Eu reinstalei, confio", true},
      {semAnterior, "A identidade deste servidor mudou", "Agora é", "<sem linha>", "Não conectar",
       "Eu reinstalei, confio", true},
  };
  for (const auto& c : casos) {
    GtkWidget* d = perguntar(c.desafio);
    ASSERT_NE(d, nullptr) << c.titulo;
    EXPECT_EQ(textoDe(achar(d, "identidade-titulo")), c.titulo);
    EXPECT_EQ(teste::controlesMalNomeados(d), std::vector<std::string>{});
    EXPECT_EQ(valor(d, "servidor"), "srv.local:2222");
    EXPECT_EQ(valor(d, "tipo"), "ssh-ed25519");
    EXPECT_EQ(valor(d, "era"), c.era);
    EXPECT_EQ(rotulo(d, "impressao"), c.rotuloDaImpressao);
    EXPECT_EQ(valor(d, "impressao"), "SHA256:nova+/x");
    GtkWidget* impressao = achar(achar(d, "identidade-linha-impressao"), "identidade-valor");
    EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(impressao)));
    EXPECT_EQ(gtk_style_context_has_class(gtk_widget_get_style_context(impressao), "identidade-erro"),
              c.erroNaImpressao);
    EXPECT_EQ(
        teste::todos(d, [](GtkWidget* w) { return gtk_widget_get_name(w) == std::string("identidade-copiar"); }).size(),
        1u)
        << "only the presented fingerprint can be copied";
    EXPECT_EQ(textoDe(achar(d, "identidade-dica")),
              "Para conferir, rode no servidor: ssh-keygen -lf /etc/ssh/ssh_host_ed25519_key.pub");
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(achar(d, "identidade-recusar"))), std::string(c.recusar));
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(achar(d, "identidade-confiar"))), std::string(c.confiar));
    EXPECT_EQ(gtk_window_get_deletable(GTK_WINDOW(d)), !c.erroNaImpressao) << "a changed key is not waved away";
    gtk_button_clicked(GTK_BUTTON(achar(d, "identidade-recusar")));
    EXPECT_EQ(esperarResposta(), false) << c.titulo;
  }
}

TEST_F(IdentidadeDoServidor, TheButtonsAnswerAndClosingWithoutOneKeepsTheSafeDefault) {
  struct Caso {
    DesafioDeIdentidade desafio;
    const char* como; // a button's name, or "" to close the window
    bool esperado;
  };
  const std::vector<Caso> casos = {
      {kNova, "identidade-confiar", true},    {kNova, "identidade-recusar", false},    {kNova, "", true},
      {kTrocada, "identidade-confiar", true}, {kTrocada, "identidade-recusar", false}, {kTrocada, "", false},
  };
  for (const auto& c : casos) {
    GtkWidget* d = perguntar(c.desafio);
    ASSERT_NE(d, nullptr);
    if (*c.como)
      gtk_button_clicked(GTK_BUTTON(achar(d, c.como)));
    else
      gtk_widget_destroy(d);
    EXPECT_EQ(esperarResposta(), c.esperado) << (c.desafio.anterior ? "trocada " : "nova ") << c.como;
    EXPECT_TRUE(teste::esperarAte([] { return teste::janelaChamada("identidade_servidor") == nullptr; }));
  }
}

TEST_F(IdentidadeDoServidor, TheCopyButtonCopiesTheFingerprintAsShown) {
  GtkWidget* d = perguntar(kTrocada);
  ASSERT_NE(d, nullptr);
  GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(area, "antes", -1);
  gtk_button_clicked(GTK_BUTTON(achar(d, "identidade-copiar")));
  gchar* copiado = gtk_clipboard_wait_for_text(area);
  ASSERT_NE(copiado, nullptr);
  EXPECT_STREQ(copiado, "SHA256:nova+/x");
  g_free(copiado);
  gtk_button_clicked(GTK_BUTTON(achar(d, "identidade-recusar")));
  EXPECT_EQ(esperarResposta(), false);
}

TEST_F(IdentidadeDoServidor, WithoutAWindowToAskInNothingIsShown) {
  zerezi::Navegador::definirRaiz(nullptr);
  EXPECT_TRUE(base::rodar(zerezi::perguntarIdentidade(kNova)));
  EXPECT_FALSE(base::rodar(zerezi::perguntarIdentidade(kTrocada)));
  navegador->tela = false;
  zerezi::Navegador::definirRaiz(navegador.get());
  EXPECT_TRUE(base::rodar(zerezi::perguntarIdentidade(kNova)));
  EXPECT_FALSE(base::rodar(zerezi::perguntarIdentidade(kTrocada)));
  EXPECT_EQ(teste::janelaChamada("identidade_servidor"), nullptr);
}

} // namespace
