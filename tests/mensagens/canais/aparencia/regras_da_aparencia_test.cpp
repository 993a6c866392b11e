#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/canais/aparencia_chat_site.hpp"
#include "mensagens/canais/aparencia_chat_site_regras.hpp"

using namespace zerezi;
using nlohmann::json;
using nlohmann::ordered_json;

namespace regras_da_aparencia_test_detalhe {

std::string hex(std::uint32_t c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%06X", c & 0xFFFFFF);
  return b;
}

std::vector<std::string> chaves(const ordered_json& o) {
  std::vector<std::string> r;
  for (const auto& [k, v] : o.items()) r.push_back(k);
  return r;
}

const std::vector<std::string> kDez = {"lancador", "janela", "tema",  "fonte", "borda_x",
                                       "borda_y",  "cantos", "fundo", "texto", "texto_lancador"};

} // namespace regras_da_aparencia_test_detalhe

using namespace regras_da_aparencia_test_detalhe;

TEST(AparenciaPadraoDoSite, NothingStoredGivesTheTenDefaultsInOrder) {
  const json nulo = nullptr, lista = json::array();
  for (const json* guardado : std::initializer_list<const json*>{nullptr, &nulo, &lista}) {
    const ordered_json a = aparenciaPadraoDoSite(guardado);
    EXPECT_EQ(chaves(a), kDez);
    EXPECT_EQ(a, ordered_json::parse(R"({"lancador":"bolha","janela":"flutuante","tema":"auto","fonte":"herdar",
      "borda_x":20,"borda_y":20,"cantos":16,"fundo":"#FFFFFF","texto":"#172033","texto_lancador":""})"));
  }
}

TEST(AparenciaPadraoDoSite, StoredValuesWinInPlaceAndUnknownKeysFollow) {
  const json guardado = json::parse(R"({"janela":"lateral","borda_x":120,"extra":{"a":1},"lancador":"foguete"})");
  const ordered_json a = aparenciaPadraoDoSite(&guardado);
  std::vector<std::string> esperadas = kDez;
  esperadas.push_back("extra");
  EXPECT_EQ(chaves(a), esperadas);
  EXPECT_EQ(a["janela"], "lateral");
  EXPECT_EQ(a["borda_x"], 120);
  EXPECT_EQ(a["lancador"], "foguete") << "an unknown launcher is kept, not replaced";
  EXPECT_EQ(a["cantos"], 16);
  EXPECT_EQ(a["extra"], json::parse(R"({"a":1})"));
}

