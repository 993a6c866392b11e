// The library's full-screen viewer under a display, over a window overlay,
// with the page's operations scripted by the test and videos on the fake
// account service.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/videos_falsos.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/biblioteca_tela_cheia/imagem_ampliavel.hpp"
#include "ui/biblioteca_tela_cheia/tela_cheia.hpp"

namespace fs = std::filesystem;
using namespace zerezi;
using namespace zerezi::biblioteca_ui;
using namespace std::chrono_literals;
using teste::achar;

namespace {

const std::string kVideo = "00112233445566778899aabbccddeeff";

// The page's own rule for which actions an entry offers.
std::vector<AcaoImagem> acoesDaPagina(const ItemDaBiblioteca& i) {
  std::vector<AcaoImagem> a{AcaoImagem::abrir};
  if (i.videoSemArquivo()) {
    a.push_back(AcaoImagem::localizar);
    return a;
  }
  a.push_back(AcaoImagem::localizar);
  if (!i.sensivel) a.push_back(AcaoImagem::baixar);
  a.push_back(AcaoImagem::compartilhar);
  if (!i.soLeitura()) a.push_back(i.naNuvem() ? AcaoImagem::removerNuvem : AcaoImagem::adicionarNuvem);
  a.push_back(AcaoImagem::excluir);
  return a;
}

struct Chamada {
  AcaoImagem acao;
  std::string id;
  bool abertaNaHora;
};

struct TelaCheiaTest : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    const char* h = std::getenv("HOME");
    homeAntigo = h ? std::optional<std::string>(h) : std::nullopt;
    fs::create_directories(fs::path(raiz_) / "casa");
    g_setenv("HOME", (fs::path(raiz_) / "casa").c_str(), TRUE);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 640);
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    abaixo = gtk_button_new_with_label("abaixo");
    gtk_widget_set_name(abaixo, "botao-da-pagina");
    gtk_box_pack_start(GTK_BOX(pagina), abaixo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(sobre), pagina);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    if (homeAntigo) g_setenv("HOME", homeAntigo->c_str(), TRUE);
    else g_unsetenv("HOME");
    EstadoTeste::TearDown();
  }

  std::string png(const std::string& nome, guint32 cor = 0x3366ccff) {
    const std::string caminho = (fs::path(raiz_) / nome).string();
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 320, 200);
    gdk_pixbuf_fill(p, cor);
    gdk_pixbuf_save(p, caminho.c_str(), "png", nullptr, nullptr);
    g_object_unref(p);
    return caminho;
  }
  ItemDaBiblioteca imagem(const std::string& id, bool sensivel = false) {
    ItemDaBiblioteca i;
    i.id = id;
    i.conversaId = "c1";
    i.mensagemId = "m-" + id;
    i.tituloDaConversa = "Conversa " + id;
    i.caminho = png(id + ".png");
    i.mime = "image/png";
    i.nome = id + ".png";
    i.tamanho = 2048;
    i.sensivel = sensivel;
    i.criadoEm = 1741165620000;
    return i;
  }
  ItemDaBiblioteca documento(const std::string& id, std::string nome, std::int64_t tamanho) {
    ItemDaBiblioteca i;
    i.id = id;
    i.conversaId = "c1";
    i.tituloDaConversa = "Conversa";
    i.caminho = (fs::path(raiz_) / (id + ".pdf")).string();
    std::ofstream(i.caminho) << "%PDF-1.4";
    i.mime = "application/pdf";
    i.nome = std::move(nome);
    i.tamanho = tamanho;
    return i;
  }
  ItemDaBiblioteca video(const std::string& id, std::string caminho) {
    ItemDaBiblioteca i;
    i.id = id;
    i.conversaId = "c1";
    i.videoId = kVideo;
    i.storage = "video";
    i.caminho = std::move(caminho);
    i.mime = "video/mp4";
    i.nome = kVideo + ".mp4";
    i.duracao = 65.4;
    i.origem = OrigemImagem::gerada;
    return i;
  }

  OperacoesDaTelaCheia operacoes() {
    OperacoesDaTelaCheia o;
    o.acoesDe = acoesDaPagina;
    o.rotuloDaAcao = [](AcaoImagem a) {
      return RotuloComIcone{a == AcaoImagem::compartilhar ? "Compartilhar" : "rótulo da página", "emblem-shared-symbolic"};
    };
    o.executarAcao = [this](AcaoImagem a, ItemDaBiblioteca item) -> base::Tarefa<bool> {
      chamadas.push_back({a, item.id, telaCheiaAberta(tela)});
      while (segurar) co_await base::esperar(10ms);
      co_return a == AcaoImagem::excluir && apagar;
    };
    o.abrirArquivo = [this](ItemDaBiblioteca item) -> base::Tarefa<void> {
      abertos.push_back(item.id);
      co_return;
    };
    return o;
  }
  GtkWidget* abrir(std::vector<ItemDaBiblioteca> itens, int indice) {
    tela = abrirTelaCheia(*estado, abaixo, std::move(itens), indice, operacoes());
    if (tela) g_object_add_weak_pointer(G_OBJECT(tela), reinterpret_cast<gpointer*>(&tela));
    teste::girar(30ms);
    return tela;
  }
  GtkWidget* w(const std::string& nome) { return tela ? achar(tela, nome) : nullptr; }
  // Pages already shown stay in the pager: look inside the item's own.
  std::string naPagina(const std::string& id, const std::string& nome) {
    GtkWidget* p = w("pagina-tela-cheia-" + id);
    GtkWidget* x = p ? achar(p, nome) : nullptr;
    return x ? teste::textoDe(x) : "<" + nome + " ausente em " + id + ">";
  }
  std::string texto(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x ? teste::textoDe(x) : "<" + nome + " ausente>";
  }
  bool visivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_visible(x);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_TRUE(b) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(20ms);
  }
  // The action buttons shown, by name, in order.
  std::vector<std::string> botoes() {
    std::vector<std::string> nomes;
    for (GtkWidget* b : teste::todos(w("tela-cheia-acoes"), [](GtkWidget* x) { return GTK_IS_BUTTON(x); }))
      nomes.push_back(gtk_widget_get_name(b));
    return nomes;
  }
  bool teclar(guint tecla) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    e->key.keyval = tecla;
    e->key.send_event = TRUE;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    const gboolean tratado = gtk_window_propagate_key_event(GTK_WINDOW(janela), &e->key);
    gdk_event_free(e);
    teste::girar(20ms);
    return tratado;
  }
  bool fechada() {
    return teste::esperarAte([&] { return tela == nullptr; });
  }
  void trocarDeConta(bool avisar) {
    ZuAccount outra;
    outra.id = "outra-conta";
    sincronizacaoDaConta(*estado).conta = outra;
    if (avisar) nucleo(*estado).notifyListeners();
  }
  void entrarNoServico() {
    ProviderProfile casa("conta-zerezi");
    casa.baseUrl = servico.endereco();
    casa.presetId = "zerezi";
    provedoresEMotores(*estado).providers.push_back(casa);
    base::rodar(store->writeKey(casa.id(), "chave"));
  }

  fakes::ServicoDeConta servico;
  fakes::VideosFalsos videos{servico};
  std::optional<std::string> homeAntigo;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  GtkWidget* abaixo = nullptr;
  GtkWidget* tela = nullptr;
  std::vector<Chamada> chamadas;
  std::vector<std::string> abertos;
  bool segurar = false;
  bool apagar = true;
};

