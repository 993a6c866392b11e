// Each section reads its settings from the store and writes them back.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/desktop/privacidade.hpp"
#include "app/desktop/updater.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/atualizacao/updater_no_teste.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/atualizacao_page/atualizacao_page.hpp"
#include "ui/avisos_na_tela/faixa_do_topo.hpp"
#include "ui/settings_page/quando_curto.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Secoes : teste::JanelaDosAjustes {
  void alternar(const std::string& nome) {
    GtkWidget* s = w(nome);
    ASSERT_NE(s, nullptr) << nome;
    gtk_switch_set_active(GTK_SWITCH(s), !gtk_switch_get_active(GTK_SWITCH(s)));
    teste::girar(60ms);
  }
  // The page is drawn again after each change, later under load.
  template <typename F>
  static bool logo(F f) {
    return teste::esperarAte(f);
  }
  bool ativo(const std::string& nome) {
    GtkWidget* b = w(nome);
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
};

TEST_F(Secoes, SwitchesWriteTheStoreAndSurviveAReopening) {
  abrir("conversa", 1200);
  ASSERT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("ajustes-enter-envia")))) << "yes/no settings default to on";
  int avisos = 0;
  auto id = nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  alternar("ajustes-enter-envia");
  alternar("ajustes-mostrar-raciocinio");
  EXPECT_TRUE(logo([&] { return !store->sendOnEnter(); }));
  EXPECT_TRUE(logo([&] { return !store->showReasoning(); }));
  EXPECT_TRUE(logo([&] { return avisos >= 1; })) << "the send key is read by the composer while drawing";
  nucleo(*estado).removerOuvinte(id);
  EXPECT_TRUE(logo([&] { return !gtk_switch_get_active(GTK_SWITCH(w("ajustes-enter-envia"))); }))
      << "the page was drawn again";
  EXPECT_TRUE(logo([&] {
    return !teste::todos(pagina,
                         [](GtkWidget* x) {
                           return GTK_IS_LABEL(x) &&
                                  std::string(gtk_label_get_text(GTK_LABEL(x))) ==
                                      "Ctrl + Enter envia; Enter cria uma nova linha.";
                         })
                .empty();
  }));
  fechar();
  reabrir();
  EXPECT_FALSE(store->sendOnEnter()) << "written to the settings file";
  EXPECT_FALSE(store->showReasoning());
}

TEST_F(Secoes, TheSegmentedChoicesShowAndStoreTheirValue) {
  base::rodar(store->setLayoutDaConversa("estranho"));
  abrir("aparencia", 1200);
  EXPECT_TRUE(logo([&] { return ativo("aparencia-conversa-layout-boxed"); })) << "an unknown value shows its fallback";
  EXPECT_TRUE(logo([&] { return !ativo("aparencia-conversa-layout-full"); }));
  clicar("aparencia-conversa-layout-full");
  EXPECT_EQ(store->layoutDaConversa(), "full");
  EXPECT_TRUE(logo([&] { return ativo("aparencia-conversa-layout-full"); }));
  clicar("aparencia-conversa-layout-full");
  EXPECT_TRUE(logo([&] { return ativo("aparencia-conversa-layout-full"); })) << "the selection cannot be cleared";
  clicar("aparencia-conversa-links-tag");
  EXPECT_EQ(store->estiloDosLinksDaConversa(), "tag");
  clicar("aparencia-tema-dark");
  EXPECT_EQ(store->themeMode(), ModoDoTema::dark);
  EXPECT_TRUE(logo([&] { return ativo("aparencia-tema-dark"); }));
  EXPECT_TRUE(logo([&] { return !ativo("aparencia-tema-system"); }));
}

