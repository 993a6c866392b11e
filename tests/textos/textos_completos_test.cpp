#include "tests/textos/verificador_de_textos.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Folders of the tree that are not the application's screens and services.
const std::vector<std::string> kForaDoAplicativo = {"base", "motor", "plataforma", "host",  "tests",
                                                    "bench", "scripts", "cmake",      "docs"};

TEST(TextosCompletos, TodoTextoDoAplicativoTemAsTresTraducoes) {
  auto faltas = teste::textosSemTraducao(ZEREZI_RAIZ, kForaDoAplicativo);
  EXPECT_TRUE(faltas.empty()) << teste::relatorio(faltas);
}

// The lookup keeps the first row of a text, so a second row is dead at best
// and, translated otherwise, the reason a screen shows the wrong meaning.
TEST(TextosCompletos, CadaTextoTemUmaSoLinhaEntreTodasAsTabelas) {
  auto tabelas = teste::tabelasRegistradas(ZEREZI_RAIZ);
  ASSERT_GT(tabelas.size(), 2u) << "no folder table registered";
  auto repetidas = teste::fontesRepetidas(tabelas);
  EXPECT_TRUE(repetidas.empty()) << teste::relatorio(repetidas);
}

class VerificadorTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("textos-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    raiz_ = p;
    g_free(p);
  }
  void TearDown() override { fs::remove_all(raiz_); }

  void escrever(const fs::path& relativo, const std::string& conteudo) {
    fs::create_directories((raiz_ / relativo).parent_path());
    std::ofstream(raiz_ / relativo) << conteudo;
  }

  fs::path raiz_;
};

TEST_F(VerificadorTest, ApontaOsTextosSemTraducao) {
  escrever("app/tela.cpp", "auto a = t(\"Nova conversa\");\n"
                           "auto b = t(\"Texto que ninguem traduziu\");\n"
                           "auto c = Idioma::texto(\"Com \\\"aspas\\\" dentro\");\n"
                           "auto d = t(variavel);\n"
                           "auto e = set(\"nao passa por traducao\");\n"
                           "auto f = zerezi::t( \"Em pausa\" );\n");
  escrever("ui/lista.hpp", "\n\nreturn t(\"Outro texto novo\");\n");
  // Outside the application, and build output: not scanned.
  escrever("tests/x_test.cpp", "t(\"So num teste\");\n");
  escrever("build-x/gerado.cpp", "t(\"Gerado\");\n");

  auto faltas = teste::textosSemTraducao(raiz_, kForaDoAplicativo);
  ASSERT_EQ(faltas.size(), 3u) << teste::relatorio(faltas);
  EXPECT_EQ(faltas[0].arquivo, "app/tela.cpp");
  EXPECT_EQ(faltas[0].linha, 2);
  EXPECT_EQ(faltas[0].texto, "Texto que ninguem traduziu");
  EXPECT_EQ(faltas[0].idiomas, (std::vector<std::string>{"en", "es", "ja"}));
  EXPECT_EQ(faltas[1].texto, "Com \"aspas\" dentro");
  EXPECT_EQ(faltas[2].arquivo, "ui/lista.hpp");
  EXPECT_EQ(faltas[2].linha, 3);

  std::string r = teste::relatorio(faltas);
  EXPECT_NE(r.find("app/tela.cpp:2  \"Texto que ninguem traduziu\"  missing: en es ja"), std::string::npos) << r;
}

TEST_F(VerificadorTest, LeAsConstantesPassadasPeloNome) {
  escrever("app/textos_da_tela.hpp", "#pragma once\n"
                                      "inline constexpr const char* kNoCabecalho = \"Do cabecalho\";\n"
                                      "inline constexpr const char* kTraduzida = \"Em pausa\";\n");
  escrever("app/outro.hpp", "constexpr const char* kNoCabecalho = \"Outro valor\";\n");
  escrever("app/ponte.hpp", "#include \"app/textos_da_tela.hpp\"\n");
  escrever("app/tela.cpp",
           "#include \"app/ponte.hpp\"\n"
           "constexpr const char* kPonteiro = \"Do ponteiro\";\n"
           "constexpr std::string_view kVista = \"Da vista\";\n"
           "const char kVetor[] = \"Do vetor\";\n"
           "static constexpr char kEstatico[] = \"Do estatico\";\n"
           "constexpr const char* kChaves{\"Das chaves\"};\n"
           "const char* const kEmPedacos =\n    \"Em \"\n    \"pedacos\";\n"
           "const std::string kVariavel = nome();\n"
           "void f() {\n"
           "  t(kPonteiro); t(kVista); Idioma::texto(kVetor); t(kEstatico);\n"
           "  t(kChaves); t( kEmPedacos ); t(ns::kNoCabecalho); t(kTraduzida);\n"
           "  t(kVariavel); t(kSemDefinicao); t(texto);\n"
           "}\n");
  auto faltas = teste::textosSemTraducao(raiz_, kForaDoAplicativo);
  std::vector<std::pair<std::string, std::string>> vistas;
  for (const auto& f : faltas) vistas.emplace_back(f.constante, f.texto);
  // kNoCabecalho comes through the included header, not the one beside it.
  EXPECT_EQ(vistas, (std::vector<std::pair<std::string, std::string>>{{"kPonteiro", "Do ponteiro"},
                                                                       {"kVista", "Da vista"},
                                                                       {"kVetor", "Do vetor"},
                                                                       {"kEstatico", "Do estatico"},
                                                                       {"kChaves", "Das chaves"},
                                                                       {"kEmPedacos", "Em pedacos"},
                                                                       {"kNoCabecalho", "Do cabecalho"}}))
      << teste::relatorio(faltas);
  ASSERT_FALSE(faltas.empty());
  EXPECT_EQ(faltas[0].arquivo, "app/tela.cpp");
  EXPECT_EQ(faltas[0].linha, 12);
  std::string r = teste::relatorio(faltas);
  EXPECT_NE(r.find("app/tela.cpp:12  kPonteiro = \"Do ponteiro\"  missing: en es ja"), std::string::npos) << r;
}