TEST_F(TelaCheiaTest, TheCounterShowsOnlyWithSeveralItemsAndFollowsThePager) {
  ASSERT_TRUE(abrir({imagem("a")}, 0));
  EXPECT_EQ(gtk_widget_get_name(tela), std::string("biblioteca-tela-cheia"));
  EXPECT_FALSE(visivel("tela-cheia-contador"));
  EXPECT_TRUE(visivel("tela-cheia-titulo"));
  clicar("tela-cheia-fechar");
  EXPECT_FALSE(telaCheiaAberta(tela)) << "closing starts at once, the fade follows";
  ASSERT_TRUE(fechada());

  ASSERT_TRUE(abrir({imagem("a"), documento("b", "relatorio.pdf", 10)}, 0));
  EXPECT_TRUE(visivel("tela-cheia-contador"));
  EXPECT_EQ(texto("tela-cheia-contador"), "1/2");
  EXPECT_EQ(texto("tela-cheia-titulo"), "Conversa a") << "a picture is titled by its conversation";
  EXPECT_TRUE(teclar(GDK_KEY_Right));
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2");
  EXPECT_EQ(texto("tela-cheia-titulo"), "relatorio.pdf");
  EXPECT_TRUE(w("cartao-tela-cheia-b")) << "the next page is built when it is shown";
  EXPECT_TRUE(teclar(GDK_KEY_Right));
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2") << "no wrap-around";
  EXPECT_TRUE(teclar(GDK_KEY_Left));
  EXPECT_EQ(texto("tela-cheia-contador"), "1/2");
  EXPECT_TRUE(teclar(GDK_KEY_Escape));
  EXPECT_TRUE(fechada());
}