TEST_F(Secoes, TurningSourceCardsOffDropsTheirSizeRowAndKeepsItsValue) {
  base::rodar(store->setTamanhoDosCartoesDeFontes("small"));
  abrir("aparencia", 1200);
  ASSERT_TRUE(logo([&] { return ativo("aparencia-conversa-tamanho-fontes-small"); }));
  alternar("aparencia-conversa-fontes");
  EXPECT_FALSE(store->mostrarCartoesDeFontes());
  // The section is drawn again after the change.
  EXPECT_TRUE(teste::esperarAte([&] { return w("aparencia-conversa-tamanho-fontes") == nullptr; }));
  alternar("aparencia-conversa-fontes");
  EXPECT_TRUE(teste::esperarAte([&] { return ativo("aparencia-conversa-tamanho-fontes-small"); }));
}

// A shown dialog named `nome`, waited for.
GtkWidget* dialogoVisivel(const std::string& nome, std::chrono::milliseconds espera = 5000ms) {
  GtkWidget* achado = nullptr;
  teste::esperarAte([&] {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l; l = l->next)
      if (nome == gtk_widget_get_name(GTK_WIDGET(l->data)) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        achado = GTK_WIDGET(l->data);
    g_list_free(janelas);
    return achado != nullptr;
  }, espera);
  return achado;
}

TEST_F(Secoes, TurningTheKeyUploadOffOffersToEraseTheKeysAlreadyUp) {
  base::rodar(store->setChaveNaNuvem(true)); // agreed to once before
  abrir("codigo", 1200);
  ASSERT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("ajustes-chave-na-nuvem"))));
  alternar("ajustes-chave-na-nuvem");
  GtkWidget* pergunta = dialogoVisivel("apagar-chaves-do-cofre");
  ASSERT_NE(pergunta, nullptr);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(pergunta))), "Apagar as chaves que já subiram?");
  EXPECT_EQ(teste::achar(pergunta, "dialogo-botao-cancelar"), nullptr) << "only the two answers";
  gtk_button_clicked(GTK_BUTTON(teste::achar(pergunta, "dialogo-botao-nao")));
  teste::girar(60ms);
  EXPECT_FALSE(store->chaveNaNuvem()) << "the switch stays off";
  EXPECT_TRUE(FaixasDoTopo::instance().avisos().empty());

  alternar("ajustes-chave-na-nuvem");
  EXPECT_EQ(dialogoVisivel("apagar-chaves-do-cofre", 200ms), nullptr) << "turning it on asks nothing";
  EXPECT_TRUE(store->chaveNaNuvem());
  ASSERT_TRUE(logo([&] { return w("ajustes-chave-na-nuvem") != nullptr; }));
  alternar("ajustes-chave-na-nuvem");
  pergunta = dialogoVisivel("apagar-chaves-do-cofre");
  ASSERT_NE(pergunta, nullptr);
  gtk_button_clicked(GTK_BUTTON(teste::achar(pergunta, "dialogo-botao-sim")));
  // Without an account there is no vault to erase from.
  ASSERT_TRUE(logo([&] {
    const auto& a = FaixasDoTopo::instance().avisos();
    return !a.empty() && a.back()->texto == "Não havia chave guardada no servidor.";
  }));
  EXPECT_FALSE(store->chaveNaNuvem());
}

TEST_F(Secoes, TheTextSizeSliderStoresEachStep) {
  abrir("aparencia", 1200);
  EXPECT_EQ(teste::textoDe(w("aparencia-tamanho-texto-valor")), "1,00") << "the interface's decimal separator";
  gtk_range_set_value(GTK_RANGE(w("aparencia-tamanho-texto")), 1.07);
  teste::girar(60ms);
  EXPECT_DOUBLE_EQ(store->fontScale(), 1.05);
  EXPECT_EQ(teste::textoDe(w("aparencia-tamanho-texto-valor")), "1,05");
}

