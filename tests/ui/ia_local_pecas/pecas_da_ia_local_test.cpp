// The local-AI pieces on screen: model logos (initials, pictures, bad bytes,
// late loads), the catalogue card and its action control, family headers,
// the pill menu, the rail's badge and the usage switch down to the account
// service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atk/atk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/catalogo.hpp"
#include "ia_local/estado_visivel.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/logos_da_ia_local.hpp"
#include "ia_local/veredito.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/catalogo_cartoes.hpp"
#include "ui/ia_local_page/contar_uso.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/trilho/zerezi_rail.hpp"

namespace pecas_ia_local_teste {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zerezi::t;

std::string nomeAcessivel(GtkWidget* w) {
  const char* n = atk_object_get_name(gtk_widget_get_accessible(w));
  return n ? n : "";
}

// A solid square PNG, as a logo the store could hand back.
std::string pngDe(std::uint32_t rgb, int lado = 32) {
  GdkPixbuf* px = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, lado, lado);
  gdk_pixbuf_fill(px, (rgb << 8) | 0xFF);
  gchar* buf = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(px, &buf, &n, "png", nullptr, nullptr);
  std::string r(buf, n);
  g_free(buf);
  g_object_unref(px);
  return r;
}

struct PecasDaIaLocal : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
  fs::path logos;

  void SetUp() override {
    EstadoTeste::SetUp();
    logos = fs::temp_directory_path() / ("pecas-logos-" + std::to_string(::getpid()));
    fs::remove_all(logos);
    fs::create_directories(logos);
    auto& l = zerezi::LogosDaIaLocal::instance();
    l.esquecer();
    l.pasta = logos.string();
    l.podeBaixar = false;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    teste::girar(20ms);
    auto& l = zerezi::LogosDaIaLocal::instance();
    l.esquecer();
    l.pasta.reset();
    l.podeBaixar = true;
    fs::remove_all(logos);
    EstadoTeste::TearDown();
  }
  GtkWidget* por(GtkWidget* filho) {
    gtk_box_pack_start(GTK_BOX(caixa), filho, FALSE, FALSE, 0);
    gtk_widget_show(filho);
    teste::girar(40ms);
    return filho;
  }
  GtkWidget* w(const std::string& nome) { return teste::achar(janela, nome); }
  bool visivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_is_drawable(x);
  }
  void guardarLogo(const std::string& caminho, const std::string& bytes) {
    std::ofstream(logos / fs::path(caminho).filename(), std::ios::binary) << bytes;
  }
  // The pixel at (x, y) of a widget as drawn, 0xRRGGBB.
  static std::uint32_t pixel(GtkWidget* alvo, int x, int y) {
    const int l = gtk_widget_get_allocated_width(alvo), a = gtk_widget_get_allocated_height(alvo);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, a);
    cairo_t* cr = cairo_create(s);
    gtk_widget_draw(alvo, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const auto* dados = cairo_image_surface_get_data(s);
    const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(dados + y * cairo_image_surface_get_stride(s) + x * 4);
    cairo_surface_destroy(s);
    return p & 0xFFFFFF;
  }
  static bool perto(std::uint32_t a, std::uint32_t b, int tol = 24) {
    for (int d = 0; d < 24; d += 8)
      if (std::abs(static_cast<int>((a >> d) & 0xFF) - static_cast<int>((b >> d) & 0xFF)) > tol) return false;
    return true;
  }
  void fotografar(const std::string& nome) { teste::fotografar(janela, "ZEREZI_FOTOS_DAS_PECAS", nome + ".png"); }

};

zerezi::ModeloParaBaixar modelo(const std::string& id) {
  zerezi::ModeloParaBaixar m;
  m.id = id;
  m.nome = "Qwen2.5 Coder 7B";
  m.familia = "Qwen";
  m.licenca = "apache-2.0";
  m.arquivos = {{"qwen2.5-coder-7b-q4_k_m.gguf", 4683073952, ""}};
  m.descricao = {{"pt", "Bom para programar, com respostas rápidas e um contexto longo."}};
  return m;
}