TEST_F(TelaCheiaTest, TheRowShowsThePagesActionsButOpenWithTheViewersLabels) {
  auto nuvem = imagem("n");
  nuvem.storage = "cloud";
  nuvem.cloudId = "nuvem-1";
  auto link = documento("l", "pagina.pdf", 0);
  link.remoto = true;
  link.caminho = "https://exemplo.test/pagina.pdf";
  struct Caso {
    ItemDaBiblioteca item;
    std::vector<std::string> botoes;
  } casos[] = {
      {imagem("p"),
       {"tela-cheia-localizar", "tela-cheia-baixar", "tela-cheia-compartilhar", "tela-cheia-adicionarNuvem",
        "tela-cheia-excluir"}},
      {imagem("s", true),
       {"tela-cheia-localizar", "tela-cheia-compartilhar", "tela-cheia-adicionarNuvem", "tela-cheia-excluir"}},
      {nuvem,
       {"tela-cheia-localizar", "tela-cheia-baixar", "tela-cheia-compartilhar", "tela-cheia-removerNuvem",
        "tela-cheia-excluir"}},
      {link, {"tela-cheia-localizar", "tela-cheia-baixar", "tela-cheia-compartilhar", "tela-cheia-excluir"}},
      {video("v", ""), {"tela-cheia-localizar"}},
  };
  for (const auto& c : casos) {
    ASSERT_TRUE(abrir({c.item}, 0));
    teste::esvaziar();
    EXPECT_EQ(botoes(), c.botoes) << c.item.id;
    clicar("tela-cheia-fechar");
    ASSERT_TRUE(fechada());
  }

  ASSERT_TRUE(abrir({nuvem}, 0));
  teste::esvaziar();
  const std::pair<const char*, const char*> rotulos[] = {
      {"tela-cheia-localizar", "Na conversa"},        {"tela-cheia-baixar", "Salvar"},
      {"tela-cheia-compartilhar", "Compartilhar"},    {"tela-cheia-removerNuvem", "Tirar da nuvem"},
      {"tela-cheia-excluir", "Apagar"},
  };
  for (const auto& [nome, rotulo] : rotulos) {
    GtkWidget* b = w(nome);
    ASSERT_TRUE(b) << nome;
    EXPECT_EQ(teste::todos(b, [](GtkWidget* x) { return GTK_IS_LABEL(x); }).size(), 1u);
    EXPECT_EQ(teste::textoDe(teste::todos(b, [](GtkWidget* x) { return GTK_IS_LABEL(x); })[0]), rotulo) << nome;
    EXPECT_EQ(gtk_widget_get_allocated_width(b), 72) << nome << ": the long labels are cut, not the button widened";
    EXPECT_TRUE(gtk_widget_get_can_focus(b)) << nome;
  }
  EXPECT_TRUE(teste::controlesMalNomeados(tela).empty());
}

