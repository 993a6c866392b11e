// The logbook as another program reads it: jq over the files, their place
// named by sha256sum, and a writer killed in the middle of its appends.
#include <gtest/gtest.h>

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "dazudirs/diario.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace fs = std::filesystem;

namespace {

using zerezi::DiarioDeBordo;
using zerezi::EntradaDoDiarioDeBordo;

// What the command prints, its last line break dropped.
std::string saida(const std::string& comando) {
  std::string r;
  FILE* p = popen(comando.c_str(), "r");
  if (!p) return r;
  char b[4096];
  while (std::size_t n = fread(b, 1, sizeof b, p)) r.append(b, n);
  pclose(p);
  if (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

std::string citado(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

std::string jq(const std::string& filtro, const std::string& arquivo) {
  return saida("jq -c -r " + citado(filtro) + " " + citado(arquivo) + " 2>&1");
}

class Diario : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = fs::temp_directory_path() / ("diario-" + std::to_string(getpid()));
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
    g_setenv("XDG_DATA_HOME", pasta_.c_str(), TRUE);
  }
  void TearDown() override {
    g_unsetenv("XDG_DATA_HOME");
    fs::remove_all(pasta_);
  }
  static EntradaDoDiarioDeBordo entrada(int i, std::string resumo = {}) {
    return {.id = "t" + std::to_string(i),
            .quando = "2027-01-0" + std::to_string(1 + i % 9) + "T10:00:00.000",
            .resumo = resumo.empty() ? "fez " + std::to_string(i) : resumo,
            .proximo = "depois " + std::to_string(i),
            .objetivo = "o1",
            .concluida = i == 13};
  }
  static void anexar(const std::string& conta, const std::string& dz, EntradaDoDiarioDeBordo e) {
    base::rodar(DiarioDeBordo::instance().anexar(conta, dz, std::move(e)));
  }
  fs::path pasta_;
};

TEST_F(Diario, ItsFileIsNamedByTheDigestsOfAccountAndCompanion) {
  const std::string conta = "conta ação", dz = "dz/1";
  anexar(conta, dz, entrada(1));
  const std::string esperado = pasta_.string() + "/zu.varnoque.varnoque_zu/dazudirs-diario/" +
                               saida("printf %s " + citado(conta) + " | sha256sum | cut -d' ' -f1") + "/" +
                               saida("printf %s " + citado(dz) + " | sha256sum | cut -d' ' -f1") + ".json";
  EXPECT_EQ(DiarioDeBordo::arquivo(conta, dz), esperado);
  EXPECT_TRUE(fs::exists(esperado));
  EXPECT_EQ(jq("keys_unsorted", esperado), R"(["resumo","entradas"])");
  EXPECT_EQ(jq(".entradas[0] | keys_unsorted", esperado),
            R"(["id","quando","resumo","proximo","objetivo","concluida"])");
  EXPECT_EQ(teste::lerArquivo(esperado).find('\n'), std::string::npos) << "compact";

  EXPECT_THROW(DiarioDeBordo::arquivo("", dz), zerezi::ErroDoDiario);
  EXPECT_THROW(anexar("", dz, entrada(2)), zerezi::ErroDoDiario);
}

TEST_F(Diario, TheThirteenthEntryFoldsTheOldestIntoTheSummaryAndATaskIsWrittenOnce) {
  for (int i = 1; i <= 13; ++i) anexar("conta", "dz", entrada(i));
  const std::string arquivo = DiarioDeBordo::arquivo("conta", "dz");
  EXPECT_EQ(jq(".entradas | length", arquivo), "12");
  EXPECT_EQ(jq(".entradas[0].id", arquivo), "t2");
  EXPECT_EQ(jq(".entradas[-1].concluida", arquivo), "true");
  EXPECT_EQ(jq(".resumo", arquivo), "2027-01-02T10:00:00.000: fez 1 (depois 1)");

  const std::string antes = teste::lerArquivo(arquivo);
  anexar("conta", "dz", entrada(13, "outra coisa"));
  EXPECT_EQ(teste::lerArquivo(arquivo), antes) << "a second entry of one task changes nothing";

  const auto lido = base::rodar(DiarioDeBordo::instance().ler("conta", "dz"));
  ASSERT_EQ(lido.entradas.size(), 12u);
  EXPECT_EQ(lido.checkpoint().substr(0, 58), "2027-01-02T10:00:00.000: fez 1 (depois 1)\n\n2027-01-03T10:0");
  EXPECT_NE(lido.checkpoint().find("fez 13\nPróximo passo: depois 13"), std::string::npos);
  EXPECT_TRUE(base::rodar(DiarioDeBordo::instance().ler("conta", "outra")).entradas.empty());
}

TEST_F(Diario, TextsAreCutByCodePointsAndTheSummaryKeepsItsEnd) {
  std::string longo;
  for (int i = 0; i < 350; ++i) longo += "a😀"; // 700 code points, 1750 bytes
  anexar("conta", "dz", entrada(1, longo));
  const std::string arquivo = DiarioDeBordo::arquivo("conta", "dz");
  EXPECT_EQ(jq(".entradas[0].resumo | length", arquivo), "600");
  EXPECT_EQ(jq(".entradas[0].resumo | endswith(\"😀\")", arquivo), "true") << "no emoji is split";

  for (int i = 2; i <= 20; ++i) anexar("conta", "dz", entrada(i, std::string(600, static_cast<char>('a' + i))));
  EXPECT_EQ(jq(".resumo | length", arquivo), "2000");
  EXPECT_EQ(jq(".resumo | endswith(\"(depois 8)\")", arquivo), "true") << "the newest folded entry stays";
}

TEST_F(Diario, AnUnreadableFileFailsReadsAndAppendsUntilItIsReadableAgain) {
  anexar("conta", "dz", entrada(1));
  const std::string arquivo = DiarioDeBordo::arquivo("conta", "dz");
  for (const char* estragado : {"{", "[]", R"({"entradas":{}})", R"({"entradas":[1]})"}) {
    teste::escreverArquivo(arquivo, estragado);
    EXPECT_THROW(base::rodar(DiarioDeBordo::instance().ler("conta", "dz")), zerezi::ErroDoDiario) << estragado;
    EXPECT_THROW(anexar("conta", "dz", entrada(2)), zerezi::ErroDoDiario) << estragado;
    EXPECT_EQ(teste::lerArquivo(arquivo), estragado) << "nothing is written over it";
  }
  teste::escreverArquivo(arquivo, R"({"resumo":7})");
  anexar("conta", "dz", entrada(3));
  EXPECT_EQ(jq(".resumo + \"|\" + .entradas[0].id", arquivo), "7|t3");
}

TEST_F(Diario, AWriterKilledInTheMiddleOfItsAppendsLeavesAWholeFile) {
  const std::string filho = fs::read_symlink("/proc/self/exe").parent_path().string() + "/diario_filho";
  const std::string arquivo = DiarioDeBordo::arquivo("conta", "dz");
  for (int rodada = 0; rodada < 4; ++rodada) {
    std::vector<std::string> args = {filho, pasta_.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    ASSERT_TRUE(
        g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
    ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(arquivo); }, std::chrono::milliseconds(10000)));
    g_usleep(static_cast<gulong>(20'000 + rodada * 37'000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "still appending when killed";
    EXPECT_EQ(jq(".entradas | length >= 1 and length <= 12 and "
                 "all(keys_unsorted == [\"id\",\"quando\",\"resumo\",\"proximo\",\"objetivo\",\"concluida\"] "
                 "and (.resumo | length) > 590)",
                 arquivo),
              "true")
        << "round " << rodada << ": " << teste::lerArquivo(arquivo).substr(0, 200);
  }
}

TEST_F(Diario, AnEntrysTimeIsLocalWithMillisecondsAndMicrosecondsOnlyWhenThereAreAny) {
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  // 2027-01-06 13:20:30 UTC is 10:20:30 in São Paulo.
  const auto base = std::chrono::system_clock::time_point(std::chrono::seconds(1'799'241'630));
  struct Caso {
    std::chrono::microseconds mais;
    const char* esperado;
  };
  for (const Caso& c : {Caso{std::chrono::microseconds(0), "2027-01-06T10:20:30.000"},
                        Caso{std::chrono::microseconds(123'000), "2027-01-06T10:20:30.123"},
                        Caso{std::chrono::microseconds(123'456), "2027-01-06T10:20:30.123456"},
                        Caso{std::chrono::microseconds(999'999), "2027-01-06T10:20:30.999999"}})
    EXPECT_EQ(zerezi::quandoDoDiario(base + c.mais), c.esperado);
  unsetenv("TZ");
  tzset();
}

} // namespace
