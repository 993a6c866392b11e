#include "core/checkpoints/checkpoints.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;
using Json = nlohmann::ordered_json;

constexpr const char* kHashDoTurno1 = "2f124cb82facfba56cb63e5475b9904e2e436ae9a802913ed4ba4493d9d712a2";
constexpr const char* kHashDePA = "619309b28aa2038b88ae8682303c749b4729036fed80fbde1610ad91630172cd";

class Cofre : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = pastaTemporaria("cofre_");
    cofre_ = std::make_unique<Checkpoints>(raiz());
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string raiz() const { return base_ + "/suporte/checkpoints"; }
  std::string arquivo(const std::string& nome) const { return base_ + "/" + nome; }

  CheckpointDoTurno guardar(std::optional<CheckpointDoTurno> turno, const std::string& caminho, const std::string& bytes,
                            bool existia, const std::string& turnoId = "turno-1") {
    return base::rodar(cofre_->guardarAntes(std::move(turno), bytesDe(bytes), caminho, existia, turnoId));
  }

  std::string base_;
  std::unique_ptr<Checkpoints> cofre_;
};

TEST(RegistroDoCheckpoint, JsonKeepsOnlyWhatIsSetAndReadsBack) {
  ArquivoDoCheckpoint padrao;
  std::vector<std::string> chaves;
  const Json jp = padrao.toJson();
  for (const auto& [k, v] : jp.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"caminho", "referencia", "existia", "hash_antes", "hash_depois",
                                               "restaurado"}));

  CheckpointDoTurno t;
  t.id = "t";
  t.criadoEm = 12;
  t.restauradoEm = 99;
  ArquivoDoCheckpoint a;
  a.caminho = "/p/a";
  a.caminhoDestino = "/real/a";
  a.referencia = "x/y.bin";
  a.existia = true;
  a.hashAntes = "h1";
  a.hashDepois = "h2";
  a.hashDestinoDepois = "h3";
  a.modoAntesPosix = 420;
  a.modoDepoisPosix = 493;
  a.restaurado = true;
  a.revisao = "aceita";
  a.trechosAceitos = {"k1"};
  a.erro = "falhou";
  t.arquivos.push_back(a);
  const Json j = t.toJson();
  EXPECT_EQ(j.begin().key(), "id");
  auto de = CheckpointDoTurno::fromJson(j);
  ASSERT_TRUE(de);
  EXPECT_EQ(de->toJson(), j);
  EXPECT_EQ(CheckpointDoTurno::fromJson(Json{{"id", 7}})->toJson(),
            (Json{{"id", "7"}, {"criado_em", 0}, {"estado", "ativo"}, {"arquivos", Json::array()}}));
}

TEST_F(Cofre, SavedCopyIsTheRawBytesInPrivateFoldersNamedByHashes) {
  const std::string bytes("antes\0\xff\n", 8);
  auto t = guardar(std::nullopt, "/p/a.txt", bytes, true);
  ASSERT_EQ(t.arquivos.size(), 1u);
  const auto& a = t.arquivos[0];
  EXPECT_EQ(t.id, "turno-1");
  EXPECT_EQ(t.estado, "ativo");
  EXPECT_EQ(a.referencia, std::string(kHashDoTurno1) + "/" + kHashDePA + ".bin");
  EXPECT_EQ(a.hashAntes, Checkpoints::hash(bytesDe(bytes)));
  EXPECT_TRUE(a.hashDepois.empty());
  EXPECT_EQ(ler(raiz() + "/" + a.referencia), bytes);
  EXPECT_EQ(modoDe(raiz()), 0700);
  EXPECT_EQ(modoDe(raiz() + "/" + kHashDoTurno1), 0700);
  EXPECT_EQ(modoDe(raiz() + "/" + a.referencia), 0600);
  EXPECT_EQ(base::rodar(cofre_->antes(a)), bytesDe(bytes));
}

