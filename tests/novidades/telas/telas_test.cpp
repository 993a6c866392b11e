// The news modal and the news page on screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/ajustes/destinos_dos_ajustes.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/armazem_de_preferencias.hpp"
#include "novidades/modelo.hpp"
#include "novidades/novidades.hpp"
#include "novidades/telas/imagem.hpp"
#include "novidades/telas/modal.hpp"
#include "novidades/telas/novidades_page.hpp"
#include "rede/transporte_http.hpp"
#include "tests/comum/laco.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/fakes/novidades_no_servico.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace {

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;

Novidade entrada(const std::string& versao, const std::string& titulo, std::string imagem = "") {
  Novidade n;
  n.versao = versao;
  n.imagem = std::move(imagem);
  for (const char* l : {"pt", "en", "ja"})
    n.textos.emplace_back(l, TextoNovidade{titulo + " " + l, "Frase " + std::string(l), {"Item um", "Item dois"}});
  return n;
}

bool visivel(GtkWidget* w) { return w && gtk_widget_get_visible(w) && gtk_widget_get_mapped(w); }

std::string rotuloDe(GtkWidget* botao) { return botao ? gtk_button_get_label(GTK_BUTTON(botao)) : ""; }

// The picture's box shows the picture (true) or the placeholder (false).
bool mostraFoto(GtkWidget* imagem) {
  GtkWidget* foto = achar(imagem, "novidade-foto");
  GtkWidget* pilha = foto ? gtk_widget_get_parent(foto) : nullptr;
  return pilha && g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(pilha)), "foto") == 0;
}

class TelasDasNovidades : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gtk_init(nullptr, nullptr); }

  TelasDasNovidades() {
    gtk_window_resize(navegador.janela(), 1000, 800);
    gtk_widget_show(GTK_WIDGET(navegador.janela()));
    Navegador::definirRaiz(&navegador);
  }
  ~TelasDasNovidades() override {
    Navegador::definirRaiz(nullptr);
    if (GtkWidget* j = teste::janelaChamada("novidades-janela")) gtk_widget_destroy(j);
    teste::esvaziar();
  }

  // Opens the modal; `fechou` turns true once its task completed.
  GtkWidget* abrir(std::vector<Novidade> r, const std::string& lingua, std::function<void()> aoVerTodas = {}) {
    fechou = false;
    base::disparar(
        [](std::vector<Novidade> r, std::string lingua, std::function<void()> ver, bool* fechou) -> base::Tarefa<void> {
          auto t = mostrarNovidades(std::move(lingua), std::move(r), NovidadesDoZerezi::tema(), std::move(ver));
          co_await std::move(t);
          *fechou = true;
        }(std::move(r), lingua, std::move(aoVerTodas), &fechou),
        "modal de teste");
    GtkWidget* janela = nullptr;
    teste::esperarAte([&] { return (janela = teste::janelaChamada("novidades-janela")) && gtk_widget_get_mapped(janela); });
    teste::esvaziar();
    return janela;
  }

  teste::NavegadorDeTeste navegador;
  bool fechou = false;
};

TEST_F(TelasDasNovidades, OneEntryHasNoDotsNoPreviousAndEndsAtItsMainButton) {
  GtkWidget* j = abrir({entrada("1.4.0", "Única")}, "pt");
  ASSERT_TRUE(j);
  EXPECT_FALSE(visivel(achar(j, "novidades-pontos")));
  EXPECT_FALSE(visivel(achar(j, "novidades-anterior")));
  EXPECT_EQ(rotuloDe(achar(j, "novidades-ok")), "Entendi");
  EXPECT_FALSE(achar(j, "novidades-ver-todas")) << "no see-all without its action";
  EXPECT_EQ(teste::textoDe(achar(j, "novidade-titulo")), "Única pt");
  EXPECT_TRUE(teste::controlesMalNomeados(j).empty());
  teste::fotografar(j, "ZEREZI_FOTOS", "novidades-modal-uma.png");
  gtk_button_clicked(GTK_BUTTON(achar(j, "novidades-ok")));
  EXPECT_TRUE(teste::esperarAte([&] { return fechou; }));
}

