#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/markdown/links_da_conversa.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

TEST(LinksDaConversa, EnderecoWebSeguroRecusaUsuarioEOutrosEsquemas) {
  EXPECT_EQ(uriWebSeguraDaConversa("  https://exemplo.com/a b "), "https://exemplo.com/a%20b");
  EXPECT_TRUE(uriWebSeguraDaConversa("HTTP://Exemplo.com"));
  for (const char* ruim : {"https://bank.example@evil.example/", "https://u:p@evil.example/", "javascript:alert(1)",
                           "file:///etc/passwd", "https://", "exemplo.com", "mailto:a@b.example"})
    EXPECT_FALSE(uriWebSeguraDaConversa(ruim)) << ruim;
  EXPECT_EQ(hostDoLink("https://WWW.Exemplo.com:8080/x"), "exemplo.com");
}

TEST(LinksDaConversa, DownloadsELinhas) {
  EXPECT_TRUE(linkEhDownloadDaConversa("https://x.example/r/Relatorio.PDF?v=2", ""));
  EXPECT_TRUE(linkEhDownloadDaConversa("https://x.example/pagina", "Faça o Download aqui"));
  EXPECT_FALSE(linkEhDownloadDaConversa("https://x.example/pagina", "downloads"));
  EXPECT_FALSE(linkEhDownloadDaConversa("https://x.example/.zip", "ver"));
  EXPECT_FALSE(linkEhDownloadDaConversa("https://x.example/a.zip/", "ver"));
  EXPECT_EQ(extensaoDoLink("C:\\pasta\\a.Tar#x"), "tar");

  struct Caso {
    const char* destino;
    const char* rotulo;
    std::optional<int> linha;
  };
  const Caso casos[] = {
      {"src/app.ts:42", "", 42},
      {"src/app.ts:42:7", "", 42},
      {"https://git.example/a.cpp#L7", "a.cpp", 7},
      {"src/a.cpp:9", "a.cpp (linha 0)", 9},
      {"src/a.cpp", "a.cpp (Line 12)", 12},
      {"src/a.cpp:0", "", std::nullopt},
      {"src/app", "app", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(linhaDaReferenciaDaConversa(c.destino, c.rotulo), c.linha) << c.destino;
}

TEST(LinksDaConversa, CaminhoDeUmaReferencia) {
  const std::pair<std::string, std::optional<std::string>> casos[] = {
      {"</home/u/p/src/a.ts:12:4>", "/home/u/p/src/a.ts"},
      {" src/a.ts:7 ", "src/a.ts"},
      {"file:///home/u/a%20b.ts", "/home/u/a b.ts"},
      {"file://servidor/home/u/a.ts", std::nullopt},
      {"file:///home/u/a.ts?x=1", std::nullopt},
      {"https://x.example/a.ts", std::nullopt},
      {"//servidor/a.ts", std::nullopt},
      {"\\\\servidor\\a.ts", std::nullopt},
      {"main.cpp:12", std::nullopt},
      {"src/a.ts?linha=3#topo", "src/a.ts"},
      {"docs/guia%20r%C3%A1pido.md#L2", "docs/guia rápido.md"},
      {"src/100%.md", "src/100%.md"},
      {"/C:/Users/u/a.ts:3", "C:/Users/u/a.ts"},
      {"C:\\Users\\a%20b.ts", "C:\\Users\\a b.ts"},
      {"a\tb.ts", std::nullopt},
      {"<>", std::nullopt},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(caminhoDaReferencia(texto), esperado) << texto;

  EXPECT_EQ(referenciaDentroDoProjeto("src/../a.ts", "/p"), "/p/a.ts");
  EXPECT_EQ(referenciaDentroDoProjeto("/p", "/p/"), "/p");
  EXPECT_FALSE(referenciaDentroDoProjeto("src/../../a.ts", "/p"));
  EXPECT_FALSE(referenciaDentroDoProjeto("a.ts", "p"));
  EXPECT_FALSE(referenciaDentroDoProjeto("C:/p/a.ts", "/p"));
}

TEST(LinksDaConversa, TiposDeReferencia) {
  using T = TipoReferenciaDaConversa;
  const std::pair<const char*, T> casos[] = {
      {"main.py", T::arquivo}, {"dados.sqlite", T::banco}, {"db:users", T::banco}, {"Tabela:clientes", T::banco},
      {"MySQL", T::banco},     {"npm", T::codigo},         {"/compact", T::codigo}, {"docs/guia", T::pasta},
      {"https://x.example/a", T::codigo}, {"a\\b", T::pasta}, {" src/x.ts ", T::arquivo},
  };
  for (const auto& [texto, tipo] : casos) EXPECT_EQ(tipoReferenciaDaConversa(texto), tipo) << texto;
  EXPECT_STREQ(nomeDoTipoDeReferencia(T::banco), "banco");
}

class ArvoreComLinks : public ::testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (std::filesystem::temp_directory_path() / "links-da-conversa-XXXXXX").string();
    ASSERT_TRUE(g_mkdtemp(modelo.data()));
    base_ = modelo;
    raiz_ = base_ / "projeto";
    fs::create_directories(raiz_ / "src");
    fs::create_directories(base_ / "fora");
    std::ofstream(raiz_ / "src" / "a.ts") << "x";
    std::ofstream(base_ / "fora" / "segredo.txt") << "s";
    fs::create_symlink(base_ / "fora" / "segredo.txt", raiz_ / "atalho.txt");
    fs::create_symlink(base_ / "fora", raiz_ / "pasta-fora");
    fs::create_symlink(raiz_ / "src" / "a.ts", raiz_ / "interno.ts");
    fs::create_symlink(base_ / "nao-existe", raiz_ / "quebrado.txt");
    // The root itself reached through a link still holds its own files.
    fs::create_symlink(raiz_, base_ / "raiz-por-link");
  }
  void TearDown() override { fs::remove_all(base_); }

  std::optional<std::string> abrir(const std::string& destino, const fs::path& raiz) {
    auto c = referenciaDentroDoProjeto(destino, raiz.string());
    if (!c) return std::nullopt;
    return caminhoDentroDaRaiz(*c, raiz.string());
  }

  fs::path base_, raiz_;
};

TEST_F(ArvoreComLinks, SoAbreOQueFicaDentroDoProjeto) {
  const std::string r = raiz_.string();
  EXPECT_EQ(abrir("src/a.ts:42", raiz_), r + "/src/a.ts");
  EXPECT_EQ(abrir("src/novo.ts", raiz_), r + "/src/novo.ts"); // not written yet
  EXPECT_EQ(abrir("interno.ts", raiz_), r + "/interno.ts");
  EXPECT_EQ(abrir("file://" + r + "/src/a.ts", raiz_), r + "/src/a.ts");
  EXPECT_EQ(abrir(r + "/src/a%20b.ts#L3", raiz_), r + "/src/a b.ts");

  for (const std::string& fora : std::vector<std::string>{"atalho.txt", "pasta-fora/segredo.txt", "pasta-fora/novo.txt", "quebrado.txt",
                                 "../fora/segredo.txt", "src/../../fora/segredo.txt", (base_ / "fora/segredo.txt").string(), "https://x.example/src/a.ts", "ftp://x/a.ts"})
    EXPECT_FALSE(abrir(fora, raiz_)) << fora;

  const fs::path porLink = base_ / "raiz-por-link";
  EXPECT_EQ(abrir("src/a.ts", porLink), porLink.string() + "/src/a.ts");
  EXPECT_FALSE(abrir("atalho.txt", porLink));
}
