#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/canais/aparencia_chat_site.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using teste::achar;

namespace aparencia_na_tela_test_detalhe {

struct Tela : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    // Shapes land at once, so a picture shows where they end.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
  }

  GtkWidget* mostrar(GtkWidget* w, int largura = 400) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(caixa, largura, -1);
    gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(w); }, 5000ms));
    teste::esvaziar();
    return w;
  }

  GtkWidget* janela = nullptr;
};

// ---- the section ----

struct Secao : Tela {
  EntradasDaAparencia entradas(ordered_json aparencia) {
    EntradasDaAparencia e;
    e.aparencia = std::move(aparencia);
    e.cor = "#4F46E5";
    e.posicao = "direita";
    e.nome = "Loja";
    e.saudacao = "Oi";
    e.aoMudar = [this](ordered_json a) {
      entregues.push_back(a);
      if (dono) atualizarAparenciaDoChatSite(secao, entradasComBloco(a));
    };
    e.aoMudarPosicao = [this](std::string p) { posicoes.push_back(p); };
    return e;
  }
  EntradasDaAparencia entradasComBloco(const ordered_json& a) { return entradas(a); }

  GtkWidget* abrir(const char* guardado = "{}", bool mostrarPrevia = false) {
    const json g = json::parse(guardado);
    auto e = entradas(aparenciaPadraoDoSite(&g));
    e.mostrarPrevia = mostrarPrevia;
    secao = AparenciaDoChatSite(std::move(e));
    return mostrar(secao);
  }
  GtkWidget* controle(const std::string& chave) {
    GtkWidget* w = achar(secao, "site-aparencia-" + chave);
    EXPECT_NE(w, nullptr) << chave;
    return w;
  }
  std::string mostrado(const char* chave) {
    gchar* t = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(controle(chave)));
    std::string r = t ? t : "";
    g_free(t);
    return r;
  }
  std::string legenda(const char* chave) { return teste::textoDe(controle(std::string(chave) + "-legenda")); }

  GtkWidget* secao = nullptr;
  bool dono = false; // the owner hands the block back, as the editor does
  std::vector<ordered_json> entregues;
  std::vector<std::string> posicoes;
};

TEST_F(Secao, ChoicesHandChangedCopiesThatKeepUnknownKeysAndEachOther) {
  abrir(R"({"lancador":"foguete","extra":{"a":1}})");
  EXPECT_EQ(mostrado("lancador"), "Bolha redonda");
  EXPECT_TRUE(entregues.empty()) << "showing the first item writes nothing";

  gtk_combo_box_set_active_id(GTK_COMBO_BOX(controle("janela")), "lateral");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(controle("tema")), "escuro");
  ASSERT_EQ(entregues.size(), 2u);
  EXPECT_EQ(entregues[0]["janela"], "lateral");
  EXPECT_EQ(entregues[0]["lancador"], "foguete") << "the stored launcher stays until one is chosen";
  EXPECT_EQ(entregues[0]["extra"], json::parse(R"({"a":1})"));
  // The owner has not answered yet: the second edit still carries the first.
  EXPECT_EQ(entregues[1]["janela"], "lateral");
  EXPECT_EQ(entregues[1]["tema"], "escuro");

  gtk_combo_box_set_active_id(GTK_COMBO_BOX(controle("lancador")), "pilula");
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(controle("fonte")), "sistema");
  ASSERT_EQ(entregues.size(), 4u);
  EXPECT_EQ(entregues[3]["lancador"], "pilula");
  EXPECT_EQ(entregues[3]["fonte"], "sistema");
  EXPECT_EQ(entregues[3]["extra"], json::parse(R"({"a":1})"));
  EXPECT_EQ(entregues[3].size(), 11u);

  gtk_combo_box_set_active_id(GTK_COMBO_BOX(controle("posicao")), "esquerda");
  EXPECT_EQ(posicoes, std::vector<std::string>{"esquerda"});
  EXPECT_EQ(entregues.size(), 4u) << "the position is not part of the block";
}