TEST_F(Secoes, TheLanguageIsStoredOnlyWhenItChanges) {
  base::rodar(store->setIdioma("fr"));
  abrir("conta", 1200);
  GtkWidget* lista = w("idioma-dropdown");
  ASSERT_NE(lista, nullptr);
  EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(lista)), "") << "an unlisted language shows the device's";
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("idioma-dropdown")), "en");
  teste::girar(100ms);
  EXPECT_EQ(store->idioma(), "en");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("idioma-dropdown")), "");
  teste::girar(100ms);
  EXPECT_EQ(store->idioma(), "");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(w("idioma-dropdown")), "");
  teste::girar(100ms);
  EXPECT_EQ(store->idioma(), "");
  Idioma::definir("pt");
}

TEST_F(Secoes, TheAccountRowSaysLocalModeWhenSignedOut) {
  abrir("conta", 1200);
  EXPECT_EQ(teste::textoDe(w("ajustes-conta-titulo")), "Perfil e sincronização");
  EXPECT_EQ(teste::textoDe(w("ajustes-conta-subtitulo")), "modo local — nada sai deste aparelho");
}

TEST_F(Secoes, WindowAndApplicationSwitchesWriteTheirSettings) {
  abrir("janela", 1200);
  alternar("ajustes-fechar-na-bandeja");
  EXPECT_FALSE(store->fecharNaBandeja());
  clicar("ajustes-desktop-Atualização");
  alternar("ajustes-baixar-sozinho");
  EXPECT_FALSE(store->autoUpdate());
  clicar("ajustes-desktop-Notificações");
  alternar("ajustes-avisos-do-sistema");
  EXPECT_FALSE(store->avisosDesktop());
  clicar("ajustes-desktop-Código e recuperação");
  const bool nuvem = store->chaveNaNuvem();
  alternar("ajustes-chave-na-nuvem");
  alternar("ajustes-fallback-coding");
  EXPECT_EQ(store->chaveNaNuvem(), !nuvem);
  EXPECT_FALSE(store->fallbackCodingAutomatico());
}

} // namespace

namespace {

TEST_F(Secoes, TheUpdateMarkIsRedOnlyForANewerBuild) {
  struct Caso {
    std::optional<int> acima; // none: no manifest read
    const char* classe;
    bool falhou = false; // the last check ended in failure
  };
  const Caso casos[] = {{std::nullopt, "atualizacao-em-dia"}, {0, "atualizacao-em-dia"}, {1, "atualizacao-pendente"},
                        {std::nullopt, "atualizacao-falhou", true}, {0, "atualizacao-falhou", true},
                        {1, "atualizacao-pendente", true}};
  for (const auto& c : casos) {
    teste::zerarUpdater();
    if (c.acima) Updater::instance().info = teste::versaoNova(*c.acima);
    if (c.falhou) Updater::instance().fase = UpdateFase::erro;
    abrir("conta", 1200);
    GtkWidget* marca = w("ajustes-marca-atualizacao");
    ASSERT_NE(marca, nullptr);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(marca), c.classe)) << c.classe;
    fechar();
  }
  teste::zerarUpdater();
}

