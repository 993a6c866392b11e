// The capability token of a person without an account, kept in a real
// keyring and read back with the desktop's own tool.
#include <gtest/gtest.h>

#include <glib.h>

#include "data/preferencias/cofre_seguro.hpp"
#include "tests/data/preferencias/chaveiro_de_teste.hpp"
#include "vexo/nucleo/api.hpp"

namespace {

// What `secret-tool lookup chave <key>` prints, as another program sees the keyring.
std::optional<std::string> peloSecretTool(const std::string& chave) {
  const gchar* argv[] = {"secret-tool", "lookup", "chave", chave.c_str(), nullptr};
  gchar* saida = nullptr;
  gint estado = 0;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &saida, nullptr,
                    &estado, nullptr))
    return std::nullopt;
  std::string r = saida ? saida : "";
  g_free(saida);
  if (!g_spawn_check_wait_status(estado, nullptr)) return std::nullopt;
  while (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

class CofreQueFalha : public zerezi::CofreSeguro {
public:
  base::Tarefa<std::optional<std::string>> ler(std::string) override {
    throw zerezi::ErroDoCofre("sem chaveiro");
    co_return std::nullopt;
  }
  base::Tarefa<void> gravar(std::string, std::string) override {
    ++gravacoes;
    throw zerezi::ErroDoCofre("sem chaveiro");
    co_return;
  }
  base::Tarefa<void> apagar(std::string) override { co_return; }
  int gravacoes = 0;
};

class CapacidadeTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { teste::ChaveiroDeTeste::iniciar(); }
  static void TearDownTestSuite() { teste::ChaveiroDeTeste::parar(); }
  void SetUp() override {
    if (const auto& motivo = teste::ChaveiroDeTeste::motivoParaPular(); !motivo.empty()) GTEST_SKIP() << motivo;
    gchar* programa = g_find_program_in_path("secret-tool");
    if (!programa) GTEST_SKIP() << "secret-tool não instalado";
    g_free(programa);
  }
};

TEST_F(CapacidadeTest, MadeOnceKeptInTheKeyringAndAMalformedOneReplaced) {
  zerezi::CofreSeguroDaPlataforma cofre;
  const auto token = base::rodar(zerezi::capacidadeDoRelato(cofre));
  EXPECT_TRUE(zerezi::capacidadeValida(token)) << token;
  EXPECT_EQ(peloSecretTool(zerezi::kChaveDaCapacidade), token);
  EXPECT_EQ(base::rodar(zerezi::capacidadeDoRelato(cofre)), token);

  // One left by another run is taken as it is.
  const std::string deOutraVez(43, 'Q');
  base::rodar(cofre.gravar(zerezi::kChaveDaCapacidade, deOutraVez));
  EXPECT_EQ(base::rodar(zerezi::capacidadeDoRelato(cofre)), deOutraVez);

  // 42 characters is not a token: a well-formed one takes its place.
  const std::string curto(42, 'a');
  base::rodar(cofre.gravar(zerezi::kChaveDaCapacidade, curto));
  const auto novo = base::rodar(zerezi::capacidadeDoRelato(cofre));
  EXPECT_NE(novo, curto);
  EXPECT_TRUE(zerezi::capacidadeValida(novo));
  EXPECT_EQ(peloSecretTool(zerezi::kChaveDaCapacidade), novo);

  // Without a keyring the process's token serves, the same every time.
  CofreQueFalha semChaveiro;
  const auto naMemoria = base::rodar(zerezi::capacidadeDoRelato(semChaveiro));
  EXPECT_TRUE(zerezi::capacidadeValida(naMemoria));
  EXPECT_EQ(base::rodar(zerezi::capacidadeDoRelato(semChaveiro)), naMemoria);
  EXPECT_EQ(semChaveiro.gravacoes, 0) << "a failed read does not try to store";
}

} // namespace