TEST_F(Secao, ColourFieldsHandOverOnlyWholeColoursInUpperCase) {
  abrir(R"({"fundo":"vermelho"})");
  GtkWidget* fundo = controle("fundo");
  GtkWidget* erro = controle("fundo-erro");
  EXPECT_FALSE(gtk_widget_get_visible(erro)) << "no error before the person types";
  EXPECT_EQ(gtk_entry_get_placeholder_text(GTK_ENTRY(fundo)), std::string("#FFFFFF"));

  struct Passo {
    const char* texto;
    bool entrega;
  } passos[] = {{"#12ab5", false}, {"#12ab5f", true}, {"", false}, {"12ab5f0", false}, {"#00FF00", true}};
  std::size_t antes = 0;
  for (const auto& p : passos) {
    gtk_entry_set_text(GTK_ENTRY(fundo), p.texto);
    EXPECT_EQ(entregues.size(), antes + (p.entrega ? 1 : 0)) << p.texto;
    EXPECT_EQ(gtk_widget_get_visible(erro), !p.entrega) << p.texto;
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(fundo)), std::string(p.texto)) << "the field keeps what was typed";
    antes = entregues.size();
  }
  ASSERT_EQ(entregues.size(), 2u);
  EXPECT_EQ(entregues[0]["fundo"], "#12AB5F");
  EXPECT_EQ(entregues[1]["fundo"], "#00FF00");
  EXPECT_EQ(teste::textoDe(erro), "Use #RRGGBB");

  gtk_entry_set_text(GTK_ENTRY(controle("texto")), "#abcdef");
  EXPECT_EQ(entregues.back()["texto"], "#ABCDEF");
  EXPECT_EQ(entregues.back()["fundo"], "#00FF00");
}

TEST_F(Secao, LauncherTextIsHandedAsTypedUpToThirtySixUnits) {
  abrir(R"({"texto_lancador":"Fale"})");
  GtkWidget* campo = controle("texto_lancador");
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(campo)), std::string("Fale"));
  EXPECT_EQ(teste::textoDe(controle("texto_lancador-contador")), "4/36");

  gtk_entry_set_text(GTK_ENTRY(campo), "  Fale conosco  ");
  ASSERT_FALSE(entregues.empty());
  EXPECT_EQ(entregues.back()["texto_lancador"], "  Fale conosco  ") << "not trimmed";

  const std::string trinta_e_seis(36, 'a');
  gtk_entry_set_text(GTK_ENTRY(campo), trinta_e_seis.c_str());
  gint fim = 36;
  gtk_editable_insert_text(GTK_EDITABLE(campo), "b", 1, &fim);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(campo)), trinta_e_seis) << "a 37th character does not go in";
  EXPECT_EQ(teste::textoDe(controle("texto_lancador-contador")), "36/36");

  // An emoji takes two of the 36 units: a paste stops where it no longer fits.
  const std::string quase(35, 'a');
  gtk_entry_set_text(GTK_ENTRY(campo), quase.c_str());
  fim = 35;
  gtk_editable_insert_text(GTK_EDITABLE(campo), "b😀", -1, &fim);
  EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(campo)), quase + "b");

  gtk_entry_set_text(GTK_ENTRY(campo), "");
  EXPECT_EQ(entregues.back()["texto_lancador"], "") << "empty is a valid text";
}

TEST_F(Secao, SlidersHoldTheThumbInRangeShowTheBlocksValueAndWriteWholeNumbers) {
  dono = true;
  abrir(R"({"borda_x":120,"cantos":10})");
  GtkWidget* x = controle("borda_x");
  EXPECT_EQ(gtk_range_get_value(GTK_RANGE(x)), 96);
  EXPECT_EQ(legenda("borda_x"), "Distância da lateral: 120 px");
  gchar* indicador = nullptr;
  g_signal_emit_by_name(x, "format-value", 96.0, &indicador);
  EXPECT_STREQ(indicador, "120 px");
  g_free(indicador);
  EXPECT_TRUE(entregues.empty());

  gtk_range_set_value(GTK_RANGE(x), 40.5);
  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(entregues[0]["borda_x"], 41) << "halves away from zero";
  EXPECT_TRUE(entregues[0]["borda_x"].is_number_integer());
  EXPECT_EQ(legenda("borda_x"), "Distância da lateral: 41 px");

  GtkWidget* cantos = controle("cantos");
  gtk_range_set_value(GTK_RANGE(cantos), 60);
  EXPECT_EQ(entregues.back()["cantos"], 28) << "the corners stop at 28";
  EXPECT_EQ(entregues.back()["borda_x"], 41);
  EXPECT_EQ(legenda("cantos"), "Cantos da janela: 28 px");
  EXPECT_EQ(legenda("borda_y"), "Distância de baixo: 20 px");
}