TEST_F(PecasDaIaLocal, LogosFromANameFindTheBuiltInFamilyOrKeepTheName) {
  struct Caso {
    const char* nome;
    const char* mostrado;
    std::string logo;
    std::uint32_t cor;
    const char* iniciais;
  } casos[] = {
      {"Meta-Llama-3-8B-Instruct.Q4_K_M.gguf", "Llama", "", zerezi::corDeReserva("Llama"), "L"},
      {"qwen2.5-coder-7b-instruct-q4_k_m.gguf", "Qwen", zerezi::familiaDaReserva("Qwen").value().logo, 0xFF615CED, nullptr},
      {"meu-modelo.gguf", "meu-modelo.gguf", "", zerezi::corDeReserva("meu-modelo.gguf"), nullptr},
  };
  for (const auto& c : casos) {
    GtkWidget* l = por(zerezi::logoPeloNome(c.nome));
    const auto v = zerezi::vistaDoLogo(l);
    ASSERT_TRUE(v) << c.nome;
    EXPECT_EQ(v->nome, c.mostrado);
    EXPECT_EQ(v->logo, c.logo);
    EXPECT_EQ(v->cor, c.cor) << c.nome;
    if (c.iniciais) {
      EXPECT_EQ(v->iniciais, c.iniciais);
    }
    EXPECT_EQ(gtk_widget_get_allocated_width(l), 18);
    // A picture: it announces nothing.
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(l)), ATK_ROLE_REDUNDANT_OBJECT);
    EXPECT_EQ(nomeAcessivel(l), "");
    EXPECT_FALSE(v->imagem) << "no picture is on disk and downloads are off";
  }
}

TEST_F(PecasDaIaLocal, APictureCoversTheTileAndBadBytesEndAsInitials) {
  guardarLogo("logos/vermelho-1.webp", pngDe(0xFF0000, 20));
  // Looks like a picture to the store, yet decodes to nothing.
  guardarLogo("logos/quebrado-1.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(40, '\x7f'));

  GtkWidget* bom = por(zerezi::LogoDoModelo("Qwen", "logos/vermelho-1.webp", 0xFF00FF00, 48));
  GtkWidget* ruim = por(zerezi::LogoDoModelo("Qwen", "logos/quebrado-1.webp", 0xFF0000FF, 48));
  GtkWidget* sem = por(zerezi::LogoDoModelo("Qwen", "", std::nullopt, 48));
  ASSERT_TRUE(teste::esperarAte([&] { return zerezi::vistaDoLogo(bom)->imagem; }));
  teste::girar(100ms);
  EXPECT_TRUE(perto(pixel(bom, 24, 24), 0xFF0000)) << std::hex << pixel(bom, 24, 24);
  // Covered edge to edge, inside the rounded corners.
  EXPECT_TRUE(perto(pixel(bom, 24, 2), 0xFF0000)) << std::hex << pixel(bom, 24, 2);
  EXPECT_FALSE(zerezi::vistaDoLogo(ruim)->imagem);
  // The tile in its own colour (blue), not an empty square.
  EXPECT_TRUE(perto(pixel(ruim, 8, 14), 0x0000FF, 60)) << std::hex << pixel(ruim, 8, 14);
  EXPECT_TRUE(perto(pixel(sem, 8, 14), 0xDC2626, 60)) << std::hex << pixel(sem, 8, 14);
  // White initials in the middle of the tile.
  bool branco = false;
  for (int x = 14; x < 34 && !branco; ++x) branco = perto(pixel(sem, x, 24), 0xFFFFFF, 40);
  EXPECT_TRUE(branco);

  // A failed path is not asked again: a new logo of it shows initials at once.
  ASSERT_TRUE(zerezi::LogosDaIaLocal::instance().tentouSemSucesso("logos/quebrado-1.webp") ||
              zerezi::LogosDaIaLocal::instance().emMemoria("logos/quebrado-1.webp"));
  fotografar("logos");
}

TEST_F(PecasDaIaLocal, ALoadThatEndsAfterTheLogoIsGoneIsDropped) {
  guardarLogo("logos/tarde-1.webp", pngDe(0x00FF00));
  GtkWidget* l = zerezi::LogoDoModelo("Gemma", "logos/tarde-1.webp", std::nullopt, 30);
  g_object_ref_sink(l);
  gtk_widget_destroy(l);
  g_object_unref(l);
  // The load still completes and is kept for the next logo of that path.
  ASSERT_TRUE(teste::esperarAte([] { return zerezi::LogosDaIaLocal::instance().emMemoria("logos/tarde-1.webp"); }));
  GtkWidget* outro = por(zerezi::LogoDoModelo("Gemma", "logos/tarde-1.webp", std::nullopt, 30));
  EXPECT_TRUE(zerezi::vistaDoLogo(outro)->imagem) << "bytes in memory show at once";
}

// Given the downloader, the progress block follows its record in place and
// stops listening when it goes: a listener left behind would touch a dead widget.
TEST_F(PecasDaIaLocal, TheProgressBlockFollowsItsRecordUntilItGoes) {
  zerezi::Baixador baixador([](std::string) -> base::Tarefa<std::optional<std::int64_t>> { co_return std::nullopt; });
  auto d = std::make_shared<zerezi::Download>();
  d->modelo = modelo("m");
  d->modelo.arquivos = {{"m.gguf", 400, ""}};
  d->estado = zerezi::EstadoDoDownload::baixando;
  d->baixados = 100;
  baixador.downloads.push_back(d);
  const std::size_t ouvintes = baixador.quantidadeDeOuvintes();
  zerezi::CamposDaAcaoDoModelo campos;
  campos.modelo = d->modelo;
  campos.download = *d;
  campos.baixador = &baixador;
  GtkWidget* acao = por(zerezi::AcaoDoModelo(std::move(campos)));
  GtkWidget* barra = w("ia-local-progresso-barra-m");
  ASSERT_TRUE(barra);
  EXPECT_EQ(baixador.quantidadeDeOuvintes(), ouvintes + 1);
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 0.25, 1e-6);

  d->baixados = 300;
  d->velocidade = 1.5 * 1024 * 1024;
  baixador.notifyListeners();
  EXPECT_EQ(w("ia-local-progresso-barra-m"), barra);
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 0.75, 1e-6);
  EXPECT_EQ(teste::textoDe(w("ia-local-progresso-status-m")), "75% · 1.5 MB/s");

  // A record gone or finished leaves the block as it was, for the rebuild to replace.
  baixador.downloads.clear();
  baixador.notifyListeners();
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)), 0.75, 1e-6);

  gtk_widget_destroy(acao);
  EXPECT_EQ(baixador.quantidadeDeOuvintes(), ouvintes);
  baixador.notifyListeners();
}

