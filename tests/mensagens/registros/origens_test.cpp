// Origin labels, the visitor-text check and the media files on disk.
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "mensagens/estado/origens_e_midia.hpp"
#include "plataforma/pastas_padrao.hpp"
#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;

namespace origens_msg_teste {

TEST(OrigensDeMensagens, HostOfAnOrigin) {
  const std::pair<const char*, const char*> casos[] = {
      {"Loja.COM.br/contato", "loja.com.br"},
      {"  https://loja.com.br:8443/a?b=1#c ", "loja.com.br"},
      {"http://sub.loja.com.br", "sub.loja.com.br"},
      {"https://ana@loja.com.br", ""},
      {"https://ana:senha@loja.com.br", ""},
      {"ftp://loja.com.br", ""},
      {"localhost", ""},
      {"https://*.loja.com.br", ""},
      {"loja .com.br", ""},
      {"", ""},
      {"   ", ""},
      {"https://", ""},
      {"javascript:alert(1)", ""},
      {"http://[::1]/", ""},
  };
  for (const auto& [texto, host] : casos) EXPECT_EQ(zerezi::hostDaOrigem(texto), host) << texto;

  EXPECT_EQ(zerezi::dominiosDaOrigem(nlohmann::json::parse(R"(["Loja.com.br", 3, "", "loja.COM.br", "b.io/x"])")),
            (std::vector<std::string>{"loja.com.br", "b.io"}));
  EXPECT_TRUE(zerezi::dominiosDaOrigem(nlohmann::json("loja.com.br")).empty());
}

TEST(OrigensDeMensagens, HostNamedInASiteNote) {
  const std::pair<const char*, const char*> casos[] = {
      {"Visitante do site · página: https://Loja.com.br/produto/1", "loja.com.br"},
      {"Visitante do site · nome: Ana · página: http://b.loja.com.br/x · idioma: pt", "b.loja.com.br"},
      {"Visitante do site · idioma: pt", ""},
      {"Outra nota · página: https://loja.com.br/", ""},
      {"Visitante do site · página: ftp://loja.com.br/", ""},
      {"Visitante do site · xpágina: https://loja.com.br/", ""},
  };
  for (const auto& [nota, host] : casos) EXPECT_EQ(zerezi::hostDaNotaDoSite(nota), host) << nota;
}

TEST(OrigensDeMensagens, OriginLabels) {
  struct Caso {
    const char* apelido;
    const char* canal;
    const char* origemNome;
    const char* pista;
    const char* site;
    const char* rotulo;
  };
  const Caso casos[] = {
      {"https://Loja.com.br/inicio", "site", "", "", "", "loja.com.br"},
      {"Loja", "site", "", "", "blog.loja.com.br", "blog.loja.com.br"},
      {"  Minha loja  ", "site", "ignorado", "9", "", "Minha loja"},
      {"loja?x=1", "site", "", "", "", ""},
      {"loja/contato", "site", "", "", "", ""},
      {"a\\b", "site", "", "", "", ""},
      {"ana:senha@loja", "site", "", "", "", ""},
      {"mailto:x", "site", "", "", "", ""},
      {"Loja · 1", "site", "", "", "", "Loja · 1"},
      {"Loja", "whatsapp", "", "9999", "", "Loja · 9999"},
      {"Loja", "whatsapp", "", "Loja", "", "Loja"},
      {"Loja", "whatsapp", "  Matriz ", " 9 ", "", "Matriz · 9"},
      {"Loja", "whatsapp", "   ", "", "", "Loja"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(zerezi::nomeDaOrigem(c.apelido, c.canal, c.origemNome, c.pista, c.site), c.rotulo)
        << c.apelido << " / " << c.canal;

  std::set<std::string> usados;
  EXPECT_EQ(zerezi::rotuloUnico("Loja", 3, usados, " 9999 "), "Loja (3)");
  EXPECT_EQ(zerezi::rotuloUnico("Loja", 1, usados, "9999"), "Loja · 9999 (1)");
  EXPECT_EQ(zerezi::rotuloUnico("Loja", 2, usados, "9999"), "Loja · 9999 #2 (2)");
  EXPECT_EQ(zerezi::rotuloUnico("Loja 9999", 4, usados, "9999"), "Loja 9999 (4)");
  EXPECT_EQ(zerezi::rotuloUnico("Loja 9999", 5, usados, "9999"), "Loja 9999 #2 (5)");
  EXPECT_EQ(usados.size(), 5u);
}

TEST(OrigensDeMensagens, VisitorTextCheck) {
  const std::pair<const char*, bool> casos[] = {
      {"VAI TOMAR NO CU", true},
      {"vai   tomar,no...cu!!", true},
      {"filha da puta", true},
      {"Filhó dê putá", true},
      {"f1lh0 d4 put4", true},
      {"s3u m3rd4", true},
      {"seu idiota", true},
      {"$eu l1xo", true},
      {"fuck you", true},
      {"FUCK-YOU", true},
      {"sexo explícito", true},
      {"s3x0 3xpl1c1t0", true},
      {"puta madre", true},
      {"comer teu cu", true},
      {"seu idiotaaa", false},
      {"fuck youtube", false},
      {"bom dia, tudo bem?", false},
      {"computador", false},
      {"", false},
      {"filho-da-put", false},
  };
  for (const auto& [texto, improprio] : casos)
    EXPECT_EQ(zerezi::previaImpropriaDoVisitante(texto), improprio) << texto;
}

class MidiaNoAparelho : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* v = g_getenv("XDG_DATA_HOME")) anterior_ = v;
    gchar* d = g_dir_make_tmp("zerezi-midia-XXXXXX", nullptr);
    ASSERT_NE(d, nullptr);
    raiz_ = d;
    g_free(d);
    g_setenv("XDG_DATA_HOME", raiz_.c_str(), TRUE);
  }
  void TearDown() override {
    std::error_code e;
    fs::permissions(pasta(), fs::perms::owner_all, e);
    fs::remove_all(raiz_, e);
    if (anterior_) g_setenv("XDG_DATA_HOME", anterior_->c_str(), TRUE);
    else g_unsetenv("XDG_DATA_HOME");
  }
  fs::path pasta() const { return fs::path(plataforma::pastaDeSuporteDoAplicativo()) / "mensagens" / "midia"; }
  static unsigned modo(const fs::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
  }