TEST_F(Cofre, FirstPreImageOfAPathInATurnIsTheOneKept) {
  auto t = guardar(std::nullopt, "/p/a/../b.txt", "primeiro", true);
  t = guardar(t, "/p/b.txt", "segundo", true);
  ASSERT_EQ(t.arquivos.size(), 1u);
  EXPECT_EQ(ler(raiz() + "/" + t.arquivos[0].referencia), "primeiro");
  EXPECT_TRUE(Checkpoints::mesmoCaminho("C:\\P\\A.txt", "c:/p/a.txt"));
}

TEST_F(Cofre, AbsentFileAddsAnEntryButNoSavedCopy) {
  auto t = guardar(std::nullopt, "/p/novo.txt", "", false);
  ASSERT_EQ(t.arquivos.size(), 1u);
  EXPECT_FALSE(t.arquivos[0].existia);
  EXPECT_TRUE(t.arquivos[0].hashAntes.empty());
  EXPECT_FALSE(t.arquivos[0].referencia.empty());
  EXPECT_FALSE(fs::exists(raiz() + "/" + t.arquivos[0].referencia));
}

TEST_F(Cofre, SizeLimitIsCheckedBeforeAnythingIsCreated) {
  auto t = guardar(std::nullopt, "/p/limite", std::string(kLimiteDoCheckpoint, 'x'), true);
  EXPECT_EQ(t.arquivos.size(), 1u);
  fs::remove_all(base_ + "/suporte");
  try {
    guardar(std::nullopt, "/p/grande", std::string(kLimiteDoCheckpoint + 1, 'x'), true);
    FAIL() << "a content over the limit was saved";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "O arquivo tem 8388609 bytes e passa do limite seguro de 8388608 bytes para desfazer. Nada foi alterado.");
  }
  EXPECT_FALSE(fs::exists(raiz()));
}

TEST_F(Cofre, RootThatIsALinkRefusesEverySave) {
  fs::create_directories(base_ + "/outra");
  fs::create_directories(base_ + "/suporte");
  fs::create_directory_symlink(base_ + "/outra", raiz());
  EXPECT_THROW(guardar(std::nullopt, "/p/a.txt", "x", true), std::runtime_error);
  EXPECT_TRUE(fs::is_empty(base_ + "/outra"));
}

TEST_F(Cofre, ReadBackForcesThePrivateModeAndRefusesAlteredBytes) {
  auto t = guardar(std::nullopt, "/p/a.txt", "original", true);
  const std::string copia = raiz() + "/" + t.arquivos[0].referencia;
  ::chmod(copia.c_str(), 0644);
  EXPECT_EQ(base::rodar(cofre_->antes(t.arquivos[0])), bytesDe("original"));
  EXPECT_EQ(modoDe(copia), 0600);

  escrever(copia, "trocado");
  try {
    base::rodar(cofre_->antes(t.arquivos[0]));
    FAIL() << "altered bytes were trusted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "O conteúdo anterior não passou na conferência.");
  }
  fs::remove_all(raiz() + "/" + kHashDoTurno1);
  EXPECT_THROW(base::rodar(cofre_->antes(t.arquivos[0])), std::runtime_error);
}

TEST_F(Cofre, CleanupKeepsTheFortyNewestTurnsAndNeverTheCurrentOne) {
  for (int i = 0; i < 40; ++i) guardar(std::nullopt, "/p/x", "", false, "velho-" + std::to_string(i));
  auto pastas = [&] {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(raiz())) r.push_back(e.path());
    return r;
  };
  ASSERT_EQ(pastas().size(), 40u);
  const auto agora = fs::file_time_type::clock::now();
  int k = 0;
  std::string maisVelha;
  for (const auto& p : pastas()) {
    fs::last_write_time(p, agora - std::chrono::hours(100 - k));
    if (k++ == 0) maisVelha = p.string();
  }
  guardar(std::nullopt, "/p/x", "", false, "novo");
  EXPECT_EQ(pastas().size(), 40u);
  EXPECT_FALSE(fs::exists(maisVelha));

  // The turn being saved is older than every other: it survives, one extra.
  auto t = guardar(std::nullopt, "/p/y", "y", true, "atual");
  const std::string atual = raiz() + "/" + t.arquivos[0].referencia.substr(0, 64);
  fs::create_directory(raiz() + "/extra");
  ASSERT_EQ(pastas().size(), 41u);
  for (const auto& p : pastas())
    if (p.string() != atual) fs::last_write_time(p, agora + std::chrono::hours(10));
  guardar(t, "/p/z", "z", true, "atual");
  EXPECT_TRUE(fs::exists(atual));
  EXPECT_EQ(pastas().size(), 41u);
}