TEST_F(Secao, ItsOwnPreviewComesOnlyWhenAskedAndStartsClosed) {
  abrir(R"({"borda_x":120})", false);
  EXPECT_EQ(achar(secao, "site-aparencia-previa"), nullptr);
  auto e = entradas(aparenciaPadraoDoSite(nullptr));
  e.mostrarPrevia = true;
  atualizarAparenciaDoChatSite(secao, e);
  teste::esvaziar();
  GtkWidget* previa = achar(secao, "site-aparencia-previa");
  ASSERT_NE(previa, nullptr);
  EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_height(previa) == 330; }, 5000ms));
  EXPECT_TRUE(gtk_widget_get_visible(achar(secao, "site-aparencia-abrir")));
  EXPECT_TRUE(gtk_widget_is_visible(achar(secao, "site-aparencia-celular"))) << "it offers its own device choice";
  teste::fotografar(janela, "ZEREZI_FOTO_DA_PREVIA_DO_SITE", "secao.png");

  e.mostrarPrevia = false;
  atualizarAparenciaDoChatSite(secao, e);
  gtk_widget_show_all(janela);
  EXPECT_FALSE(gtk_widget_get_visible(gtk_widget_get_parent(previa))) << "hidden, whatever the owner shows";
}

TEST_F(Secao, EveryControlIsNamedInEachLanguage) {
  teste::NomesNosIdiomas nomes;
  for (const char* idioma : {"pt", "en", "ja"}) {
    teste::NoIdioma no(idioma);
    GtkWidget* s = AparenciaDoChatSite([&] {
      auto e = entradas(aparenciaPadraoDoSite(nullptr));
      e.mostrarPrevia = true;
      return e;
    }());
    gtk_widget_show_all(s);
    EXPECT_EQ(nomes.malNomeados(s), std::vector<std::string>{}) << idioma;
    g_object_ref_sink(s);
    gtk_widget_destroy(s);
    g_object_unref(s);
  }
}

// ---- the preview ----

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* d = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
  return (std::uint32_t(d[2]) << 16) | (std::uint32_t(d[1]) << 8) | d[0];
}

std::string hex(std::uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%06X", c & 0xFFFFFF);
  return b;
}

struct Previa : Tela {
  EntradasDaPrevia entradas(const char* guardado = "{}") {
    const json g = json::parse(guardado);
    EntradasDaPrevia e;
    e.aparencia = aparenciaPadraoDoSite(&g);
    e.saudacao = "Oi";
    e.altura = 330;
    return e;
  }
  GtkWidget* abrir(EntradasDaPrevia e) {
    previa = PreviaDoChatSite(std::move(e));
    return mostrar(previa, 400);
  }
  GtkWidget* area() { return gtk_bin_get_child(GTK_BIN(achar(previa, "site-aparencia-previa"))); }
  // The preview drawn into a picture of its size; the caller destroys it.
  cairo_surface_t* foto() {
    teste::esvaziar();
    GtkWidget* a = area();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(a),
                                                    gtk_widget_get_allocated_height(a));
    cairo_t* cr = cairo_create(s);
    gtk_widget_draw(a, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
  }
  std::string cor(int x, int y) {
    cairo_surface_t* s = foto();
    const std::string r = hex(pixel(s, x, y));
    cairo_surface_destroy(s);
    return r;
  }
  void clicar(const char* nome) {
    GtkWidget* b = achar(previa, nome);
    ASSERT_NE(b, nullptr) << nome;
    ASSERT_TRUE(gtk_widget_get_visible(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::esvaziar();
  }

  GtkWidget* previa = nullptr;
};

// A 400 x 330 frame; a 56 bubble 20 from the right and the bottom centres at
// (352, 282). Samples 22 off the centre stay clear of the icon.
TEST_F(Previa, TheLauncherIsDrawnAtTheChosenSideInTheMainColour) {
  struct Caso {
    const char *cor, *posicao, *esperada;
  } casos[] = {
      {"#D97706", "direita", "#D97706"},
      {"#D97706", "esquerda", "#D97706"},
      {"4F46E5", "direita", "#4F46E5"},
      {"#4F46E", "esquerda", "#4F46E5"},
  };
  abrir(entradas(R"({"lancador":"pilula"})"));
  teste::fotografar(janela, "ZEREZI_FOTO_DA_PREVIA_DO_SITE", "previa-pilula.png");
  for (const auto& c : casos) {
    auto e = entradas();
    e.cor = c.cor;
    e.posicao = c.posicao;
    atualizarPreviaDoChatSite(previa, e);
    const bool esquerda = std::string(c.posicao) == "esquerda";
    const int x = esquerda ? 48 - 22 : 352 - 22, outroLado = esquerda ? 352 - 22 : 48 - 22;
    EXPECT_EQ(cor(x, 282), c.esperada) << c.cor << " " << c.posicao;
    EXPECT_NE(cor(outroLado, 282), c.esperada) << c.cor << " " << c.posicao;
  }
}

TEST_F(Previa, TheWindowStaysAsThePersonLeftItAcrossUpdates) {
  auto e = entradas();
  e.abertaNoInicio = true;
  abrir(e);
  EXPECT_TRUE(gtk_widget_get_visible(achar(previa, "site-aparencia-fechar")));
  EXPECT_FALSE(gtk_widget_get_visible(achar(previa, "site-aparencia-abrir")));
  clicar("site-aparencia-fechar");
  EXPECT_TRUE(gtk_widget_get_visible(achar(previa, "site-aparencia-abrir")));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), achar(previa, "site-aparencia-abrir"))
      << "focus goes to what replaced the button";