  std::string raiz_;
  std::optional<std::string> anterior_;
};

TEST_F(MidiaNoAparelho, FileNameIsStablePerAccountAndPrivate) {
  const auto a = zerezi::arquivoDaMidia("whatsapp:1", "m1");
  EXPECT_EQ(a, zerezi::arquivoDaMidia("whatsapp:1", "m1"));
  EXPECT_NE(a, zerezi::arquivoDaMidia("whatsapp:2", "m1"));
  EXPECT_EQ(a.parent_path(), pasta());
  // The first 32 hex digits of SHA-256("whatsapp:1|m1"), no extension.
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, "whatsapp:1|m1", -1);
  EXPECT_EQ(a.filename().string(), std::string(hex).substr(0, 32));
  g_free(hex);
  EXPECT_TRUE(fs::is_directory(pasta()));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(modo(pasta()), 0700u);
  EXPECT_EQ(modo(pasta().parent_path()), 0700u);
}

TEST_F(MidiaNoAparelho, StoredBytesReplaceTheFileWith0600) {
  // An existing, wider folder is narrowed too.
  fs::create_directories(pasta().parent_path());
  fs::permissions(pasta().parent_path(), fs::perms(0755));
  std::string bytes(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  zerezi::guardarMidiaNoAparelho("site:1", "m2", bytes);
  const auto arquivo = zerezi::arquivoDaMidia("site:1", "m2");
  EXPECT_EQ(teste::lerArquivo(arquivo.string()), bytes);
  EXPECT_EQ(modo(arquivo), 0600u);
  EXPECT_EQ(modo(pasta().parent_path()), 0700u);

  zerezi::guardarMidiaNoAparelho("site:1", "m2", "curto");
  EXPECT_EQ(teste::lerArquivo(arquivo.string()), "curto");
  EXPECT_EQ(modo(arquivo), 0600u);
  // Nothing but the media file is left behind.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta())) ++n;
  EXPECT_EQ(n, 1u);
}

TEST_F(MidiaNoAparelho, FailuresAndEmptyIdsAreSwallowed) {
  zerezi::guardarMidiaNoAparelho("site:1", "", "x");
  EXPECT_FALSE(fs::exists(pasta()) && !fs::is_empty(pasta()));

  // A folder where the file should go makes the write fail; nothing is
  // thrown and no partial file is left beside it.
  const auto arquivo = zerezi::arquivoDaMidia("site:1", "m3");
  fs::create_directory(arquivo);
  EXPECT_NO_THROW(zerezi::guardarMidiaNoAparelho("site:1", "m3", "dados"));
  EXPECT_TRUE(fs::is_directory(arquivo));
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta())) ++n;
  EXPECT_EQ(n, 1u);
}

} // namespace origens_msg_teste
