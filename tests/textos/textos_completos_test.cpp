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

TEST_F(VerificadorTest, ArvoreTraduzidaPassa) {
  escrever("app/tela.cpp", "t(\"Nova conversa\"); t(\"Parte {atual} de {total}\"); t(\"{n} dias\");\n");
  EXPECT_TRUE(teste::textosSemTraducao(raiz_, kForaDoAplicativo).empty());
}

} // namespace