TEST(CorDoChatSite, ReadsSixHexDigitsAfterTheHashElseTheFallback) {
  struct Caso {
    const char* texto;
    std::uint32_t esperada;
  } casos[] = {
      {"#FFFFFF", 0xFFFFFFFF}, {"#4f46e5", 0xFF4F46E5}, {"#12aB9c", 0xFF12AB9C}, {"4F46E5", kCorPadraoDoChatSite},
      {"#4F46E", kCorPadraoDoChatSite}, {"#4F46E50", kCorPadraoDoChatSite}, {"#GG0000", kCorPadraoDoChatSite},
      {"", kCorPadraoDoChatSite}, {" #FFFFFF", kCorPadraoDoChatSite},
  };
  for (const auto& c : casos) EXPECT_EQ(hex(corDoChatSite(c.texto)), hex(c.esperada)) << c.texto;
  EXPECT_EQ(corDoChatSite("vermelho", 0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(TextoComContrasteDoSite, KeepsALegibleColourElseTheFirstThatReads) {
  struct Caso {
    std::uint32_t fundo, desejada, esperada;
  } casos[] = {
      {0xFFFFFFFF, 0xFF172033, 0xFF172033}, // the default text reads
      {0xFFFFFFFF, 0xFFFFFF00, 0xFF111827}, // about 1.07: the dark grey
      {0xFFFFFF00, 0xFFFFFFFF, 0xFF111827}, // yellow header
      {0xFF808080, 0xFFFFFFFF, 0xFF000000}, // grey: #111827 reaches 4.49 only, white 3.95
      {0xFF4F46E5, 0xFFFFFFFF, 0xFFFFFFFF}, // the default main colour keeps white
      {0xFF121923, 0xFFFFFFFF, 0xFFFFFFFF}, // the dark window
  };
  for (const auto& c : casos)
    EXPECT_EQ(hex(textoComContrasteDoSite(c.fundo, c.desejada)), hex(c.esperada)) << hex(c.fundo) << " " << hex(c.desejada);
  EXPECT_NEAR(contrasteDoSite(0xFF4F46E5, 0xFFFFFFFF), 6.29, 0.01);
  EXPECT_NEAR(contrasteDoSite(0xFF808080, 0xFF111827), 4.49, 0.01);
}

TEST(TextoDaJanelaDoSite, EachLanguageItsTablePortugueseForTheRestAndTheKeyWhenUnknown) {
  struct Caso {
    const char *chave, *idioma, *esperado;
  } casos[] = {
      {"nome", "pt", "Chat do site"},
      {"nome", "en", "Website chat"},
      {"saudacao", "es", "¡Hola! ¿Cómo puedo ayudar?"},
      {"abrir", "ja", "チャットを開く"},
      {"abrir", "en", "Open chat"},
      {"escreva", "fr", "Escreva uma mensagem…"},
      {"comecar", "", "Começar conversa"},
      {"consentimento", "en", "I consent to the use of my data for this support conversation."},
      {"emailCampo", "es", "Correo"},
      {"inexistente", "en", "inexistente"},
  };
  for (const auto& c : casos) EXPECT_EQ(textoDaJanelaDoSite(c.chave, c.idioma), c.esperado) << c.chave << "/" << c.idioma;
}

TEST(RotuloDoCampoDoSite, TheFormsOwnTrimmedLabelElseTheWindowText) {
  auto tx = [](std::string_view k) { return textoDaJanelaDoSite(k, "en"); };
  const json p = json::parse(R"({"rotulos":{"email":"   ","nome":"  Seu nome ","telefone":7}})");
  EXPECT_EQ(rotuloDoCampoDoSite(&p, "email", tx), "Email");
  EXPECT_EQ(rotuloDoCampoDoSite(&p, "nome", tx), "Seu nome");
  EXPECT_EQ(rotuloDoCampoDoSite(&p, "telefone", tx), "Phone");
  const json semMapa = json::parse(R"({"rotulos":["Nome"]})");
  EXPECT_EQ(rotuloDoCampoDoSite(&semMapa, "nome", tx), "Name");
  EXPECT_EQ(rotuloDoCampoDoSite(nullptr, "outro", tx), "Name");
}

TEST(AlturaDoFormularioDaPrevia, CountsTheFieldsAndTheConsentLine) {
  struct Caso {
    const char* prechat;
    int altura;
  } casos[] = {
      {"null", 0},
      {R"({"ligado":false,"email":true})", 0},
      {R"({"ligado":"true"})", 0},
      {R"({"ligado":true})", 46 + 30 - 60},
      // e-mail on, telephone off, two custom fields, no consent: n = 4.
      {R"({"ligado":true,"email":true,"telefone":false,"campos":[{"rotulo":"A"},{"rotulo":"B"}]})", 154},
      {R"({"ligado":true,"telefone_obrigatorio":true,"consentimento_obrigatorio":true})", 46 * 2 + 30 + 44 - 60},
      {R"({"ligado":true,"consentimento_texto":"   "})", 16},
      {R"({"ligado":true,"consentimento_texto":" Aceito "})", 16 + 44},
      // Every entry of campos counts, maps or not; campos that is no list counts none.
      {R"({"ligado":true,"campos":[1,"x",{"rotulo":"C"}]})", 46 * 4 - 30},
      {R"({"ligado":true,"campos":{"rotulo":"C"}})", 16},
  };
  for (const auto& c : casos) {
    const json p = json::parse(c.prechat);
    EXPECT_EQ(alturaDoFormularioDaPrevia(p.is_null() ? nullptr : &p), c.altura) << c.prechat;
  }
}

TEST(CamposDaPrevia, DrawsNameThenAskedFieldsThenCustomMapsWithTheirMarks) {
  auto tx = [](std::string_view k) { return textoDaJanelaDoSite(k, "pt"); };
  const json p = json::parse(R"({"ligado":true,"nome_obrigatorio":true,"email_obrigatorio":true,
    "campos":[{"rotulo":"Pedido","obrigatorio":true},"solto",{"rotulo":"Cidade"}],
    "consentimento_obrigatorio":true,"consentimento_texto":"  "})");
  const auto campos = camposDaPrevia(&p, tx);
  ASSERT_EQ(campos.size(), 4u);
  EXPECT_EQ(campos[0].rotulo, "Nome");
  EXPECT_TRUE(campos[0].obrigatorio);
  EXPECT_EQ(campos[1].rotulo, "E-mail");
  EXPECT_TRUE(campos[1].obrigatorio);
  EXPECT_EQ(campos[2].rotulo, "Pedido");
  EXPECT_TRUE(campos[2].obrigatorio);
  EXPECT_EQ(campos[3].rotulo, "Cidade");
  EXPECT_FALSE(campos[3].obrigatorio);
  EXPECT_EQ(consentimentoDaPrevia(&p, tx), "Aceito o tratamento dos meus dados para este atendimento.");
  const json semConsentimento = json::parse(R"({"ligado":true})");
  EXPECT_FALSE(consentimentoDaPrevia(&semConsentimento, tx));
}

TEST(CoresDaPrevia, ThemeRulesAndTheirFallbacks) {
  const json guardado = json::parse(R"({"fundo":"#FFFFFF","texto":"#FFFF00"})");
  ordered_json a = aparenciaPadraoDoSite(&guardado);
  struct Caso {
    const char* tema;
    std::optional<std::string> daPrevia;
    bool aplicativoEscuro;
    bool escuro;
  } casos[] = {
      {"escuro", "claro", false, true},  {"claro", "escuro", true, false}, {"auto", "claro", true, false},
      {"auto", "escuro", false, true},   {"auto", std::nullopt, true, true}, {"auto", std::nullopt, false, false},
      {"outro", std::nullopt, true, false},
  };
  for (const auto& c : casos) {
    a["tema"] = c.tema;
    const CoresDaPrevia cores = coresDaPrevia(a, "#4F46E5", c.daPrevia, c.aplicativoEscuro);
    EXPECT_EQ(cores.escuro, c.escuro) << c.tema << " " << c.daPrevia.value_or("-");
    // Dark ignores the block's colours.
    EXPECT_EQ(hex(cores.fundoDaJanela), c.escuro ? "#121923" : "#FFFFFF");
    EXPECT_EQ(hex(cores.textoDoCorpo), c.escuro ? "#FFFFFF" : "#111827");
  }
  a["tema"] = "claro";
  a["fundo"] = "branco";
  a["texto"] = "#00";
  const CoresDaPrevia cores = coresDaPrevia(a, "#FFFF00", std::nullopt, false);
  EXPECT_EQ(hex(cores.fundoDaJanela), "#FFFFFF");
  EXPECT_EQ(hex(cores.textoDoCorpo), "#4F46E5") << "an unreadable text colour falls back to the indigo";
  EXPECT_EQ(hex(cores.textoDoCabecalho), "#111827");
  EXPECT_EQ(hex(coresDaPrevia(a, "4F46E5", std::nullopt, false).principal), "#4F46E5");
  EXPECT_EQ(hex(coresDaPrevia(a, "#D97706", std::nullopt, false).principal), "#D97706");
}

TEST(FormaDaPrevia, DistancesAreHeldToEightAndTwentyFourForDrawing) {
  for (auto [borda, esperada] : {std::pair{0, 8}, {96, 24}, {15, 15}, {-4, 8}}) {
    MedidasDaPrevia m{.largura = 500, .altura = 500, .bordaX = borda, .bordaY = borda};
    const FormaDaPrevia fechada = formaDaPrevia(m, false);
    EXPECT_EQ(fechada.lancador.x, 500 - esperada - 56) << borda;
    EXPECT_EQ(fechada.lancador.y, 500 - esperada - 56) << borda;
    m.aEsquerda = true;
    EXPECT_EQ(formaDaPrevia(m, false).lancador.x, esperada) << borda;
    EXPECT_EQ(formaDaPrevia(m, true).janela.x, esperada) << borda;
  }
}

TEST(FormaDaPrevia, WindowPlaceByViewAndOpening) {
  struct Caso {
    bool celular;
    const char* janela;
    CaixaDaPrevia esperada;
  } casos[] = {
      // 0.68 x 500 = 340, held to 260; usual height 236 (frame 500 > 330 allows 406).
      {false, "lateral", {500 - 260, 0, 260, 500, 0}},
      {false, "inferior", {500 - 20 - 260, 500 - 236, 260, 236, 16}},
      {false, "flutuante", {500 - 20 - 260, 500 - 78 - 236, 260, 236, 16}},
      {false, "tela_cheia", {500 - 20 - 260, 500 - 78 - 236, 260, 236, 16}},
      {true, "tela_cheia", {0, 0, 500, 500, 0}},
      {true, "lateral", {0, 500 - 286, 500, 286, 16}},
      {true, "flutuante", {0, 500 - 286, 500, 286, 16}},
  };
  for (const auto& c : casos) {
    const MedidasDaPrevia m{.largura = 500, .altura = 500, .celular = c.celular, .janela = c.janela};
    const FormaDaPrevia f = formaDaPrevia(m, true);
    EXPECT_EQ(f.janela, c.esperada) << c.janela << (c.celular ? " phone" : " computer") << ": " << f.janela.x << ","
                                    << f.janela.y << " " << f.janela.largura << "x" << f.janela.altura;
  }
}

TEST(FormaDaPrevia, TheSidePanelPushesThePageMarginOnItsSideOnlyWhileOpen) {
  MedidasDaPrevia m{.largura = 300, .altura = 400, .janela = "lateral"};
  const FormaDaPrevia aberta = formaDaPrevia(m, true);
  EXPECT_DOUBLE_EQ(aberta.janela.largura, 204);
  EXPECT_DOUBLE_EQ(aberta.margemDireita, 204);
  EXPECT_EQ(aberta.margemEsquerda, 12);
  EXPECT_EQ(formaDaPrevia(m, false).margemDireita, 12);
  m.aEsquerda = true;
  EXPECT_DOUBLE_EQ(formaDaPrevia(m, true).margemEsquerda, 204);
  EXPECT_EQ(formaDaPrevia(m, true).janela.x, 0);
  m.celular = true;
  EXPECT_EQ(formaDaPrevia(m, true).margemEsquerda, 12) << "no side panel on the phone";
}

TEST(FormaDaPrevia, UsualHeightTakesTheFormAndIsCappedByTheFrame) {
  struct Caso {
    double altura;
    int formulario;
    bool celular;
    double esperada;
  } casos[] = {
      {484, 154, false, 390}, {500, 154, false, 390}, {450, 154, false, 356}, {330, 154, false, 236},
      {300, 0, true, 236},    {600, 0, true, 286},    {600, 900, true, 506},  {600, -50, false, 236},
  };
  for (const auto& c : casos) {
    const MedidasDaPrevia m{.largura = 390, .altura = c.altura, .celular = c.celular, .alturaDoFormulario = c.formulario};
    EXPECT_EQ(formaDaPrevia(m, true).janela.altura, c.esperada) << c.altura << " " << c.formulario;
  }
}

TEST(FormaDaPrevia, LauncherShapes) {
  MedidasDaPrevia m{.largura = 400, .altura = 330, .lancador = "pilula", .larguraDoTextoDaPilula = 80};
  FormaDaPrevia f = formaDaPrevia(m, false);
  EXPECT_EQ(f.lancador, (CaixaDaPrevia{400 - 20 - 134, 330 - 20 - 56, 134, 56, 28}));
  m.larguraDoTextoDaPilula = 1000;
  EXPECT_EQ(formaDaPrevia(m, false).lancador.largura, 12 + 22 + 8 + (400 - 110) + 12) << "the text is capped";
  m.lancador = "aba";
  EXPECT_EQ(formaDaPrevia(m, false).lancador, (CaixaDaPrevia{400 - 44, 330 - 20 - 104, 44, 104, 12}));
  m.aEsquerda = true;
  EXPECT_EQ(formaDaPrevia(m, false).lancador.x, 0) << "the tab sits on the edge";
  m.lancador = "icone";
  EXPECT_EQ(formaDaPrevia(m, false).lancador, (CaixaDaPrevia{20, 330 - 20 - 56, 56, 56, 12}));
  m.lancador = "bolha";
  EXPECT_EQ(formaDaPrevia(m, false).lancador.raio, 28);
}

TEST(NumeroDaAparencia, NumbersRoundedAndEverythingElseTheDefault) {
  const ordered_json a = ordered_json::parse(R"({"a":12.5,"b":"20","c":null,"d":-3,"e":1e300})");
  EXPECT_EQ(numeroDaAparencia(a, "a", 0), 13);
  EXPECT_EQ(numeroDaAparencia(a, "b", 7), 7);
  EXPECT_EQ(numeroDaAparencia(a, "c", 7), 7);
  EXPECT_EQ(numeroDaAparencia(a, "d", 7), -3);
  EXPECT_EQ(numeroDaAparencia(a, "e", 7), 1000000);
  EXPECT_EQ(numeroDaAparencia(a, "nada", 7), 7);
}