TEST_F(TelasDasNovidades, PagesThroughThreeEntriesInTheChosenLanguage) {
  struct Caso {
    const char* lingua;
    const char* pular;
    const char* anterior;
    const char* proxima;
    const char* ultima;
  };
  const Caso casos[] = {{"pt", "Pular", "Anterior", "Próxima", "Entendi"},
                        {"en", "Skip", "Previous", "Next", "Got it"},
                        {"ja", "スキップ", "前へ", "次へ", "OK"}};
  for (const auto& c : casos) {
    GtkWidget* j = abrir({entrada("1.4.0", "A"), entrada("1.3.0", "B"), entrada("1.2.0", "C")}, c.lingua);
    ASSERT_TRUE(j) << c.lingua;
    GtkWidget* ok = achar(j, "novidades-ok");
    GtkWidget* anterior = achar(j, "novidades-anterior");
    GtkWidget* pontos = achar(j, "novidades-pontos");
    EXPECT_EQ(rotuloDe(achar(j, "novidades-pular")), c.pular);
    EXPECT_TRUE(visivel(pontos));
    EXPECT_EQ(g_list_length(gtk_container_get_children(GTK_CONTAINER(pontos))), 3u);
    EXPECT_FALSE(visivel(anterior));
    EXPECT_EQ(rotuloDe(ok), c.proxima);
    gtk_button_clicked(GTK_BUTTON(ok));
    teste::esvaziar();
    EXPECT_EQ(teste::textoDe(achar(j, "novidade-titulo")), std::string("B ") + c.lingua);
    EXPECT_TRUE(visivel(anterior));
    EXPECT_EQ(rotuloDe(anterior), c.anterior);
    EXPECT_EQ(rotuloDe(ok), c.proxima);
    if (std::string(c.lingua) == "pt") teste::fotografar(j, "ZEREZI_FOTOS", "novidades-modal-segunda.png");
    gtk_button_clicked(GTK_BUTTON(ok));
    teste::esvaziar();
    EXPECT_EQ(rotuloDe(ok), c.ultima);
    gtk_button_clicked(GTK_BUTTON(anterior));
    teste::esvaziar();
    EXPECT_EQ(teste::textoDe(achar(j, "novidade-titulo")), std::string("B ") + c.lingua);
    EXPECT_FALSE(fechou);
    gtk_button_clicked(GTK_BUTTON(achar(j, "novidades-pular")));
    EXPECT_TRUE(teste::esperarAte([&] { return fechou; })) << c.lingua;
  }
}

TEST_F(TelasDasNovidades, EveryWayOfClosingCompletesTheModal) {
  int vistas = 0;
  const std::function<void(GtkWidget*)> modos[] = {
      [](GtkWidget* j) { gtk_button_clicked(GTK_BUTTON(achar(j, "novidades-x"))); },
      [](GtkWidget* j) { gtk_button_clicked(GTK_BUTTON(achar(j, "novidades-pular"))); },
      [](GtkWidget* j) { gtk_button_clicked(GTK_BUTTON(achar(j, "novidades-ver-todas"))); },
      [](GtkWidget* j) {
        GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
        e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(j)));
        e->key.keyval = GDK_KEY_Escape;
        gtk_widget_event(j, e);
        gdk_event_free(e);
      },
  };
  for (std::size_t i = 0; i < std::size(modos); ++i) {
    GtkWidget* j = abrir({entrada("1.4.0", "A"), entrada("1.3.0", "B")}, "pt", [&] { ++vistas; });
    ASSERT_TRUE(j) << i;
    EXPECT_EQ(rotuloDe(achar(j, "novidades-ver-todas")), "Ver todas as novidades");
    modos[i](j);
    EXPECT_TRUE(teste::esperarAte([&] { return fechou; })) << i;
    EXPECT_FALSE(teste::janelaChamada("novidades-janela")) << i;
  }
  EXPECT_EQ(vistas, 1) << "only see-all runs its action, after closing";
}

TEST_F(TelasDasNovidades, EmptyListShowsNothing) {
  bool feito = false;
  base::disparar(
      [](bool* feito) -> base::Tarefa<void> {
        auto t = mostrarNovidades("pt", std::vector<Novidade>(), NovidadesDoZerezi::tema());
        co_await std::move(t);
        *feito = true;
      }(&feito),
      "modal vazio");
  EXPECT_TRUE(teste::esperarAte([&] { return feito; }));
  EXPECT_FALSE(teste::janelaChamada("novidades-janela"));
}

TEST(ImagemDaNovidade, AssetPathsStayInsideTheAssets) {
  EXPECT_FALSE(caminhoDaImagemNoAsset("novidades/a.png").empty());
  for (const char* fora : {"", "/etc/passwd", "../segredo.png", "novidades/../../x.png", "a/..", "..", "a\\..\\b"})
    EXPECT_TRUE(caminhoDaImagemNoAsset(fora).empty()) << fora;
}