TEST_F(TelaCheiaTest, DeletingMovesBackFromTheLastItemAndClosesOnTheOnlyOne) {
  ASSERT_TRUE(abrir({imagem("a"), imagem("b"), imagem("c")}, 2));
  clicar("tela-cheia-excluir");
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].id, "c");
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2");
  EXPECT_EQ(texto("tela-cheia-titulo"), "Conversa b");
  EXPECT_FALSE(w("pagina-tela-cheia-c")) << "the deleted item's page goes";

  ASSERT_TRUE(teclar(GDK_KEY_Left));
  clicar("tela-cheia-excluir");
  EXPECT_EQ(chamadas.back().id, "a");
  EXPECT_FALSE(visivel("tela-cheia-contador")) << "one item left";
  EXPECT_EQ(texto("tela-cheia-titulo"), "Conversa b") << "the one after a deleted first item";

  clicar("tela-cheia-excluir");
  EXPECT_FALSE(telaCheiaAberta(tela));
  EXPECT_TRUE(fechada());
}

TEST_F(TelaCheiaTest, ADeletionAwaitedWhileThePersonMovesRemovesThatItem) {
  ASSERT_TRUE(abrir({imagem("a"), imagem("b"), imagem("c")}, 0));
  segurar = true; // the page's confirmation is still open
  clicar("tela-cheia-excluir");
  ASSERT_TRUE(teclar(GDK_KEY_Right));
  ASSERT_TRUE(teclar(GDK_KEY_Right));
  segurar = false;
  teste::esperarAte([&] { return texto("tela-cheia-contador") == "2/2"; });
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2");
  EXPECT_EQ(texto("tela-cheia-titulo"), "Conversa c") << "the person stays on the item they moved to";
  EXPECT_FALSE(w("pagina-tela-cheia-a"));
}

TEST_F(TelaCheiaTest, OtherActionsAndARefusedDeletionKeepTheItemAndThePosition) {
  ASSERT_TRUE(abrir({imagem("a"), imagem("b")}, 1));
  apagar = false;
  for (const char* nome : {"tela-cheia-baixar", "tela-cheia-compartilhar", "tela-cheia-adicionarNuvem",
                           "tela-cheia-excluir"})
    clicar(nome);
  ASSERT_EQ(chamadas.size(), 4u);
  const AcaoImagem esperadas[] = {AcaoImagem::baixar, AcaoImagem::compartilhar, AcaoImagem::adicionarNuvem,
                                  AcaoImagem::excluir};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(chamadas[i].acao, esperadas[i]);
    EXPECT_EQ(chamadas[i].id, "b");
    EXPECT_TRUE(chamadas[i].abertaNaHora);
  }
  EXPECT_TRUE(telaCheiaAberta(tela));
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2");
}

TEST_F(TelaCheiaTest, FindingTheItemInItsConversationClosesTheViewerFirst) {
  ASSERT_TRUE(abrir({imagem("a"), imagem("b")}, 1));
  clicar("tela-cheia-localizar");
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].acao, AcaoImagem::localizar);
  EXPECT_EQ(chamadas[0].id, "b");
  EXPECT_FALSE(chamadas[0].abertaNaHora);
  EXPECT_TRUE(fechada());
}

