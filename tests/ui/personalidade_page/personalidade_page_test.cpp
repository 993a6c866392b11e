// The personality page as the settings open it: what it opens on, the tone
// chooser, the custom editor and its shortcuts, saving (and a save that
// fails), and the saved tone reaching the model's system prompt.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/rotas/apoio_rotas.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/personalidade_page/personalidade_page.hpp"
#include "ui/settings_page/publico/settings_page.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using zerezi::TomPersonalidade;

class PaginaDaPersonalidadeTest : public teste::TurnosTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    TurnosTeste::SetUp();
    zerezi::instalarPaginaDePersonalidade();
  }
  void TearDown() override {
    fechar();
    TurnosTeste::TearDown();
  }

  void abrir() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 1000);
    navegador = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
    zerezi::Navegador::definirRaiz(navegador.get());
    GtkWidget* pagina = zerezi::PaginasDosAjustes::criar("personalidade", *estado, false);
    ASSERT_NE(pagina, nullptr) << "the settings entry opens it";
    navegador->empilhar(pagina);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }
  void fechar() {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    teste::girar(20ms);
    zerezi::Navegador::definirRaiz(nullptr);
    navegador.reset();
  }

  GtkWidget* w(const char* nome) {
    GtkWidget* x = achar(janela, nome);
    EXPECT_NE(x, nullptr) << nome;
    return x;
  }
  std::string editor() { return teste::textoDe(w("personalidade-instrucoes")); }
  void escrever(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("personalidade-instrucoes"))), texto.c_str(), -1);
  }
  void escolher(TomPersonalidade tom) {
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("personalidade-tom")), std::string(zerezi::nomeDoTom(tom)).c_str());
  }
  std::string tomNaTela() { return gtk_combo_box_get_active_id(GTK_COMBO_BOX(w("personalidade-tom"))); }
  bool podeSalvar() {
    const bool topo = gtk_widget_get_sensitive(w("personalidade-salvar-topo"));
    EXPECT_EQ(topo, static_cast<bool>(gtk_widget_get_sensitive(w("personalidade-salvar")))) << "both save buttons agree";
    return topo;
  }
  bool mostraPersonalizada() { return gtk_revealer_get_reveal_child(GTK_REVEALER(w("personalidade-personalizada"))); }
  void clicar(const char* nome) { gtk_button_clicked(GTK_BUTTON(w(nome))); }
  void salvar() {
    clicar("personalidade-salvar");
    ASSERT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(w("personalidade-salvando")) && !podeSalvar(); },
                                  5000ms));
  }
  // The shortcut chip whose label is `rotulo`.
  const char* chip(const char* rotulo) {
    int i = 0;
    for (const auto& a : zerezi::atalhosDePersonalidade()) {
      if (std::string(a.rotulo) == rotulo) {
        nomes.push_back("personalidade-atalho-" + std::to_string(i));
        return nomes.back().c_str();
      }
      ++i;
    }
    ADD_FAILURE() << "no shortcut " << rotulo;
    return "";
  }
  std::string guardado(const char* chave) { return store->preferencias().texto(chave).value_or("<nada>"); }

  // The system prompt of one turn sent now.
  std::string sistemaDeUmTurno() {
    abrirConversa();
    provedor.esquecerPedidos();
    provedor.responder("POST", "/v1/chat/completions", resposta({"ok"}));
    EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("Oi", {})), zerezi::ResultadoEnvio::enviado);
    if (provedor.pedidos().empty()) return "<nenhum pedido>";
    return teste::sistemaDoPedido(provedor.pedidos().back());
  }
  void abrirConversa() { TurnosTeste::abrir(); }
  // Where the screenshot goes, when the run asks for one.
  void fotografar() {
    const char* destino = std::getenv("ZEREZI_FOTO_DA_PERSONALIDADE");
    if (!destino || !*destino) return;
    teste::girar(300ms);
    GdkPixbuf* foto = gdk_pixbuf_get_from_window(gtk_widget_get_window(janela), 0, 0, gtk_widget_get_allocated_width(janela),
                                                 gtk_widget_get_allocated_height(janela));
    ASSERT_TRUE(foto);
    gdk_pixbuf_save(foto, destino, "png", nullptr, nullptr);
    g_object_unref(foto);
  }

  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> navegador;
  std::list<std::string> nomes;
};