struct CasoDaAcao {
  const char* nome;
  bool noPc;
  std::optional<zerezi::EstadoDoDownload> estado;
  double velocidade;
  const char* parte;    // the widget that must be there
  const char* status;   // the download's status line, when one shows
  const char* botao;    // the small button, when one shows
};

TEST_F(PecasDaIaLocal, TheActionControlFollowsTheModelAndItsDownload) {
  const double mb = 1024.0 * 1024.0;
  const CasoDaAcao casos[] = {
      {"no-pc", true, zerezi::EstadoDoDownload::erro, 0, "ia-local-no-pc-m", nullptr, nullptr},
      {"baixar", false, std::nullopt, 0, "ia-local-baixar-m", nullptr, nullptr},
      {"fila", false, zerezi::EstadoDoDownload::naFila, 0, "ia-local-progresso-m", t("Na fila"), "ia-local-card-pausar-m"},
      {"baixando", false, zerezi::EstadoDoDownload::baixando, 2.56 * mb, "ia-local-progresso-m", "25% · 2.6 MB/s",
       "ia-local-card-pausar-m"},
      {"parado", false, zerezi::EstadoDoDownload::baixando, 0, "ia-local-progresso-m", "25%", "ia-local-card-pausar-m"},
      {"conferindo", false, zerezi::EstadoDoDownload::conferindo, 0, "ia-local-progresso-m", t("Conferindo…"),
       "ia-local-card-pausar-m"},
      {"pausado", false, zerezi::EstadoDoDownload::pausado, 0, "ia-local-progresso-m", t("Pausado"),
       "ia-local-card-continuar-m"},
      {"erro", false, zerezi::EstadoDoDownload::erro, 0, "ia-local-progresso-m", t("Parou com erro"),
       "ia-local-card-continuar-m"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    int baixar = 0, pausar = 0, continuar = 0;
    zerezi::CamposDaAcaoDoModelo campos;
    campos.modelo = modelo("m");
    campos.modelo.arquivos = {{"m.gguf", 400, ""}};
    campos.noPc = c.noPc;
    if (c.estado) {
      zerezi::Download d;
      d.modelo = campos.modelo;
      d.estado = *c.estado;
      d.baixados = 100;
      d.velocidade = c.velocidade;
      campos.download = d;
    }
    campos.aoBaixar = [&] { ++baixar; };
    campos.aoPausar = [&] { ++pausar; };
    campos.aoContinuar = [&] { ++continuar; };
    GtkWidget* acao = por(zerezi::AcaoDoModelo(std::move(campos)));
    ASSERT_TRUE(w(c.parte));
    for (const char* outra : {"ia-local-no-pc-m", "ia-local-baixar-m", "ia-local-progresso-m"})
      if (std::string(outra) != c.parte) {
        EXPECT_FALSE(w(outra)) << outra;
      }
    if (c.status) {
      EXPECT_EQ(teste::textoDe(w("ia-local-progresso-status-m")), c.status);
    }
    if (c.botao) {
      GtkWidget* b = w(c.botao);
      ASSERT_TRUE(b);
      EXPECT_TRUE(gtk_widget_get_can_focus(b));
      EXPECT_FALSE(nomeAcessivel(b).empty());
      gtk_button_clicked(GTK_BUTTON(b));
      const bool retoma = std::string(c.botao).find("continuar") != std::string::npos;
      EXPECT_EQ(continuar, retoma ? 1 : 0);
      EXPECT_EQ(pausar, retoma ? 0 : 1);
    }
    if (std::string(c.nome) == "baixar") {
      EXPECT_EQ(teste::textoDe(w("ia-local-baixar-rotulo-m")), t("Baixar"));
      gtk_button_clicked(GTK_BUTTON(w("ia-local-baixar-m")));
      EXPECT_EQ(baixar, 1);
    }
    if (std::string(c.nome) == "no-pc") {
      // The model on the computer wins over an old download record.
      EXPECT_FALSE(GTK_IS_BUTTON(w("ia-local-no-pc-m")));
    }
    gtk_widget_destroy(acao);
  }
}

TEST_F(PecasDaIaLocal, TheLargeDownloadButtonNamesTheSizeAndAModelThatDoesNotFitCannotStart) {
  zerezi::CamposDaAcaoDoModelo campos;
  campos.modelo = modelo("g");
  campos.grande = true;
  campos.naoCabe = true;
  int baixar = 0;
  campos.aoBaixar = [&] { ++baixar; };
  por(zerezi::AcaoDoModelo(std::move(campos)));
  EXPECT_EQ(teste::textoDe(w("ia-local-baixar-rotulo-g")), std::string(t("Baixar")) + " · " + zerezi::gb(4683073952) + " GB");
  EXPECT_FALSE(gtk_widget_is_sensitive(w("ia-local-baixar-g")));
  gtk_button_clicked(GTK_BUTTON(w("ia-local-baixar-g")));
  EXPECT_EQ(baixar, 0);
}

zerezi::Veredito veredito(zerezi::Veredito::Selo selo) {
  zerezi::Veredito v;
  v.selo = selo;
  v.explicacao = "Precisa de 5,1 GB; há 12 GB livres.";
  v.sugestao = "Feche outros programas.";
  v.resumo = selo == zerezi::Veredito::Selo::liso ? "Cabe com folga" : "";
  return v;
}

TEST_F(PecasDaIaLocal, CardsShowTheVerdictTheMarksAndTheirNumbers) {
  const auto agora = std::chrono::system_clock::now();
  auto m1 = modelo("sem-veredito");
  m1.tags = {"recomendado", "leve", "codigo"};
  zerezi::CamposDaAcaoDoModelo a1;
  a1.modelo = m1;
  GtkWidget* sem = por(zerezi::CartaoDoModelo({.modelo = m1, .acao = zerezi::AcaoDoModelo(a1), .agora = agora}));

  auto m2 = modelo("com-veredito");
  m2.tags = {"visao", "raciocinio", "codigo", "leve"};
  m2.downloads = 123456;
  m2.curtidas = 1500;
  m2.atualizadoEm = std::chrono::floor<std::chrono::seconds>(agora) - std::chrono::days(3);
  zerezi::CamposDaAcaoDoModelo a2;
  a2.modelo = m2;
  a2.noPc = true;
  por(zerezi::CartaoDoModelo({.modelo = m2,
                              .veredito = veredito(zerezi::Veredito::Selo::lento),
                              .acao = zerezi::AcaoDoModelo(a2),
                              .novo = true,
                              .noPc = true,
                              .agora = agora}));
  teste::girar(60ms);

  // Without a verdict: the analysis line, no pill, and "Baixar" still works.
  EXPECT_EQ(teste::textoDe(w("ia-local-analisando-sem-veredito")), t("Analisando este PC…"));
  EXPECT_FALSE(w("ia-local-selo-sem-veredito"));
  EXPECT_TRUE(gtk_widget_is_sensitive(w("ia-local-baixar-sem-veredito")));
  EXPECT_FALSE(w("ia-local-novo-sem-veredito"));
  EXPECT_FALSE(visivel("ia-local-numeros-sem-veredito")) << "no numbers take no room";
  EXPECT_EQ(gtk_widget_get_allocated_height(sem), static_cast<int>(zerezi::alturaDoCartao(zerezi::escalaDoTexto(sem))));

  // The marks: recognised tags only, in tag order, at most three.
  auto marcas = [&](const std::string& id) {
    std::vector<std::string> r;
    for (GtkWidget* m : teste::todos(w("ia-local-marcas-" + id), [](GtkWidget* x) {
           return g_strcmp0(gtk_widget_get_name(x), "ia-local-marca") == 0;
         }))
      for (GtkWidget* l : teste::todos(m, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r.push_back(teste::textoDe(l));
    return r;
  };
  EXPECT_EQ(marcas("sem-veredito"), (std::vector<std::string>{t("Leve"), t("Programação")}));
  EXPECT_EQ(marcas("com-veredito"), (std::vector<std::string>{t("Visão"), t("Raciocínio"), t("Programação")}));

  // With a verdict: the pill, the long reason when there is no short one, and the tooltip.
  ASSERT_TRUE(w("ia-local-selo-com-veredito"));
  EXPECT_EQ(teste::textoDe(w("ia-local-porque-com-veredito")), "Precisa de 5,1 GB; há 12 GB livres.");
  const char* dica = gtk_widget_get_tooltip_text(gtk_widget_get_parent(w("ia-local-porque-com-veredito")));
  EXPECT_STREQ(dica, "Precisa de 5,1 GB; há 12 GB livres.\nFeche outros programas.");
  g_free(const_cast<char*>(dica));
  EXPECT_TRUE(visivel("ia-local-novo-com-veredito"));
  EXPECT_TRUE(visivel("ia-local-no-pc-com-veredito"));
  EXPECT_TRUE(visivel("ia-local-logo-com-veredito"));
  EXPECT_EQ(zerezi::vistaDoLogo(w("ia-local-logo-com-veredito"))->nome, "Qwen");

  // The hub's numbers: short texts on the line, long ones in its tooltip.
  GtkWidget* numeros = w("ia-local-numeros-com-veredito");
  ASSERT_TRUE(numeros && gtk_widget_is_drawable(numeros));
  gchar* longos = gtk_widget_get_tooltip_text(numeros);
  EXPECT_EQ(std::string(longos),
            zerezi::preencher(t("{n} downloads no último mês"), {{"n", "123456"}}) + "\n" +
                zerezi::preencher(t("{n} curtidas no Hugging Face"), {{"n", "1500"}}) + "\n" +
                zerezi::preencher(t("Atualizado em {data}"),
                                  {{"data", zerezi::dataCurta(*m2.atualizadoEm, zerezi::Idioma::atual())}}));
  g_free(longos);
  std::vector<std::string> curtos;
  for (GtkWidget* l : teste::todos(numeros, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
    curtos.push_back(teste::textoDe(l));
  ASSERT_EQ(curtos.size(), 3u);
  EXPECT_EQ(curtos[2], zerezi::preencher(t("há {n} dias"), {{"n", "3"}}));

  // The highlight of the recommended model, with the action in its row at this width.
  zerezi::CamposDaAcaoDoModelo a3;
  a3.modelo = modelo("destaque");
  a3.grande = true;
  por(zerezi::DestaqueRecomendado({.modelo = a3.modelo,
                                   .veredito = veredito(zerezi::Veredito::Selo::liso),
                                   .logo = "",
                                   .cor = 0xFF615CED,
                                   .acao = zerezi::AcaoDoModelo(a3),
                                   .agora = agora}));
  teste::girar(80ms);
  ASSERT_TRUE(visivel("ia-local-recomendado"));
  EXPECT_TRUE(gtk_widget_is_ancestor(w("ia-local-baixar-destaque"), w("ia-local-recomendado")));
  EXPECT_EQ(teste::textoDe(w("ia-local-recomendado-texto")),
            "Bom para programar, com respostas rápidas e um contexto longo. Cabe com folga");
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});
  fotografar("cartoes");
}

TEST_F(PecasDaIaLocal, FamilyHeadersNameTheOrgOnlyWhenItDiffers) {
  struct Caso {
    const char *familia, *org, *mostrado;
    bool por;
  } casos[] = {{"", "", "Outros", false}, {"Qwen", "Qwen", "Qwen", false}, {"Qwen", "qwen", "Qwen", false},
               {"Gemma", "Google", "Gemma", true}};
  for (const auto& c : casos) {
    GtkWidget* h = por(zerezi::CabecalhoDaFamilia(c.familia, c.org, "", std::nullopt, 4));
    EXPECT_EQ(teste::textoDe(teste::achar(h, "ia-local-cabecalho-nome")), c.familia[0] ? c.familia : t(c.mostrado));
    GtkWidget* org = teste::achar(h, "ia-local-cabecalho-org");
    EXPECT_EQ(org != nullptr, c.por) << c.familia << "/" << c.org;
    if (org) {
      EXPECT_EQ(teste::textoDe(org), zerezi::preencher(t("por {org}"), {{"org", c.org}}));
    }
    EXPECT_EQ(teste::textoDe(teste::achar(h, "ia-local-cabecalho-quantidade")), "4");
    gtk_widget_destroy(h);
  }
}

TEST_F(PecasDaIaLocal, ThePillMenuTicksTheCurrentValueAndHandsBackTheChoice) {
  std::vector<int> escolhidos;
  const std::vector<std::pair<int, std::string>> opcoes = {{0, "Recomendados"}, {1, "Menores"}, {2, "Mais novos"}};
  GtkWidget* pilula = por(zerezi::PilulaComMenu("Ordem", opcoes, 1, [&](int v) { escolhidos.push_back(v); }, true));
  EXPECT_TRUE(gtk_widget_get_can_focus(pilula));
  EXPECT_EQ(nomeAcessivel(pilula), "Ordem");
  gtk_button_clicked(GTK_BUTTON(pilula));
  ASSERT_TRUE(teste::esperarAte([] { return teste::acharNasJanelas("ia-local-pilula-opcao-2") != nullptr; }));
  GtkWidget* marcada = teste::acharNasJanelas("ia-local-pilula-marcada");
  ASSERT_TRUE(marcada);
  EXPECT_TRUE(gtk_widget_is_ancestor(marcada, teste::acharNasJanelas("ia-local-pilula-opcao-1")));
  gtk_button_clicked(GTK_BUTTON(teste::acharNasJanelas("ia-local-pilula-opcao-2")));
  EXPECT_EQ(escolhidos, std::vector<int>{2});
  ASSERT_TRUE(teste::esperarAte([] { return teste::acharNasJanelas("ia-local-pilula-opcao-2") == nullptr; }));

  // A value among none of the options ticks nothing.
  GtkWidget* outra = por(zerezi::PilulaComMenu("Tamanho", opcoes, 7, [](int) {}, false));
  gtk_button_clicked(GTK_BUTTON(outra));
  ASSERT_TRUE(teste::esperarAte([] { return teste::acharNasJanelas("ia-local-pilula-opcao-0") != nullptr; }));
  EXPECT_FALSE(teste::acharNasJanelas("ia-local-pilula-marcada"));
}

TEST_F(PecasDaIaLocal, TheRailShowsTheLocalAiBadgeAndFollowsItsState) {
  auto& ia = zerezi::IaLocal::instance();
  const bool antes = ia.config().ativo;
  const bool iniciadoAntes = ia.iniciado();
  zerezi::CamposDoTrilho campos;
  campos.aoIaLocal = [] {};
  zerezi::ZereziRail* trilho = zerezi::ZereziRail::criar(*estado, campos);
  por(trilho->widget());
  ASSERT_TRUE(visivel("ia-local-selo-desligado"));
  EXPECT_EQ(teste::textoDe(w("ia-local-selo-desligado")), "OFF");
  GtkWidget* botao = w("trilho-iaLocal");
  gchar* dica = gtk_widget_get_tooltip_text(botao);
  EXPECT_EQ(std::string(dica), zerezi::dicaDoEstado(ia));
  g_free(dica);
  EXPECT_EQ(nomeAcessivel(botao), t("IA local"));
  EXPECT_EQ(ia.iniciado(), iniciadoAntes) << "the rail only reads the local AI";

  ia.config().ativo = true;
  ia.notifyListeners();
  teste::girar(30ms);
  EXPECT_FALSE(w("ia-local-selo-desligado"));
  ASSERT_TRUE(visivel("ia-local-selo-carregando"));
  EXPECT_EQ(teste::textoDe(w("ia-local-selo-carregando")), "…");
  dica = gtk_widget_get_tooltip_text(botao);
  EXPECT_EQ(std::string(dica), std::string(t("IA local")) + " · " + t("Carregando o modelo…"));
  g_free(dica);
  fotografar("trilho");

  // Gone with its widget: the local AI keeps no listener of it.
  const auto ouvintes = ia.quantidadeDeOuvintes();
  gtk_widget_destroy(trilho->widget());
  teste::girar(20ms);
  EXPECT_EQ(ia.quantidadeDeOuvintes(), ouvintes - 1);
  ia.config().ativo = antes;
  ia.notifyListeners();
}

TEST_F(PecasDaIaLocal, TheUsageSwitchStartsOffAndItsValueDecidesWhatReachesTheAccount) {
  fakes::ServicoDeConta servico;
  adicionarProvedorDaConta(servico.endereco(), "chave-1");
  zerezi::ZuAccount conta;
  conta.id = "u1";
  conta.email = "ana@x.com";
  zerezi::sincronizacaoDaConta(*estado).conta = conta;
  servico.responder("POST", "/zu/uso-modo", fakes::RespostaDoServico{200, "{}"});
  auto usos = [&] {
    std::vector<nlohmann::json> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == "/zu/uso-modo") r.push_back(nlohmann::json::parse(p.corpo));
    return r;
  };

  por(zerezi::InterruptorContarUsoIaLocal(*estado));
  GtkWidget* chave = w("ia-local-contar-uso");
  ASSERT_TRUE(chave);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(chave)));
  EXPECT_EQ(nomeAcessivel(chave), t("Contar o uso da IA local nas estatísticas do Zerezi"));
  EXPECT_TRUE(gtk_widget_get_can_focus(chave));
  base::rodar(zerezi::aparelhoDaConta(*estado).contarUsoDaIaLocal(10, 20));
  EXPECT_TRUE(usos().empty());

  gtk_switch_set_active(GTK_SWITCH(chave), TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return store->contarUsoIaLocal(); }));
  base::rodar(zerezi::aparelhoDaConta(*estado).contarUsoDaIaLocal(10, 20));
  ASSERT_EQ(usos().size(), 1u);
  // Held: a range over a temporary list's element would read freed memory.
  const nlohmann::json uso = usos()[0];
  EXPECT_EQ(uso["entrada"], 10);
  // Counts only: nothing of the conversation travels.
  for (const auto& [k, v] : uso.items()) EXPECT_FALSE(v.is_string() && v.get<std::string>().size() > 40) << k;

  // A fresh build reads the stored value; turning it off stops the reports.
  gtk_widget_destroy(gtk_widget_get_parent(chave));
  por(zerezi::InterruptorContarUsoIaLocal(*estado));
  chave = w("ia-local-contar-uso");
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(chave)));
  gtk_switch_set_active(GTK_SWITCH(chave), FALSE);
  ASSERT_TRUE(teste::esperarAte([&] { return !store->contarUsoIaLocal(); }));
  base::rodar(zerezi::aparelhoDaConta(*estado).contarUsoDaIaLocal(5, 5));
  EXPECT_EQ(usos().size(), 1u);
}

} // namespace pecas_ia_local_teste
