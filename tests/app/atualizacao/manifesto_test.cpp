// Reading the manifest and the release records, the package choice, and the
// updater's measures and space arithmetic.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "app/desktop/historico_atualizacoes.hpp"
#include "app/desktop/updater.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/locale_com_virgula.hpp"

namespace {

using nlohmann::json;
using zerezi::ModoInstalacaoLinux;
using zerezi::UpdateInfo;
using zerezi::Updater;

TEST(ManifestoDeAtualizacao, MembersReadLenientlyExceptForTheirTypes) {
  const UpdateInfo u = UpdateInfo::fromJson(json::parse(R"({
      "version_code": 12.9, "version_name": "1.2", "url": "https://h/p.tar.gz", "sha256": "ABCDEF",
      "notas": "", "notes": "ignored", "details": [{"title": "  Novo  ", "itens": [" um ", "", 3]},
                                                   {"titulo": " ", "itens": ["x"]}, {"titulo": "Vazio", "itens": [" "]}],
      "auto_update": "false", "instalador": {"url": "https://h/p.deb"}, "variantes": {"x": {}}})"));
  EXPECT_EQ(u.versionCode, 12);
  EXPECT_EQ(u.sha256, "abcdef");
  EXPECT_EQ(u.notas, "");
  EXPECT_TRUE(u.autoUpdate);
  EXPECT_FALSE(u.obrigatoria);
  ASSERT_EQ(u.detalhes.size(), 1u);
  EXPECT_EQ(u.detalhes[0].titulo, "Novo");
  EXPECT_EQ(u.detalhes[0].itens, (std::vector<std::string>{"um", "3"}));

  EXPECT_EQ(UpdateInfo::fromJson(json::object()).versionCode, 0);
  EXPECT_EQ(UpdateInfo::fromJson(json::parse(R"({"notes": "n"})")).notas, "n");
  EXPECT_FALSE(UpdateInfo::fromJson(json::parse(R"({"auto_update": false})")).autoUpdate);

  for (const char* invalido : {R"({"obrigatoria": "sim"})", R"({"version_code": "7"})", R"({"tamanho": true})",
                               R"({"variantes": []})", R"({"variantes": {"a": 1}})", R"({"version_code": 1e300})",
                               R"({"version_code": 18446744073709551615})", R"({"tamanho": -1e19})"})
    EXPECT_THROW(UpdateInfo::fromJson(json::parse(invalido)), std::invalid_argument) << invalido;
}

TEST(ManifestoDeAtualizacao, PackageFitsTheInstallMode) {
  struct Caso {
    const char* manifesto;
    ModoInstalacaoLinux modo;
    std::optional<zerezi::PacoteLinux> esperado;
  } casos[] = {
      {R"({"url": "https://h/a.tar.gz", "sha256": "AA", "tamanho": 5})", ModoInstalacaoLinux::portatil,
       zerezi::PacoteLinux{"https://h/a.tar.gz", "aa", 5}},
      {R"({"url": "https://h/a.zip"})", ModoInstalacaoLinux::portatil, std::nullopt},
      {R"({"url": "https://h/a.tar.gz", "instalador": {"url": "https://h/a.DEB", "sha256": "BB", "tamanho": 9}})",
       ModoInstalacaoLinux::pacoteDeb, zerezi::PacoteLinux{"https://h/a.DEB", "bb", 9}},
      {R"({"url": "https://h/a.tar.gz", "instalador": {}})", ModoInstalacaoLinux::pacoteDeb, std::nullopt},
      {R"({"instalador": {"url": "https://h/a.deb?x=1"}})", ModoInstalacaoLinux::pacoteDeb, std::nullopt},
      {R"({"instalador": {"url": "https://h/a.deb", "tamanho": "9"}})", ModoInstalacaoLinux::pacoteDeb, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(UpdateInfo::fromJson(json::parse(c.manifesto)).pacoteLinux(c.modo), c.esperado) << c.manifesto;
}

TEST(HistoricoDeAtualizacoes, PagesAndTheirAddresses) {
  const auto p = zerezi::PaginaHistoricoAtualizacoes::fromJson(
      json::parse(R"({"versoes": [{"version_name": " 2.0 ", "notas": " n "}, 3, {"quando": 10}]})"));
  EXPECT_EQ(p.pagina, 1);
  EXPECT_EQ(p.totalPaginas, 1);
  EXPECT_EQ(p.porPagina, 2);
  EXPECT_EQ(p.total, 2);
  ASSERT_EQ(p.versoes.size(), 2u);
  EXPECT_EQ(p.versoes[0].versionName, " 2.0 ");
  EXPECT_EQ(p.versoes[0].notas, "n");
  EXPECT_EQ(p.versoes[0].quando, 0);
  EXPECT_EQ(p.versoes[1].quando, 10);

  zerezi::HistoricoAtualizacoes h("https://h/dl/abc/linux/update-linux.json");
  EXPECT_EQ(h.urlDaPagina(0), "https://h/dl/abc/linux/historico/pagina-1.json");
  EXPECT_EQ(h.urlDaPagina(-3), "https://h/dl/abc/linux/historico/pagina-1.json");
  EXPECT_EQ(h.urlDaPagina(4), "https://h/dl/abc/linux/historico/pagina-4.json");
}

TEST(MedidasDoAtualizador, SizesTimesAndRoom) {
  const std::pair<std::int64_t, const char*> tamanhos[] = {
      {0, "0 B"}, {-5, "0 B"}, {1023, "1023 B"}, {1536, "1.5 KB"}, {1073741824, "1.0 GB"}, {5 * 1048576, "5.0 MB"}};
  for (const auto& [n, texto] : tamanhos) EXPECT_EQ(Updater::formatarBytes(n), texto) << n;

  auto& u = Updater::instance();
  const struct {
    std::int64_t total, baixado;
    double velocidade;
    const char* texto;
  } tempos[] = {{130, 100, 1, "~30s"},        {1592, 1000, 10, "~1 min"}, {161, 100, 1, "~2 min"},
                {1 << 30, 0, 1, "~1440 min"}, {100, 100, 5, ""},          {100, 0, 0, ""}};
  for (const auto& t : tempos) {
    u.total = t.total;
    u.baixado = t.baixado;
    u.bytesPorSegundo = t.velocidade;
    EXPECT_EQ(u.tempoRestanteTexto(), t.texto) << t.total << " " << t.baixado;
  }
  u.total = u.baixado = 0;
  u.bytesPorSegundo = 0;

  const std::int64_t mib = 1048576;
  EXPECT_EQ(zerezi::bytesNecessariosNoVolumeDeDownload(100 * mib, 500 * mib), 1028 * mib);
  EXPECT_EQ(zerezi::bytesNecessariosNoVolumeDeDownload(900 * mib, 500 * mib), 628 * mib);
  EXPECT_EQ(zerezi::bytesNecessariosNoVolumeDeDownload(0, 0), 0);
  EXPECT_STREQ(zerezi::EspacoAtualizacaoInsuficiente(900 * mib, 1028 * mib).what(),
               "Pouco espaço para atualizar. Há 900.0 MB livres; libere pelo menos 128.0 MB e tente novamente.");

  EXPECT_EQ(Updater::extensaoDoPacoteLinux("https://h/a.DEB?x=.tar.gz"), "deb");
  EXPECT_EQ(Updater::extensaoDoPacoteLinux("https://h/a.deb.tar.gz"), "tar.gz");
}

TEST(MedidasDoAtualizador, SizesKeepThePointUnderALocaleThatWritesAComma) {
  const teste::NumerosComVirgula virgula;
  if (!virgula.ativo()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  EXPECT_EQ(Updater::formatarBytes(1536), "1.5 KB");
  EXPECT_EQ(Updater::formatarBytes(1073741824), "1.0 GB");
  const std::int64_t mib = 1048576;
  EXPECT_STREQ(zerezi::EspacoAtualizacaoInsuficiente(900 * mib, 1028 * mib).what(),
               "Pouco espaço para atualizar. Há 900.0 MB livres; libere pelo menos 128.0 MB e tente novamente.");
}

// Builds compare whole: a build past 999 is not taken for a small one, and a
// build number that cannot be read makes no published build newer.
TEST(VersoesDoAtualizador, BuildsCompareWholeAndAnUnreadableOneComparesWithNothing) {
  struct Caso {
    const char* build;
    std::int64_t publicada;
    bool maisNova;
  } casos[] = {
      {"999", 998, false},   {"999", 999, false},   {"999", 1000, true},   {"1000", 999, false},
      {"1000", 1000, false}, {"1000", 1001, true},  {"1001", 999, false},  {"1001", 1000, false},
      {"2047", 48, false},   {"2047", 2048, true},  {"abc", 1, false},     {"", 1, false},
      {"7x", 8, false},      {"99999999999", 99999999998, false},
  };
  for (const auto& c : casos) {
    zerezi::registry::guardarVersao({"", c.build});
    EXPECT_EQ(Updater::ehMaisNova(c.publicada), c.maisNova) << c.build << " vs " << c.publicada;
  }
  zerezi::registry::guardarVersao(zerezi::registry::informacaoDoPacote());
}

// This program loads the very library the bundle ships; in it, where updates
// come from and what signs them is the build's, and only a build configured
// for tests lets the environment choose them.
TEST(AncorasDaAtualizacao, OnlyABuildForTestsTakesThemFromTheEnvironment) {
  std::ifstream mapas("/proc/self/maps");
  const std::string carregadas{std::istreambuf_iterator<char>(mapas), std::istreambuf_iterator<char>()};
  EXPECT_NE(carregadas.find(std::filesystem::canonical(ZEREZI_BIBLIOTECA_DO_APP).string()), std::string::npos)
      << ZEREZI_BIBLIOTECA_DO_APP;

  const std::map<std::string, std::string> valores = {{"ZEREZI_ATUALIZACOES_URL", "https://outro.exemplo"},
                                                      {"ZEREZI_ATUALIZACOES_PASTA", "abc"},
                                                      {"ZEREZI_CHAVE_ATUALIZACOES", "Y2hhdmU="},
                                                      {"ZEREZI_ATUALIZACOES_CA", "/tmp/ca.pem"}};
  const auto& nomes = zerezi::AncorasDaAtualizacao::variaveisDoAmbiente();
  ASSERT_EQ(nomes.size(), valores.size());
  for (const auto& n : nomes) g_unsetenv(n.c_str());
  const auto daCompilacao = zerezi::AncorasDaAtualizacao::daCompilacao();
  for (const auto& n : nomes) g_setenv(n.c_str(), valores.at(n).c_str(), TRUE);
  const auto lidas = zerezi::AncorasDaAtualizacao::daCompilacao();
  auto& u = Updater::instance();
  const auto antes = u.ancoras;
  u.ancoras = lidas;
  const std::string endereco = Updater::enderecoDoManifesto();
  const std::string chave = Updater::chaveDoManifesto();
  u.ancoras = antes;
  for (const auto& n : nomes) g_unsetenv(n.c_str());

#ifdef ZEREZI_ATUALIZADOR_DE_TESTE
  EXPECT_EQ(lidas, (zerezi::AncorasDaAtualizacao{"https://outro.exemplo", "abc", "Y2hhdmU=", "/tmp/ca.pem"}));
  EXPECT_EQ(endereco, "https://outro.exemplo/dl/abc/linux/update-linux.json");
  EXPECT_EQ(chave, "Y2hhdmU=");
  EXPECT_NE(lidas.host, daCompilacao.host);
#else
  EXPECT_EQ(lidas, daCompilacao);
  EXPECT_EQ(endereco.find("outro.exemplo"), std::string::npos) << endereco;
  EXPECT_NE(chave, "Y2hhdmU=");
  EXPECT_TRUE(lidas.autoridade.empty());
#endif
}

} // namespace