TEST(CaminhosDoCofre, IdentityContainmentAndManifestPath) {
  struct Caso {
    const char* a;
    const char* b;
    bool mesmo;
  } casos[] = {
      {"/p/a/../b.txt", "/p/b.txt", true},   {"/p//b.txt/", "/p/./b.txt", true}, {"/p/B.txt", "/p/b.txt", false},
      {"C:\\P\\A.txt", "c:/p/a.txt", true}, {"/p/a", "/q/a", false},
  };
  for (const auto& c : casos) EXPECT_EQ(Checkpoints::mesmoCaminho(c.a, c.b), c.mesmo) << c.a << " ~ " << c.b;

  EXPECT_TRUE(Checkpoints::contemCaminho(std::nullopt, "/p/a", nullptr));
  EXPECT_FALSE(Checkpoints::contemCaminho(std::vector<std::string>{}, "/p/a", nullptr));
  EXPECT_TRUE(Checkpoints::contemCaminho(std::vector<std::string>{"/p/x/../a"}, "/p/a", nullptr));

  EXPECT_EQ(Checkpoints::caminhoDoManifesto(std::string("  /p/./a.txt "), "/p/a.txt"), "/p/./a.txt");
  EXPECT_EQ(Checkpoints::caminhoDoManifesto(std::string("a.txt"), "/p/a.txt"), "/p/a.txt");
  EXPECT_EQ(Checkpoints::caminhoDoManifesto(std::string("/p/b.txt"), "/p/a.txt"), "/p/a.txt");
  EXPECT_EQ(Checkpoints::caminhoDoManifesto(std::nullopt, "/p/a.txt"), "/p/a.txt");
}

TEST_F(Cofre, AfterStateNeedsAPreImageAndResetsTheEntry) {
  auto t = guardar(std::nullopt, "/p/a.txt", "a", true);
  t.arquivos[0].restaurado = true;
  t.arquivos[0].revisao = "aceita";
  t.arquivos[0].erro = "velho";
  t.estado = "restaurado";
  t.restauradoEm = 5;
  cofre_->guardarDepois(t, "/p/./a.txt", bytesDe("b"));
  EXPECT_EQ(t.estado, "ativo");
  EXPECT_FALSE(t.restauradoEm);
  EXPECT_EQ(t.arquivos[0].hashDepois, Checkpoints::hash(bytesDe("b")));
  EXPECT_FALSE(t.arquivos[0].restaurado);
  EXPECT_EQ(t.arquivos[0].revisao, "pendente");
  EXPECT_TRUE(t.arquivos[0].erro.empty());
  cofre_->guardarAusenciaDepois(t, "/p/a.txt");
  EXPECT_EQ(t.arquivos[0].hashDepois, "-");
  try {
    cofre_->guardarDepois(t, "/p/outro.txt", bytesDe("x"));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Não há checkpoint anterior para /p/outro.txt.");
  }
}

TEST_F(Cofre, ContextValidatorStopsASave) {
  OpcoesDeGuarda opcoes;
  opcoes.contexto = [] { throw std::runtime_error("account_changed"); };
  EXPECT_THROW(base::rodar(cofre_->guardarAntes(std::nullopt, bytesDe("x"), "/p/a", true, "t", opcoes)),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(raiz()));
  cofre_->validarEscopoDeEscrita = [] { throw std::runtime_error("fora_do_escopo"); };
  EXPECT_THROW(guardar(std::nullopt, "/p/a", "x", true), std::runtime_error);
}

} // namespace
} // namespace zerezi