TEST_F(PaginaDaPersonalidadeTest, OpensOnTheStoredToneOrFriendly) {
  struct Caso {
    const char* guardado; // nullptr: nothing stored
    const char* esperado;
  };
  for (const Caso c : {Caso{nullptr, "amigavel"}, Caso{"sarcastica", "amigavel"}, Caso{"fria", "fria"},
                       Caso{"personalizada", "personalizada"}}) {
    if (c.guardado) base::rodar(store->preferencias().gravar("personalidade", std::string(c.guardado)));
    abrir();
    EXPECT_EQ(tomNaTela(), c.esperado) << (c.guardado ? c.guardado : "nothing");
    EXPECT_EQ(teste::textoDe(w("personalidade-descricao")),
              zerezi::descricaoDaPersonalidade(zerezi::tomPersonalidadeDe(c.esperado)));
    EXPECT_EQ(mostraPersonalizada(), std::string(c.esperado) == "personalizada");
    // Nothing stored: the whole model text, closing line break included.
    EXPECT_EQ(editor(), zerezi::modeloConversacional());
    EXPECT_FALSE(podeSalvar());
    EXPECT_EQ(teste::textoDe(w("personalidade-salvar-rotulo")), "Personalidade salva");
    fechar();
  }
}

TEST_F(PaginaDaPersonalidadeTest, ChoosingATone) {
  base::rodar(store->setPersonalidadePersonalizada("Fale como um pirata."));
  abrir();
  escolher(TomPersonalidade::amigavel);
  EXPECT_FALSE(podeSalvar()) << "the tone already shown changes nothing";

  escolher(TomPersonalidade::personalizada);
  EXPECT_TRUE(mostraPersonalizada());
  EXPECT_EQ(editor(), "Fale como um pirata.") << "a stored custom text is kept";
  EXPECT_TRUE(podeSalvar());
  EXPECT_EQ(teste::textoDe(w("personalidade-salvar-rotulo")), "Salvar personalidade");
  EXPECT_EQ(teste::textoDe(w("personalidade-descricao")),
            zerezi::descricaoDaPersonalidade(TomPersonalidade::personalizada));

  // A blank editor gets the model text, trimmed.
  escolher(TomPersonalidade::direta);
  EXPECT_FALSE(mostraPersonalizada());
  escrever(" \n\t ");
  escolher(TomPersonalidade::personalizada);
  EXPECT_EQ(editor(), base::aparar(zerezi::modeloConversacional()));

  escrever("outro texto");
  clicar("personalidade-usar-modelo");
  EXPECT_EQ(editor(), base::aparar(zerezi::modeloConversacional()));
  EXPECT_EQ(guardado("personalidade_prompt"), "Fale como um pirata.") << "nothing is saved before the button";
}

TEST_F(PaginaDaPersonalidadeTest, ShortcutsAddTheirLineOnce) {
  base::rodar(store->setPersonalidade("personalizada"));
  abrir();
  escrever("");
  clicar(chip("Frases curtas"));
  EXPECT_EQ(editor(), "Prefira frases e parágrafos curtos.") << "an empty editor takes the line alone";
  escrever("Seja gentil.");
  clicar(chip("Frases curtas"));
  clicar(chip("Puxe assunto"));
  clicar(chip("Puxe assunto"));
  EXPECT_EQ(editor(), "Seja gentil.\n- Prefira frases e parágrafos curtos.\n"
                      "- Puxe assunto: reconheça algo relevante que eu disse antes de responder.");
  EXPECT_TRUE(podeSalvar());

  // The line added is the interface language's.
  fechar();
  teste::NoIdioma ingles("en");
  abrir();
  escrever("");
  clicar(chip("Frases curtas"));
  EXPECT_EQ(editor(), "Prefer short sentences and paragraphs.");
}

TEST_F(PaginaDaPersonalidadeTest, TypingStopsAtTheLimit) {
  base::rodar(store->setPersonalidade("personalizada"));
  abrir();
  escrever("");
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("personalidade-instrucoes")));
  const std::string quase(7998, 'a');
  gtk_text_buffer_insert_interactive_at_cursor(b, quase.c_str(), -1, TRUE);
  // Two units fit: "é" and one of the emoji's two would pass it.
  gtk_text_buffer_insert_interactive_at_cursor(b, "é😀b", -1, TRUE);
  EXPECT_EQ(editor(), quase + "é");
  EXPECT_EQ(teste::textoDe(w("personalidade-contador")), "7999/8000");
}

TEST_F(PaginaDaPersonalidadeTest, SavingStoresToneAndTrimmedTextAndSaysSo) {
  int avisos = 0;
  const auto ouvinte = nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  abrir();
  escolher(TomPersonalidade::personalizada);
  escrever("  Fale como um pirata.\n\n");
  escolher(TomPersonalidade::direta);
  salvar();
  EXPECT_EQ(guardado("personalidade"), "direta");
  EXPECT_EQ(guardado("personalidade_prompt"), "Fale como um pirata.") << "the text is kept under a ready tone";
  EXPECT_GE(avisos, 1) << "pages showing the tone are told";
  EXPECT_TRUE(teste::mostraAviso(janela, "Personalidade aplicada a todos os chats."));
  EXPECT_EQ(teste::textoDe(w("personalidade-salvar-rotulo")), "Personalidade salva");
  nucleo(*estado).removerOuvinte(ouvinte);

  // And the settings file holds it for the next start.
  base::rodar(store->persistido());
  fechar();
  reabrir();
  EXPECT_EQ(store->personalidade(), "direta");
  EXPECT_EQ(store->personalidadePersonalizada(), "Fale como um pirata.");
}