TEST_F(VerificadorTest, ConstanteDaPropriaTelaVenceADoCabecalho) {
  escrever("app/comum.hpp", "inline constexpr const char* kRotulo = \"Nova conversa\";\n");
  escrever("app/tela.cpp", "#include \"app/comum.hpp\"\n"
                           "void f() { t(kRotulo); }\n"
                           "void g() {\n"
                           "  constexpr const char* kRotulo = \"So desta tela\";\n"
                           "  t(kRotulo);\n"
                           "}\n");
  auto faltas = teste::textosSemTraducao(raiz_, kForaDoAplicativo);
  ASSERT_EQ(faltas.size(), 2u) << teste::relatorio(faltas);
  // Before any definition in the file, the first one after it still wins.
  EXPECT_EQ(faltas[0].linha, 2);
  EXPECT_EQ(faltas[0].texto, "So desta tela");
  EXPECT_EQ(faltas[1].linha, 5);
}

TEST_F(VerificadorTest, ArvoreTraduzidaPassa) {
  escrever("app/tela.cpp", "t(\"Nova conversa\"); t(\"Parte {atual} de {total}\"); t(\"{n} dias\");\n");
  EXPECT_TRUE(teste::textosSemTraducao(raiz_, kForaDoAplicativo).empty());
}

} // namespace

namespace {

using zerezi::textos::TabelaRegistrada;
using zerezi::textos::Traducao;

TEST(FontesRepetidas, ApontaCadaTextoComMaisDeUmaLinha) {
  const Traducao principal[] = {
      {"Sair", "Sign out", "Cerrar sesión", "ログアウト"},
      {"Abrir", "Open", "Abrir", "開く"},
      {"Unico", "Only", "Único", "唯一"},
  };
  const Traducao conta[] = {
      {"Sair", "Sign out", "Salir", "ログアウト"},
      {"Fechar", "Close", "Cerrar", "閉じる"},
      {"Só em inglês", "English only", nullptr, nullptr},
  };
  const Traducao galeria[] = {
      {"Abrir", "Open", "Abrir", "開く"},
      {"Fechar", "Close", "Cerrar", "閉じる"},
      {"Fechar", "Close", "Cerrar", "閉じる"},
      {"Só em inglês", "English only", "Solo en inglés", nullptr},
  };
  const TabelaRegistrada tabelas[] = {
      {"textos/tabela_principal.cpp", principal}, {"ui/conta/textos_conta.cpp", conta}, {"ui/galeria/textos.cpp", galeria}};

  struct Esperada {
    const char* texto;
    bool divergente;
    std::vector<std::string_view> arquivos;
  };
  const Esperada esperadas[] = {
      {"Sair", true, {"textos/tabela_principal.cpp", "ui/conta/textos_conta.cpp"}},
      {"Abrir", false, {"textos/tabela_principal.cpp", "ui/galeria/textos.cpp"}},
      // Twice in the same table counts too.
      {"Fechar", false, {"ui/conta/textos_conta.cpp", "ui/galeria/textos.cpp", "ui/galeria/textos.cpp"}},
      // A missing language against a present one is a difference.
      {"Só em inglês", true, {"ui/conta/textos_conta.cpp", "ui/galeria/textos.cpp"}},
  };
  auto repetidas = teste::fontesRepetidas(tabelas);
  ASSERT_EQ(repetidas.size(), std::size(esperadas)) << teste::relatorio(repetidas);
  for (std::size_t i = 0; i < repetidas.size(); ++i) {
    EXPECT_EQ(repetidas[i].texto, esperadas[i].texto);
    EXPECT_EQ(repetidas[i].divergente, esperadas[i].divergente) << repetidas[i].texto;
    std::vector<std::string_view> arquivos;
    for (const auto& e : repetidas[i].entradas) arquivos.push_back(e.arquivo);
    EXPECT_EQ(arquivos, esperadas[i].arquivos) << repetidas[i].texto;
  }

  std::string r = teste::relatorio(repetidas);
  EXPECT_NE(r.find("4 source text(s) with more than one row, 2 translated differently"), std::string::npos) << r;
  EXPECT_NE(r.find("differs  \"Sair\"\n"
                   "      textos/tabela_principal.cpp  \"Sign out\" \"Cerrar sesión\" \"ログアウト\"\n"
                   "      ui/conta/textos_conta.cpp  \"Sign out\" \"Salir\" \"ログアウト\"\n"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("repeated \"Abrir\""), std::string::npos) << r;
}

TEST(FontesRepetidas, TabelasSemRepeticaoPassam) {
  const Traducao a[] = {{"Sair", "Sign out", "Cerrar sesión", "ログアウト"}};
  const Traducao b[] = {{"sair", "leave", "salir", "出る"}, {"Sair ", "Sign out", "Cerrar sesión", "ログアウト"}};
  const TabelaRegistrada tabelas[] = {{"a.cpp", a}, {"b.cpp", b}};
  EXPECT_TRUE(teste::fontesRepetidas(tabelas).empty());
}

} // namespace
