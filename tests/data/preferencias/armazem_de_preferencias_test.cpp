#include <glib.h>

#include "data/preferencias/armazem_de_preferencias.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apoio.hpp"

namespace {

using zerezi::ArmazemDePreferencias;
using zerezi::ValorDePreferencia;

class ArmazemTest : public ::testing::Test {
protected:
  std::unique_ptr<ArmazemDePreferencias> abrir() { return base::rodar(ArmazemDePreferencias::abrir(arquivo)); }

  // Some file beside the settings holds the unreadable content.
  bool copiaGuardada(const std::string& conteudo) {
    GDir* d = g_dir_open((pasta.caminho() + "/sub").c_str(), 0, nullptr);
    bool achou = false;
    while (const char* nome = g_dir_read_name(d)) {
      std::string n = nome;
      if (n != "configuracoes.json" && teste::lerArquivo(pasta.caminho() + "/sub/" + n) == conteudo) achou = true;
    }
    g_dir_close(d);
    return achou;
  }

  teste::PastaTemporaria pasta;
  std::string arquivo = pasta.caminho() + "/sub/configuracoes.json";
};

TEST_F(ArmazemTest, CincoTiposSobrevivemAoReabrir) {
  auto a = abrir();
  EXPECT_TRUE(a->chaves().empty());
  base::rodar(a->gravar("t", std::string("olá")));
  base::rodar(a->gravar("b", false));
  base::rodar(a->gravar("i", std::int64_t{-9007199254740993}));
  base::rodar(a->gravar("d", 1.0));
  base::rodar(a->gravar("l", std::vector<std::string>{"x", "", "y"}));

  struct stat st {};
  ASSERT_EQ(stat(arquivo.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  auto b = abrir();
  EXPECT_EQ(b->texto("t"), "olá");
  EXPECT_EQ(b->booleano("b"), false);
  EXPECT_EQ(b->inteiro("i"), -9007199254740993);
  // A double stays a double even when it is whole.
  EXPECT_EQ(b->real("d"), 1.0);
  EXPECT_EQ(b->inteiro("d"), std::nullopt);
  EXPECT_EQ(b->lista("l"), (std::vector<std::string>{"x", "", "y"}));
  EXPECT_EQ(b->chaves(), (std::set<std::string>{"b", "d", "i", "l", "t"}));
  // Another type under the key reads as absent.
  EXPECT_EQ(b->texto("b"), std::nullopt);
  EXPECT_EQ(b->real("i"), -9007199254740993.0);
}

TEST_F(ArmazemTest, EscritasSeguidasChegamAoDiscoEmOrdem) {
  auto a = abrir();
  std::vector<base::Tarefa<void>> escritas;
  for (std::int64_t i = 0; i < 300; ++i) {
    escritas.push_back(a->gravar("contador", i));
    escritas.push_back(a->gravar("chave_" + std::to_string(i % 7), std::to_string(i)));
    if (i % 50 == 0) escritas.push_back(a->remover("chave_3"));
    // Memory answers at once, before anything is on disk.
    ASSERT_EQ(a->inteiro("contador"), i);
  }
  // Awaited in reverse: every one of them completes.
  for (auto it = escritas.rbegin(); it != escritas.rend(); ++it) base::rodar(std::move(*it));

  auto b = abrir();
  EXPECT_EQ(b->todos(), a->todos());
  EXPECT_EQ(b->inteiro("contador"), 299);
  EXPECT_EQ(b->texto("chave_5"), "299");
  EXPECT_EQ(b->texto("chave_3"), "297");
}

TEST_F(ArmazemTest, EscritaNaoAguardadaAindaChegaAoDisco) {
  {
    auto a = abrir();
    (void)a->gravar("solta", true);
    EXPECT_EQ(a->booleano("solta"), true);
    base::rodar(a->persistido());
  }
  EXPECT_EQ(abrir()->booleano("solta"), true);
}

TEST_F(ArmazemTest, RemoverApagaDoDisco) {
  auto a = abrir();
  base::rodar(a->gravar("x", std::string("1")));
  base::rodar(a->remover("x"));
  base::rodar(a->remover("nunca_existiu"));
  EXPECT_FALSE(a->contem("x"));
  EXPECT_FALSE(abrir()->contem("x"));
}

TEST_F(ArmazemTest, ArquivoIlegivelComecaVazioEFicaGuardado) {
  g_mkdir_with_parents((pasta.caminho() + "/sub").c_str(), 0700);
  for (const char* conteudo : {"{nao é json", "[1, 2]", "\"texto\""}) {
    ASSERT_TRUE(g_file_set_contents(arquivo.c_str(), conteudo, -1, nullptr));
    auto a = abrir();
    EXPECT_TRUE(a->chaves().empty()) << conteudo;
    EXPECT_TRUE(copiaGuardada(conteudo)) << conteudo;
  }
}

TEST_F(ArmazemTest, ValoresDeFormaDesconhecidaSaoIgnorados) {
  auto valores = ArmazemDePreferencias::decodificar(
      R"({"ok": "sim", "nulo": null, "obj": {"a": 1}, "mista": ["a", 1], "grande": 18446744073709551615})");
  EXPECT_EQ(valores.size(), 1u);
  EXPECT_EQ(std::get<std::string>(valores.at("ok")), "sim");
}

TEST_F(ArmazemTest, FalhaDeGravacaoChegaAQuemAguarda) {
  // The folder is a file, so nothing can be written under it.
  const std::string bloqueado = pasta.caminho() + "/arquivo";
  ASSERT_TRUE(g_file_set_contents(bloqueado.c_str(), "x", -1, nullptr));
  ArmazemDePreferencias a(bloqueado + "/configuracoes.json");
  EXPECT_ANY_THROW(base::rodar(a.gravar("k", true)));
  EXPECT_ANY_THROW(base::rodar(a.persistido()));
  EXPECT_EQ(a.booleano("k"), true);
}

} // namespace