// The page over the feed on the fake service and the bundle's own history.
class PaginaDasNovidades : public TelasDasNovidades {
protected:
  PaginaDasNovidades() {
    gchar* p = g_dir_make_tmp("pagina-novidades-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    prefs = std::make_unique<ArmazemDePreferencias>(pasta + "/prefs.json");
    fabricaAntes = transporte::clienteHttp();
    transporte::clienteHttp() = [this] { return servico.sessaoQueConfia(); };
    fonte = {.asset = "novidades/history.json",
             .url = feed.endereco(),
             .limite = 4000ms,
             .buscar = buscarNovidadesNaRede,
             .preferencias = [this]() -> ArmazemDePreferencias& { return *prefs; }};
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 760);
  }
  ~PaginaDasNovidades() override {
    gtk_widget_destroy(janela);
    teste::esvaziar();
    // Waited on the loop, not with base::rodar: a library's worker thread
    // may hold the default context for a moment, which rodar refuses.
    bool gravado = false;
    base::disparar(
        [](ArmazemDePreferencias* p, bool* feito) -> base::Tarefa<void> {
          auto t = p->persistido();
          co_await std::move(t);
          *feito = true;
        }(prefs.get(), &gravado),
        "configurações da página de novidades");
    teste::esperarAte([&] { return gravado; });
    transporte::clienteHttp() = fabricaAntes;
    std::filesystem::remove_all(pasta);
  }

  GtkWidget* montar(const std::string& lingua = "pt") {
    GtkWidget* p = TelaNovidades(fonte, lingua, NovidadesDoZerezi::tema());
    gtk_container_add(GTK_CONTAINER(janela), p);
    gtk_widget_show_all(janela);
    return p;
  }
  static std::string estado(GtkWidget* pagina) {
    GtkWidget* lista = achar(pagina, "novidades-lista");
    GtkWidget* pilha = gtk_widget_get_parent(gtk_widget_get_parent(gtk_widget_get_parent(gtk_widget_get_parent(lista))));
    return gtk_stack_get_visible_child_name(GTK_STACK(pilha));
  }
  std::vector<std::string> titulos(GtkWidget* pagina) {
    std::vector<std::string> fora;
    for (int i = 0;; ++i) {
      GtkWidget* c = achar(pagina, "novidades-cartao-" + std::to_string(i));
      if (!c) return fora;
      fora.push_back(teste::textoDe(achar(c, "novidade-titulo")));
    }
  }

  fakes::ServicoDeConta servico{fakes::ServicoDeConta::ComTls{}};
  fakes::NovidadesNoServico feed{servico};
  std::string pasta;
  std::unique_ptr<ArmazemDePreferencias> prefs;
  transporte::FabricaDeClientes fabricaAntes;
  FonteNovidades fonte;
  GtkWidget* janela = nullptr;
};

TEST_F(PaginaDasNovidades, ListsCompleteEntriesFromTheFeedWithTheirPictures) {
  json comFoto = fakes::NovidadesNoServico::versao("9.0.0", "Futura");
  comFoto["imagem"] = feed.publicarImagem("futura.png", teste::pngDeUmaCor(320, 180, 0x3366CCFF));
  comFoto["publicado_em"] = "2025-03-07";
  json quebrada = fakes::NovidadesNoServico::versao("8.0.0", "Sem foto");
  quebrada["imagem"] = servico.endereco() + "/novidades/imagens/nao-existe.png";
  json aviso = fakes::NovidadesNoServico::versao("", "Aviso");
  aviso["tipo"] = "servidor";
  json outra = fakes::NovidadesNoServico::versao("7.0.0", "Outra plataforma");
  outra["plataformas"] = {"windows"};
  json incompleta = {{"versao", "6.0.0"}, {"textos", {{"pt", {{"titulo", "Incompleta"}}}}}};
  feed.publicarVersoes({comFoto, quebrada, aviso, outra, incompleta});

  GtkWidget* p = montar();
  EXPECT_EQ(teste::textoDe(achar(p, "pagina-titulo")), "Novidades");
  ASSERT_TRUE(teste::esperarAte([&] { return estado(p) == "lista"; }, 8000ms));
  const auto lista = titulos(p);
  ASSERT_GE(lista.size(), 3u);
  EXPECT_EQ(lista[0], "Futura (pt)") << "newer than the installed version, listed all the same";
  EXPECT_EQ(lista[1], "Sem foto (pt)");
  EXPECT_EQ(std::count(lista.begin(), lista.end(), "Aviso (pt)"), 1) << "an announcement without a date";
  EXPECT_EQ(std::count(lista.begin(), lista.end(), "Outra plataforma (pt)"), 0);
  EXPECT_EQ(std::count(lista.begin(), lista.end(), "Incompleta"), 0);
  EXPECT_EQ(teste::textoDe(achar(achar(p, "novidades-cartao-0"), "novidade-rotulo")), "Versão 9.0.0 · 07/03/2025");
  EXPECT_FALSE(achar(achar(p, "novidades-cartao-0"), "novidade-item")) << "items stay off the cards";

  GtkWidget* foto = achar(achar(p, "novidades-cartao-0"), "novidade-imagem");
  EXPECT_TRUE(teste::esperarAte([&] { return mostraFoto(foto); }));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(foto)), "Futura (pt)");
  teste::girar(500ms);
  EXPECT_FALSE(mostraFoto(achar(achar(p, "novidades-cartao-1"), "novidade-imagem")));
  EXPECT_EQ(teste::textoDe(achar(achar(p, "novidades-cartao-1"), "novidade-sem-imagem-texto")), "Imagem indisponível");
  EXPECT_TRUE(teste::controlesMalNomeados(p).empty());
  teste::fotografar(janela, "ZEREZI_FOTOS", "novidades-pagina-rede.png");

  gtk_button_clicked(GTK_BUTTON(achar(p, "novidades-cartao-1")));
  GtkWidget* j = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (j = teste::janelaChamada("novidades-janela")) != nullptr; }));
  teste::esvaziar();
  EXPECT_EQ(teste::textoDe(achar(j, "novidade-titulo")), "Sem foto (pt)");
  EXPECT_FALSE(visivel(achar(j, "novidades-pontos")));
  EXPECT_FALSE(achar(j, "novidades-ver-todas"));
  EXPECT_EQ(teste::textoDe(achar(j, "novidade-sem-imagem-texto")), "Imagem indisponível");
}