TEST_F(Secoes, TheUpdaterRowTellsTheStateAndOffersTheButtonThatFits) {
  struct Caso {
    const char* nome;
    std::function<void(Updater&)> preparar;
    std::string titulo;
    std::string botao;
    bool ativo;
  };
  const Caso casos[] = {
      {"no manifest yet", [](Updater&) {}, "Você está em dia", "Procurar", true},
      {"the running build", [](Updater& u) { u.info = teste::versaoNova(0); }, "Você está em dia", "Procurar", true},
      {"the first check failed", [](Updater& u) {
         u.fase = UpdateFase::erro;
         u.erro = "manifesto respondeu 503";
       }, "Não consegui procurar atualizações", "Tentar de novo", true},
      {"a check failed after one found this build", [](Updater& u) {
         u.info = teste::versaoNova(0);
         u.fase = UpdateFase::erro;
         u.erro = "a assinatura do manifesto não confere";
       }, "Não consegui procurar atualizações", "Tentar de novo", true},
      {"newer, idle", [](Updater& u) { u.info = teste::versaoNova(); }, "Tem versão nova: 9.1.0", "Atualizar", true},
      {"newer, failed", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::erro;
       }, "Tem versão nova: 9.1.0", "Atualizar", true},
      {"checking", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::checando;
       }, "Tem versão nova: 9.1.0", "Atualizar", false},
      {"downloading", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::baixando;
         u.progresso = 0.424;
       }, "Tem versão nova: 9.1.0", "42%", false},
      {"verifying", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::verificando;
       }, "Tem versão nova: 9.1.0", "Verificando", false},
      {"installing", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::instalando;
       }, "Tem versão nova: 9.1.0", "Instalando", false},
      {"ready", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::pronto;
       }, "Tem versão nova: 9.1.0", "Instalar", true},
      {"ready, waiting for work", [](Updater& u) {
         u.info = teste::versaoNova();
         u.fase = UpdateFase::pronto;
         u.aguardandoOcioso = true;
       }, "Tem versão nova: 9.1.0", "Aguardando", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::zerarUpdater();
    c.preparar(Updater::instance());
    abrir("atualizacao", 1200);
    GtkWidget* linha = w("ajustes-estado-da-atualizacao");
    ASSERT_NE(linha, nullptr);
    EXPECT_EQ(teste::textoDe(teste::achar(linha, "ajustes-estado-titulo")), c.titulo);
    EXPECT_EQ(teste::textoDe(teste::achar(linha, "ajustes-estado-subtitulo")), "Versão " + registry::versaoDoApp());
    GtkWidget* b = teste::achar(linha, "ajustes-atualizacao-botao");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(b)), c.botao);
    EXPECT_EQ(gtk_widget_get_sensitive(b), c.ativo);
    const bool falhou = Updater::instance().conferenciaFalhou();
    const char* classe = c.titulo == "Você está em dia" ? "em-dia" : falhou ? "falhou" : "nova";
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(linha), classe)) << classe;
    // A failed check shows the updater's own text; no other state has one.
    EXPECT_EQ(teste::textoDe(teste::achar(linha, "ajustes-estado-erro")),
              falhou ? Updater::instance().erro.value_or("") : "");
    fechar();
  }
  teste::zerarUpdater();
}

TEST_F(Secoes, TheUpdaterRowRedrawsItselfWhileADownloadRuns) {
  auto& u = Updater::instance();
  teste::zerarUpdater();
  u.info = teste::versaoNova();
  u.fase = UpdateFase::baixando;
  u.progresso = 0.1;
  u.conferidoEm = std::chrono::system_clock::now() - std::chrono::minutes(5) - std::chrono::seconds(2);
  abrir("atualizacao", 1200);
  auto botao = [&] {
    GtkWidget* b = w("ajustes-atualizacao-botao");
    return b ? std::string(gtk_button_get_label(GTK_BUTTON(b))) : std::string();
  };
  EXPECT_EQ(botao(), "10%");
  EXPECT_EQ(teste::textoDe(w("ajustes-estado-subtitulo")),
            "Versão " + registry::versaoDoApp() + " · conferido há 5 min");
  u.progresso = 0.55;
  u.notificar();
  EXPECT_TRUE(logo([&] { return botao() == "55%"; })) << "without drawing the page again";
  u.fase = UpdateFase::pronto;
  u.notificar();
  EXPECT_TRUE(logo([&] { return botao() == "Instalar"; }));
  fechar();
  u.notificar(); // the row went with the page and no longer listens
  teste::girar(20ms);
  teste::zerarUpdater();
}

TEST(QuandoCurto, MinutesHoursAndDaysAreCutDown) {
  using namespace std::chrono;
  const auto agora = system_clock::now();
  const struct {
    system_clock::duration atras;
    const char* texto;
  } casos[] = {
      {seconds(30), "agora"},     {-minutes(5), "agora"},       {minutes(1), "há 1 min"},
      {minutes(59), "há 59 min"}, {minutes(60), "há 1 h"},      {hours(23) + minutes(59), "há 23 h"},
      {hours(24), "há 1 d"},      {hours(24 * 9 + 23), "há 9 d"},
  };
  for (const auto& c : casos) EXPECT_EQ(quandoCurto(agora - c.atras, agora), c.texto);
}