TEST_F(TelaCheiaTest, ASensitivePictureStaysCoveredUntilRevealedInThisViewerOnly) {
  ASSERT_TRUE(abrir({imagem("s", true), imagem("p")}, 0));
  EXPECT_TRUE(w("imagem-desfocada-tela-cheia-s"));
  EXPECT_FALSE(w("imagem-tela-cheia-s"));
  EXPECT_TRUE(visivel("veu-tela-cheia-s"));
  clicar("revelar-biblioteca-s");
  teste::esvaziar();
  EXPECT_TRUE(w("imagem-tela-cheia-s"));
  EXPECT_FALSE(w("veu-tela-cheia-s"));
  EXPECT_FALSE(w("tela-cheia-baixar")) << "no download of a sensitive item, revealed or not";

  ASSERT_TRUE(teclar(GDK_KEY_Right));
  EXPECT_TRUE(w("imagem-tela-cheia-p")) << "a plain picture is never covered";
  EXPECT_FALSE(w("veu-tela-cheia-p"));
  ASSERT_TRUE(teclar(GDK_KEY_Left));
  EXPECT_TRUE(w("imagem-tela-cheia-s")) << "still revealed on the way back";
  EXPECT_FALSE(w("veu-tela-cheia-s"));

  clicar("tela-cheia-fechar");
  ASSERT_TRUE(fechada());
  ASSERT_TRUE(abrir({imagem("s", true)}, 0));
  EXPECT_TRUE(w("veu-tela-cheia-s")) << "a new viewer covers it again";
  EXPECT_FALSE(w("imagem-tela-cheia-s"));
}

TEST_F(TelaCheiaTest, ThePictureZoomsWithCtrlAndTheWheelBetweenOneAndFive) {
  ASSERT_TRUE(abrir({imagem("a")}, 0));
  GtkWidget* img = w("imagem-tela-cheia-a");
  ASSERT_TRUE(img);
  ASSERT_TRUE(teste::esperarAte([&] { return imagemPronta(img); }));
  auto rolar = [&](GdkScrollDirection direcao, GdkModifierType estado) {
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    e->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(img)));
    e->scroll.direction = direcao;
    e->scroll.state = estado;
    e->scroll.x = 100;
    e->scroll.y = 100;
    e->scroll.send_event = TRUE;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gboolean tratado = FALSE;
    g_signal_emit_by_name(img, "scroll-event", e, &tratado);
    gdk_event_free(e);
  };
  rolar(GDK_SCROLL_UP, GdkModifierType(0));
  EXPECT_EQ(escalaDaImagem(img), 1.0) << "the plain wheel does not zoom";
  rolar(GDK_SCROLL_UP, GDK_CONTROL_MASK);
  EXPECT_GT(escalaDaImagem(img), 1.0);
  for (int i = 0; i < 40; ++i) rolar(GDK_SCROLL_UP, GDK_CONTROL_MASK);
  EXPECT_EQ(escalaDaImagem(img), 5.0);
  EXPECT_TRUE(moverImagem(img, 40, 0)) << "a zoomed picture pans";
  for (int i = 0; i < 60; ++i) rolar(GDK_SCROLL_DOWN, GDK_CONTROL_MASK);
  EXPECT_EQ(escalaDaImagem(img), 1.0);
  EXPECT_FALSE(moverImagem(img, 40, 0)) << "nothing to pan at its fitted size";
}

// A press, a move and a release of the first button over `alvo`, as the
// display would deliver them.
void arrastar(GtkWidget* alvo, double x0, double x1) {
  GdkWindow* janela = gtk_widget_get_window(alvo);
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  guint32 tempo = 1000;
  auto enviar = [&](GdkEventType tipo, double x) {
    GdkEvent* e = gdk_event_new(tipo);
    if (tipo == GDK_MOTION_NOTIFY) {
      e->motion.window = GDK_WINDOW(g_object_ref(janela));
      e->motion.x = x;
      e->motion.y = 200;
      e->motion.state = GDK_BUTTON1_MASK;
      e->motion.time = tempo;
    } else {
      e->button.window = GDK_WINDOW(g_object_ref(janela));
      e->button.x = x;
      e->button.y = 200;
      e->button.button = 1;
      e->button.time = tempo;
      if (tipo == GDK_BUTTON_RELEASE) e->button.state = GDK_BUTTON1_MASK;
    }
    tempo += 16;
    gdk_event_set_device(e, ponteiro);
    gtk_main_do_event(e);
    gdk_event_free(e);
  };
  enviar(GDK_BUTTON_PRESS, x0);
  for (int i = 1; i <= 5; ++i) enviar(GDK_MOTION_NOTIFY, x0 + (x1 - x0) * i / 5);
  enviar(GDK_BUTTON_RELEASE, x1);
  teste::girar(20ms);
}