TEST_F(PaginaDasNovidades, WithoutTheFeedTheShippedCopyAndAReloadThatReplacesIt) {
  feed.responder404();
  GtkWidget* p = montar("en");
  EXPECT_EQ(teste::textoDe(achar(p, "pagina-titulo")), "What's new");
  ASSERT_TRUE(teste::esperarAte([&] { return estado(p) == "lista"; }, 8000ms));
  const auto enviadas = titulos(p);
  ASSERT_FALSE(enviadas.empty()) << "the bundle's history";
  teste::fotografar(janela, "ZEREZI_FOTOS", "novidades-pagina-copia.png");

  feed.normalizar();
  feed.publicarVersoes({fakes::NovidadesNoServico::versao("9.9.9", "Recarregada")});
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
  e->key.keyval = GDK_KEY_F5;
  gtk_widget_event(p, e);
  gdk_event_free(e);
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto t = titulos(p);
    return !t.empty() && t[0] == "Recarregada (en)";
  }, 8000ms));
  EXPECT_EQ(titulos(p).size(), enviadas.size() + 1);
}

TEST_F(PaginaDasNovidades, NothingAtAllShowsTheEmptyText) {
  feed.responderLixo();
  fonte.asset = "novidades/nao-existe.json";
  GtkWidget* p = montar("ja");
  ASSERT_TRUE(teste::esperarAte([&] { return estado(p) == "vazio"; }, 8000ms));
  EXPECT_EQ(teste::textoDe(achar(p, "novidades-vazio")), "まだお知らせはありません。");
}

} // namespace

namespace {

// A root navigator that keeps the names of the pages pushed on it.
class NavegadorQueGuarda : public teste::NavegadorDeTeste {
public:
  void empilhar(GtkWidget* pagina) override {
    g_object_ref_sink(pagina);
    empilhadas.push_back(gtk_widget_get_name(pagina));
    gtk_widget_destroy(pagina);
    g_object_unref(pagina);
  }
  std::vector<std::string> empilhadas;
};

class CaminhosDasNovidades : public TelasDasNovidades {};

TEST_F(CaminhosDasNovidades, TheSettingsEntryAndSeeAllOpenTheNewsPage) {
  instalarTelasDasNovidades();
  CondicoesDosAjustes c;
  c.paginaExiste = [](const std::string& p) { return PaginasDosAjustes::tem(p); };
  const auto destinos = destinosDosAjustes(c);
  EXPECT_TRUE(std::any_of(destinos.begin(), destinos.end(), [](const DestinoAjustes& d) {
    return d.id == "novidades" && d.pagina == "novidades";
  }));

  NavegadorQueGuarda guarda;
  Navegador::definirRaiz(&guarda);
  NovidadesDoZerezi::abrir();
  Navegador::definirRaiz(&this->navegador);
  EXPECT_EQ(guarda.empilhadas, std::vector<std::string>{"novidades-page"});
  teste::esvaziar();
}

} // namespace