TEST_F(Secoes, OnlyTheMainWindowHasTheWindowSectionAndItsNewsRow) {
  PaginasDosAjustes::registrar("novidades", [](AppState&, bool) { return gtk_label_new("novidades"); });
  abrir("janela", 1200);
  EXPECT_NE(w("ajustes-fechar-na-bandeja"), nullptr);
  ASSERT_NE(w("ajustes-novidades"), nullptr);
  fechar();
  Bandeja::instance().encerrar = nullptr; // a floating chat window's process
  abrir("atualizacao", 1200);
  EXPECT_EQ(w("ajustes-fechar-na-bandeja"), nullptr);
  EXPECT_EQ(w("ajustes-novidades"), nullptr);
  EXPECT_EQ(w("ajustes-desktop-Janela"), nullptr);
}

TEST_F(Secoes, SeeUpdatesOpensTheUpdatePageAndAboutShowsThePrivacyNote) {
  // The page checks for a version when it opens: nobody listens there.
  const auto ancorasAntes = Updater::instance().ancoras;
  Updater::instance().ancoras.host = "http://127.0.0.1:9";
  instalarPaginaDaAtualizacao();
  abrir("atualizacao", 1200);
  clicar("ajustes-ver-atualizacoes");
  EXPECT_TRUE(logo([&] { return visivel("atualizacao_page"); }));
  EXPECT_TRUE(logo([] {
    const auto f = Updater::instance().fase;
    return f != UpdateFase::checando && f != UpdateFase::baixando;
  }));
  fechar();
  Updater::instance().ancoras = ancorasAntes;
  teste::zerarUpdater();
  abrir("sobre", 1200);
  GtkWidget* privacidade = w("ajustes-privacidade");
  ASSERT_NE(privacidade, nullptr);
  EXPECT_TRUE(teste::todos(privacidade, [](GtkWidget* x) {
                return GTK_IS_LABEL(x) && Privacidade::completa() == gtk_label_get_text(GTK_LABEL(x));
              }).size() == 1);
}

TEST_F(Secoes, SignedInTheSubscriptionSectionHasTheNoticesWithTheirCount) {
  ProviderProfile p("conta-zerezi");
  p.name = "Zerezi";
  p.baseUrl = "http://127.0.0.1:9";
  p.ziVidu = true;
  p.presetId = "zerezi";
  provedoresEMotores(*estado).providers.push_back(p);
  sincronizacaoDaConta(*estado).naoLidas = 12;
  abrir("assinatura", 1200);
  ASSERT_NE(w("ajustes-meus-avisos"), nullptr);
  EXPECT_NE(w("ajustes-avisos-nao-lidos"), nullptr);
  EXPECT_EQ(teste::textoDe(w("ajustes-conta-subtitulo")), "") << "the account row is in \"Conta\"";
  clicar("ajustes-desktop-Conta");
  EXPECT_EQ(teste::textoDe(w("ajustes-conta-subtitulo")), "histórico ligado à conta conectada")
      << "no account record loaded yet";
}

TEST_F(Secoes, TheProblemReportIsOfferedToEveryoneButStaff) {
  abrir("assinatura", 1200);
  EXPECT_NE(w("ajustes-relatar"), nullptr) << "signed out";
  fechar();
  ZuAccount conta;
  conta.id = "equipe-1";
  conta.role = "Admin";
  sincronizacaoDaConta(*estado).conta = conta;
  abrir("assinatura", 1200);
  EXPECT_EQ(w("ajustes-relatar"), nullptr);
  fechar();
  sincronizacaoDaConta(*estado).conta.reset();
}

} // namespace