  e.saudacao = "Outra";
  atualizarPreviaDoChatSite(previa, e);
  EXPECT_FALSE(gtk_widget_get_visible(achar(previa, "site-aparencia-fechar"))) << "abertaNoInicio is read once";
  clicar("site-aparencia-abrir");
  EXPECT_TRUE(gtk_widget_get_visible(achar(previa, "site-aparencia-fechar")));
  EXPECT_EQ(gtk_widget_get_tooltip_text(achar(previa, "site-aparencia-fechar")), std::string("Fechar"));
}

TEST_F(Previa, ChipsSwitchToThePhoneOnlyWhenTheCallerLeavesTheDeviceOpen) {
  auto e = entradas();
  e.abertaNoInicio = true;
  abrir(e);
  GtkWidget* celular = achar(previa, "site-aparencia-celular");
  GtkWidget* computador = achar(previa, "site-aparencia-computador");
  ASSERT_TRUE(gtk_widget_is_visible(celular));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(computador)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(celular)));
  // The computer's window sits 120 from the left; the phone's spans the frame.
  const int yDoCabecalho = 330 - 236 + 6;
  EXPECT_NE(cor(4, yDoCabecalho), "#4F46E5");
  clicar("site-aparencia-celular");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(celular)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(computador)));
  EXPECT_EQ(cor(4, yDoCabecalho), "#4F46E5");

  e.celular = false;
  atualizarPreviaDoChatSite(previa, e);
  teste::esvaziar();
  EXPECT_FALSE(gtk_widget_is_visible(celular)) << "the caller's choice has no chips";
  EXPECT_NE(cor(4, yDoCabecalho), "#4F46E5");
}

TEST_F(Previa, ThemeOfTheWindowBackground) {
  struct Caso {
    const char* tema;
    std::optional<std::string> daPrevia;
    bool aplicativoEscuro;
    const char* fundo;
  } casos[] = {
      {"escuro", std::nullopt, false, "#121923"}, {"claro", std::nullopt, true, "#F0F0F0"},
      {"auto", "claro", true, "#F0F0F0"},         {"auto", "escuro", false, "#121923"},
      {"auto", std::nullopt, true, "#121923"},    {"auto", std::nullopt, false, "#F0F0F0"},
  };
  auto e = entradas(R"({"fundo":"#F0F0F0","texto":"#FF0000"})");
  e.abertaNoInicio = true;
  abrir(e);
  for (const auto& c : casos) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", c.aplicativoEscuro, nullptr);
    e.aparencia["tema"] = c.tema;
    e.temaDaPrevia = c.daPrevia;
    atualizarPreviaDoChatSite(previa, e);
    // The body of the floating window, right of the short greeting.
    EXPECT_EQ(cor(370, 190), c.fundo) << c.tema << " " << c.daPrevia.value_or("-") << " " << c.aplicativoEscuro;
  }
}

TEST_F(Previa, TheSidePanelSpansTheHeightWithSquareCorners) {
  auto e = entradas(R"({"janela":"lateral","cantos":28})");
  e.abertaNoInicio = true;
  e.cor = "#059669";
  abrir(e);
  // 0.68 x 400 held to 260: the panel runs from 140 to the right edge.
  EXPECT_EQ(cor(141, 1), "#059669") << "square top corner";
  EXPECT_NE(cor(138, 1), "#059669");
  auto flutuante = e;
  flutuante.aparencia["janela"] = "flutuante";
  atualizarPreviaDoChatSite(previa, flutuante);
  EXPECT_NE(cor(141, 1), "#059669");
}