TEST_F(TelaCheiaTest, ADragTurnsThePageUnlessItPansAZoomedPicture) {
  ASSERT_TRUE(abrir({imagem("a"), imagem("b")}, 0));
  teste::girar(100ms);
  arrastar(w("imagem-tela-cheia-a"), 500, 480);
  EXPECT_EQ(texto("tela-cheia-contador"), "1/2") << "a short drag is no swipe";
  arrastar(w("imagem-tela-cheia-a"), 500, 300);
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2");
  teste::girar(300ms);

  GtkWidget* b = w("imagem-tela-cheia-b");
  ASSERT_TRUE(teste::esperarAte([&] { return imagemPronta(b); }));
  ampliarImagem(b, 3, 400, 200);
  arrastar(b, 300, 500);
  EXPECT_EQ(texto("tela-cheia-contador"), "2/2") << "the drag moved the zoomed picture";
  ampliarImagem(b, 0.1, 400, 200);
  arrastar(b, 300, 500);
  EXPECT_EQ(texto("tela-cheia-contador"), "1/2");
}

TEST_F(TelaCheiaTest, AVideoPlaysItsFileOrOffersTheDownloadAndSaysWhenItFails) {
  const std::string mp4 = (fs::path(raiz_) / (kVideo + ".mp4")).string();
  std::ofstream(mp4) << "MP4";
  ASSERT_TRUE(abrir({video("v", mp4)}, 0));
  ASSERT_TRUE(w("video-tela-cheia-v"));
  EXPECT_TRUE(w("video-reprodutor")) << "the file is here: the player at once";
  EXPECT_FALSE(w("video-baixar-e-tocar"));
  clicar("tela-cheia-fechar");
  ASSERT_TRUE(fechada());

  entrarNoServico();
  videos.trabalho(kVideo, {{"id", kVideo}, {"estado", "pronto"}}); // no bytes: nothing to download
  ASSERT_TRUE(abrir({video("v", (fs::path(raiz_) / "sumiu.mp4").string())}, 0));
  EXPECT_FALSE(w("video-reprodutor"));
  ASSERT_TRUE(w("video-baixar-e-tocar"));
  EXPECT_EQ(texto("video-baixar-e-tocar-rotulo"), "Baixar e tocar");
  EXPECT_EQ(botoes(), std::vector<std::string>{"tela-cheia-localizar"});
  gtk_button_clicked(GTK_BUTTON(w("video-baixar-e-tocar"))); // looked at before the reply comes
  EXPECT_EQ(texto("video-baixar-e-tocar-rotulo"), "Baixando o vídeo");
  EXPECT_FALSE(gtk_widget_get_sensitive(w("video-baixar-e-tocar")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("video-falha-tela-cheia") != nullptr; }));
  EXPECT_EQ(texto("video-falha-tela-cheia"), "Não consegui baixar o vídeo agora.");
  EXPECT_TRUE(gtk_widget_get_sensitive(w("video-baixar-e-tocar")));
  EXPECT_EQ(texto("video-baixar-e-tocar-rotulo"), "Baixar e tocar");

  videos.trabalho(kVideo, {{"id", kVideo}, {"estado", "pronto"}}, "MP4BYTES", "WEBP");
  clicar("video-baixar-e-tocar");
  ASSERT_TRUE(teste::esperarAte([&] { return w("video-reprodutor") != nullptr; }));
  EXPECT_FALSE(w("video-falha-tela-cheia"));
  EXPECT_FALSE(w("video-baixar-e-tocar"));
}