TEST_F(PaginaDaPersonalidadeTest, AFailedWriteLeavesThePageChangedAndSaysSo) {
  abrir();
  escolher(TomPersonalidade::fria);
  // A folder where the settings file goes: the write's rename fails, even for root.
  const std::filesystem::path arquivo = pastaDoApp() + "/configuracoes.json";
  std::filesystem::remove(arquivo);
  std::filesystem::create_directory(arquivo);
  clicar("personalidade-salvar");
  ASSERT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(w("personalidade-salvando")); }, 5000ms));
  EXPECT_TRUE(podeSalvar()) << "the person can try again";
  EXPECT_EQ(teste::textoDe(w("personalidade-salvar-rotulo")), "Salvar personalidade");
  EXPECT_TRUE(teste::mostraAviso(janela, "Não consegui salvar a personalidade."));

  std::filesystem::remove(arquivo);
  salvar();
  EXPECT_TRUE(teste::mostraAviso(janela, "Personalidade aplicada a todos os chats."));
  base::rodar(store->persistido());
}

TEST_F(PaginaDaPersonalidadeTest, ASaveEndsWhenThePageClosesMidway) {
  abrir();
  escolher(TomPersonalidade::profissional);
  clicar("personalidade-salvar");
  fechar();
  base::rodar(store->persistido());
  EXPECT_EQ(guardado("personalidade"), "profissional");
  EXPECT_EQ(guardado("personalidade_prompt"), base::aparar(zerezi::modeloConversacional()));
}

TEST_F(PaginaDaPersonalidadeTest, TheSavedToneReachesTheModel) {
  abrir();
  escolher(TomPersonalidade::direta);
  salvar();
  std::string sistema = sistemaDeUmTurno();
  EXPECT_TRUE(sistema.starts_with(zerezi::promptDaPersonalidade(TomPersonalidade::direta, "") + "\n\n")) << sistema;
  EXPECT_TRUE(sistema.starts_with("Seja direta e objetiva.")) << sistema;

  escolher(TomPersonalidade::personalizada);
  escrever("Responda como um pirata educado.");
  salvar();
  sistema = sistemaDeUmTurno();
  EXPECT_TRUE(sistema.starts_with("Responda como um pirata educado.\n\nEstas instruções definem apenas o estilo")) << sistema;
}

// The settings' conversation section shows the tone now stored and opens the page.
TEST_F(PaginaDaPersonalidadeTest, TheSettingsRowShowsTheCurrentToneAndOpensThePage) {
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 800);
  navegador = std::make_unique<zerezi::PilhaDePaginas>();
  gtk_container_add(GTK_CONTAINER(janela), navegador->widget());
  zerezi::Navegador::definirRaiz(navegador.get());
  gtk_widget_show_all(janela);
  navegador->empilhar(gtk_label_new("chat"));
  navegador->empilhar(zerezi::SettingsPage(*estado, "conversa"));
  teste::girar(60ms);
  auto textosDaLinha = [&] {
    std::string r;
    GtkWidget* linha = achar(janela, "ajustes-personalidade");
    if (!linha) return std::string("<sem linha>");
    for (GtkWidget* l : teste::todos(linha, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r += teste::textoDe(l) + "|";
    return r;
  };
  EXPECT_EQ(textosDaLinha(), "Personalidade: Amigável|" + zerezi::descricaoDaPersonalidade(TomPersonalidade::amigavel) + "|");

  base::rodar(store->setPersonalidade("fria"));
  nucleo(*estado).notifyListeners();
  EXPECT_TRUE(teste::esperarAte([&] { return textosDaLinha().starts_with("Personalidade: Fria|"); }, 3000ms))
      << textosDaLinha();

  clicar("ajustes-personalidade");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(janela, "pagina-personalidade") != nullptr; }, 3000ms));
  EXPECT_EQ(tomNaTela(), "fria");
}

TEST_F(PaginaDaPersonalidadeTest, EveryControlIsNamedInEachLanguage) {
  base::rodar(store->setPersonalidade("personalizada"));
  teste::NomesNosIdiomas nomesNosIdiomas;
  abrir();
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});
  EXPECT_EQ(nomesNosIdiomas.malNomeados(janela), std::vector<std::string>{});
  fechar();
  for (const char* idioma : {"en", "es", "ja"}) {
    teste::NoIdioma no(idioma);
    abrir();
    EXPECT_EQ(nomesNosIdiomas.malNomeados(janela), std::vector<std::string>{}) << idioma;
    EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{}) << idioma;
    if (std::string(idioma) == "en") fotografar();
    fechar();
  }
}

} // namespace