TEST_F(Previa, TheLogoIsDrawnInTheHeaderFromItsBytes) {
  const std::string png = teste::pngDeUmaCor(256, 256, 0xD97706FF);
  ASSERT_FALSE(png.empty());
  auto e = entradas();
  e.abertaNoInicio = true;
  e.logoPng = std::make_shared<const std::string>(png);
  abrir(e);
  // The window's left edge is 120; the 24 circle sits 12 in, centred on the 56 band from 16.
  EXPECT_EQ(cor(144, 44), "#D97706");
  e.logoPng = std::make_shared<const std::string>("não é uma imagem");
  atualizarPreviaDoChatSite(previa, e);
  EXPECT_NE(cor(144, 44), "#D97706") << "unreadable bytes draw no logo";
}

TEST_F(Previa, TheFormAndSubtitleAreMarkedWhereTheyAreDrawn) {
  auto e = entradas();
  e.abertaNoInicio = true;
  e.altura = 500;
  e.subtitulo = "Respondemos em minutos";
  e.prechat = json::parse(R"({"ligado":true,"email":true,"campos":[{"rotulo":"Pedido"}]})");
  abrir(e);
  GtkWidget* sub = achar(previa, "site-aparencia-subtitulo");
  GtkWidget* form = achar(previa, "site-aparencia-prechat");
  ASSERT_TRUE(sub && form);
  EXPECT_TRUE(gtk_widget_get_visible(sub));
  EXPECT_TRUE(gtk_widget_get_visible(form));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(sub)), "Respondemos em minutos");
  EXPECT_GT(gtk_widget_get_allocated_height(form), 100);
  auto tituloDoFormulario = [&] { return std::string(atk_object_get_name(gtk_widget_get_accessible(form))); };
  EXPECT_EQ(tituloDoFormulario(), "Antes de começar");
  {
    // The window's own texts: the interface's language for "auto", else the chat's.
    teste::NoIdioma japones("ja");
    atualizarPreviaDoChatSite(previa, e);
    EXPECT_EQ(tituloDoFormulario(), "開始前の確認");
    auto emIngles = e;
    emIngles.idioma = "en";
    atualizarPreviaDoChatSite(previa, emIngles);
    EXPECT_EQ(tituloDoFormulario(), "Before we start");
    emIngles.idioma = "fr";
    atualizarPreviaDoChatSite(previa, emIngles);
    EXPECT_EQ(tituloDoFormulario(), "Antes de começar");
  }
  teste::fotografar(janela, "ZEREZI_FOTO_DA_PREVIA_DO_SITE", "previa-formulario.png");

  e.prechat.reset();
  e.subtitulo.clear();
  atualizarPreviaDoChatSite(previa, e);
  EXPECT_FALSE(gtk_widget_get_visible(sub));
  EXPECT_FALSE(gtk_widget_get_visible(form));
}

TEST_F(Previa, TheGreetingTypedOpenOrClosedMovesTheFormBelowIt) {
  auto e = entradas();
  e.abertaNoInicio = true;
  e.altura = 500;
  e.prechat = json::parse(R"({"ligado":true})");
  abrir(e);
  GtkWidget* form = achar(previa, "site-aparencia-prechat");
  // Each overlaid control sits in a window of its own: its place is read in the drawing's coordinates.
  auto topo = [&] {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(form, area(), 0, 0, &x, &y);
    return y;
  };
  const int curta = topo();
  for (int i = 0; i < 120; ++i) {
    e.saudacao += i % 6 == 5 ? " " : "a";
    atualizarPreviaDoChatSite(previa, e);
  }
  EXPECT_TRUE(teste::esperarAte([&] { return topo() > curta + 20; }, 5000ms)) << curta << " " << topo();

  clicar("site-aparencia-fechar");
  e.saudacao = "Oi";
  atualizarPreviaDoChatSite(previa, e);
  clicar("site-aparencia-abrir");
  EXPECT_TRUE(teste::esperarAte([&] { return topo() == curta; }, 5000ms)) << curta << " " << topo();
}

TEST_F(Previa, LauncherAndCloseAreNamedForScreenReaders) {
  abrir(entradas());
  EXPECT_EQ(teste::controlesMalNomeados(previa), std::vector<std::string>{});
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(achar(previa, "site-aparencia-abrir"))), "Abrir conversa");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(achar(previa, "site-aparencia-previa"))),
               "Prévia do chat, sem enviar mensagens");
  EXPECT_TRUE(gtk_widget_get_can_focus(achar(previa, "site-aparencia-abrir")));
}

} // namespace aparencia_na_tela_test_detalhe