TEST_F(TelaCheiaTest, AnyOtherFileGetsACardWithItsNameTypeAndOpenButton) {
  auto semNome = documento("d", "", 0);
  auto comTamanho = documento("t", "tabela.pdf", 1048576);
  auto remota = imagem("r");
  remota.remoto = true;
  remota.caminho = "https://exemplo.test/foto.png";
  ASSERT_TRUE(abrir({semNome, comTamanho, remota}, 0));
  EXPECT_EQ(naPagina("d", "tela-cheia-nome-do-arquivo"), "Arquivo");
  const std::string soTipo = naPagina("d", "tela-cheia-tipo-do-arquivo");
  EXPECT_EQ(soTipo.find(" · "), std::string::npos) << soTipo << ": no size of 0 bytes";
  ASSERT_TRUE(w("abrir-arquivo-d"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(w("abrir-arquivo-d"))), std::string("Abrir"));
  clicar("abrir-arquivo-d");
  teste::esvaziar();
  EXPECT_EQ(abertos, std::vector<std::string>{"d"});

  ASSERT_TRUE(teclar(GDK_KEY_Right));
  EXPECT_EQ(naPagina("t", "tela-cheia-nome-do-arquivo"), "tabela.pdf");
  EXPECT_EQ(naPagina("t", "tela-cheia-tipo-do-arquivo"), soTipo + " · 1.0 MB");

  ASSERT_TRUE(teclar(GDK_KEY_Right));
  EXPECT_FALSE(w("imagem-tela-cheia-r")) << "a remote picture is never drawn here";
  ASSERT_TRUE(w("abrir-arquivo-r"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(w("abrir-arquivo-r"))), std::string("Abrir no navegador"));
}

TEST_F(TelaCheiaTest, AnotherAccountEmptiesTheViewerAndNoActionReachesTheFormerItems) {
  ASSERT_TRUE(abrir({documento("a", "a.pdf", 1), imagem("b")}, 0));
  trocarDeConta(false); // the scope moved, no notice yet
  clicar("tela-cheia-excluir");
  clicar("abrir-arquivo-a");
  teste::esvaziar();
  EXPECT_TRUE(chamadas.empty()) << "an action checks the scope itself";
  EXPECT_TRUE(abertos.empty());
  nucleo(*estado).notifyListeners();
  EXPECT_FALSE(telaCheiaAberta(tela));
  EXPECT_FALSE(w("pagina-tela-cheia-a")) << "nothing of the former account stays";
  EXPECT_TRUE(botoes().empty());
  EXPECT_TRUE(fechada());
}

TEST_F(TelaCheiaTest, ADeletionThatEndsAfterTheAccountChangedLeavesTheViewerAlone) {
  ASSERT_TRUE(abrir({imagem("a"), imagem("b")}, 0));
  segurar = true;
  clicar("tela-cheia-excluir");
  trocarDeConta(true);
  EXPECT_FALSE(telaCheiaAberta(tela));
  segurar = false;
  teste::girar(100ms);
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_TRUE(fechada());
}

TEST_F(TelaCheiaTest, TheKeyboardStaysInsideTheViewerAndGoesBackWhereItWas) {
  gtk_widget_grab_focus(abaixo);
  ASSERT_TRUE(abrir({imagem("a"), imagem("b")}, 0));
  GtkWidget* fundo = w("biblioteca-tela-cheia-fundo");
  ASSERT_TRUE(fundo);
  for (int i = 0; i < 12; ++i) {
    gtk_widget_child_focus(janela, i % 3 == 2 ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD);
    GtkWidget* foco = gtk_window_get_focus(GTK_WINDOW(janela));
    ASSERT_TRUE(foco && gtk_widget_is_ancestor(foco, fundo)) << (foco ? gtk_widget_get_name(foco) : "no focus");
  }
  if (const char* captura = std::getenv("ZEREZI_CAPTURA_TELA_CHEIA")) {
    teste::girar(400ms);
    GdkWindow* gw = gtk_widget_get_window(janela);
    GdkPixbuf* px = gdk_pixbuf_get_from_window(gw, 0, 0, gdk_window_get_width(gw), gdk_window_get_height(gw));
    if (px) {
      gdk_pixbuf_save(px, captura, "png", nullptr, nullptr);
      g_object_unref(px);
    }
  }
  ASSERT_TRUE(teclar(GDK_KEY_Escape));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), abaixo);
}

} // namespace
