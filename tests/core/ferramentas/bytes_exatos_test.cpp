#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/checkpoints/checkpoints.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/aplicacao_bytes_exatos.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using BxBytes = std::vector<std::uint8_t>;

BxBytes bx(const std::string& s) { return {s.begin(), s.end()}; }

std::string bxLer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void bxEscrever(const fs::path& p, const std::string& conteudo) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << conteudo;
}

int bxModo(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return static_cast<int>(st.st_mode & 0777);
}

std::string bxFalha(base::Tarefa<void> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class BytesExatosTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    gchar* r = g_dir_make_tmp("bytes-exatos-XXXXXX", nullptr);
    base_ = fs::canonical(r);
    g_free(r);
    raiz_ = base_ / "proj";
    bxEscrever(raiz_ / "a.txt", "alfa\n");
    bxEscrever(raiz_ / "b.txt", "beta\n");
    bxEscrever(raiz_ / "c.txt", "gama\n");
    bxEscrever(base_ / "fora.txt", "de fora\n");
    fs::create_directories(raiz_ / "sub");
    fs::create_symlink(base_ / "fora.txt", raiz_ / "link");
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) ::chmod((raiz_ / n).c_str(), 0644);

    Projetos::instance().usar(*store);
    auto p = PortaoDeArquivos::padrao();
    p.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    p.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
    p.dentroDaCerca = [](const std::string&) { return true; };
    p.naCercaDaDazudir = [] { return false; };
    p.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    // Another writer gets its turn right after each of our writes lands.
    p.anotar = [this](std::string caminho, std::string) -> base::Tarefa<void> {
      if (aposGravar) aposGravar(fs::path(caminho).filename().string());
      co_return;
    };
    Projetos::instance().portao = p;
    projeto_.nome = "proj";
    projeto_.caminho = raiz_.string();
    projeto_.dono = Projetos::esteAparelho();
  }
  void TearDown() override {
    Projetos::instance().portao = PortaoDeArquivos::padrao();
    std::error_code ec;
    fs::remove_all(base_, ec);
    teste::EstadoTeste::TearDown();
  }

  TrocaDeBytesExatos troca(const std::string& rel, std::optional<std::string> antes, std::optional<std::string> depois,
                           std::optional<int> modoDepois = std::nullopt, std::optional<int> modoAntes = std::nullopt) {
    TrocaDeBytesExatos t;
    t.caminho = rel.starts_with("/") ? rel : (raiz_ / rel).string();
    if (antes) t.antes = bx(*antes);
    if (depois) t.depois = bx(*depois);
    t.modoDepois = modoDepois;
    t.modoAntes = modoAntes;
    return t;
  }
  std::string aplicar(std::vector<TrocaDeBytesExatos> trocas, OpcoesDosBytesExatos opcoes = {},
                      std::function<void()> validar = {}) {
    return bxFalha(aplicarBytesExatos(projeto_, std::move(trocas), std::move(validar), std::move(opcoes)));
  }

  fs::path base_, raiz_;
  Projeto projeto_;
  std::function<void(const std::string& nome)> aposGravar;
};

TEST_F(BytesExatosTest, ABatchChangesCreatesRemovesAndSetsModesAndSkipsWhatHoldsAlready) {
  bxEscrever(raiz_ / "m.sh", "echo\n");
  ::chmod((raiz_ / "m.sh").c_str(), 0644);
  std::vector<std::string> gravados;
  aposGravar = [&](const std::string& nome) { gravados.push_back(nome); };
  EXPECT_EQ(aplicar({
                troca("a.txt", "alfa\n", "ALFA\n"),
                troca("novo/d.txt", std::nullopt, "delta\n", 0600),
                troca("b.txt", "beta\n", std::nullopt),
                troca("m.sh", "echo\n", "echo\n", 0755), // the mode alone
                troca("nada.txt", std::nullopt, std::nullopt), // must stay absent: nothing to do
                troca("c.txt", "gama\n", "gama\n"), // same bytes, same mode: nothing to do
            }),
            "");
  EXPECT_EQ(bxLer(raiz_ / "a.txt"), "ALFA\n");
  EXPECT_EQ(bxModo(raiz_ / "a.txt"), 0644);
  EXPECT_EQ(bxLer(raiz_ / "novo" / "d.txt"), "delta\n");
  EXPECT_EQ(bxModo(raiz_ / "novo" / "d.txt"), 0600);
  EXPECT_FALSE(fs::exists(raiz_ / "b.txt"));
  EXPECT_EQ(bxModo(raiz_ / "m.sh"), 0755);
  EXPECT_FALSE(fs::exists(raiz_ / "nada.txt"));
  EXPECT_EQ(gravados, (std::vector<std::string>{"a.txt", "d.txt", "b.txt", "m.sh"}));
}

TEST_F(BytesExatosTest, EveryRefusalOfTheChecksComesBeforeAnyWrite) {
  bxEscrever(raiz_ / "grande.bin", std::string(8388609, 'x'));
  const std::string sete(7 * 1024 * 1024, 'y');
  const std::string alem(8388609, 'z');
  struct Caso {
    const char* nome;
    std::vector<TrocaDeBytesExatos> resto;
    std::string codigo;
  };
  std::vector<TrocaDeBytesExatos> muitas;
  for (int i = 0; i < 5; ++i) muitas.push_back(troca("n" + std::to_string(i), std::nullopt, sete));
  const Caso casos[] = {
      {"stale bytes", {troca("b.txt", "BETA\n", "x")}, "checkpoint_changed_since_task"},
      {"expected absent", {troca("b.txt", std::nullopt, "x")}, "checkpoint_changed_since_task"},
      {"stale mode", {troca("b.txt", "beta\n", "x", std::nullopt, 0600)}, "checkpoint_mode_changed"},
      {"same file twice", {troca((raiz_ / "." / "sub" / ".." / "a.txt").string(), "alfa\n", "y")},
       "checkpoint_duplicate_path"},
      {"outside", {troca("../fora.txt", "de fora\n", "x")}, "checkpoint_path_outside_project"},
      {"the root", {troca(raiz_.string(), std::nullopt, "x")}, "checkpoint_path_outside_project"},
      {"a link", {troca("link", "de fora\n", "x")}, t("Checkpoint bloqueado: caminho com link simbólico.")},
      {"a folder", {troca("sub", std::nullopt, "x")}, "checkpoint_file_limit"},
      {"a file over 8 MiB", {troca("grande.bin", std::nullopt, "x")}, "checkpoint_file_limit"},
      {"new bytes over 8 MiB", {troca("b.txt", "beta\n", alem)}, "checkpoint_file_limit"},
      {"over 32 MiB in all", muitas, "checkpoint_total_limit"},
  };
  for (const auto& c : casos) {
    std::vector<TrocaDeBytesExatos> lote{troca("a.txt", "alfa\n", "ALFA\n")};
    lote.insert(lote.end(), c.resto.begin(), c.resto.end());
    for (bool somente : {true, false})
      EXPECT_EQ(aplicar(lote, {.somenteConferir = somente}), c.codigo) << c.nome << (somente ? " (checks only)" : "");
    EXPECT_EQ(bxLer(raiz_ / "a.txt"), "alfa\n") << c.nome;
    EXPECT_EQ(bxLer(raiz_ / "b.txt"), "beta\n") << c.nome;
    EXPECT_EQ(bxLer(base_ / "fora.txt"), "de fora\n") << c.nome;
  }
  EXPECT_FALSE(fs::exists(raiz_ / "n0"));
}

TEST_F(BytesExatosTest, TheBatchAsAWholeIsRefusedBeforeReadingAnything) {
  std::vector<TrocaDeBytesExatos> cento(101, troca("a.txt", "nao e isto", "x"));
  EXPECT_EQ(aplicar(cento), "checkpoint_file_count_limit");
  Projeto rede = projeto_;
  rede.onde = OndeMora::rede;
  EXPECT_EQ(bxFalha(aplicarBytesExatos(rede, {troca("a.txt", "nao e isto", "x")}, {})), "checkpoint_file_count_limit");
  Projeto ssh = projeto_;
  ssh.onde = OndeMora::ssh;
  EXPECT_EQ(bxFalha(aplicarBytesExatos(ssh, {troca("a.txt", "alfa\n", "x")}, {})), "executor_unavailable");
  EXPECT_EQ(bxLer(raiz_ / "a.txt"), "alfa\n");
}

TEST_F(BytesExatosTest, ChecksAloneWriteNothingAndAFileOfExactlyEightMebibytesPasses) {
  const std::string oito(8388608, 'o');
  bxEscrever(raiz_ / "oito.bin", oito);
  auto lote = [&] { return std::vector{troca("a.txt", "alfa\n", "ALFA\n"), troca("oito.bin", oito, oito + "")}; };
  EXPECT_EQ(aplicar(lote(), {.somenteConferir = true}), "");
  EXPECT_EQ(bxLer(raiz_ / "a.txt"), "alfa\n");
  auto maior = lote();
  maior[1].depois = bx(std::string(8388608, 'p'));
  EXPECT_EQ(aplicar(maior), "");
  EXPECT_EQ(bxLer(raiz_ / "oito.bin"), std::string(8388608, 'p'));
}

TEST_F(BytesExatosTest, AChangeByAnotherWriterBetweenValidationAndItsWriteIsRefusedAndTheEarlierWritesPutBack) {
  aposGravar = [&](const std::string& nome) {
    if (nome == "a.txt") bxEscrever(raiz_ / "b.txt", "de outra pessoa\n");
  };
  EXPECT_EQ(aplicar({troca("a.txt", "alfa\n", "ALFA\n"), troca("b.txt", "beta\n", "BETA\n")}),
            "checkpoint_changed_since_task");
  EXPECT_EQ(bxLer(raiz_ / "a.txt"), "alfa\n");
  EXPECT_EQ(bxLer(raiz_ / "b.txt"), "de outra pessoa\n");
}

TEST_F(BytesExatosTest, AFailureAfterAWriteRollsBackAndTheOriginalFailureSurfaces) {
  bool parar = false, parou = false;
  aposGravar = [&](const std::string& nome) {
    if (nome == "b.txt" && !parou) parar = parou = true;
  };
  const auto validar = [&] {
    if (!parar) return;
    parar = false;
    throw std::runtime_error("a conversa foi encerrada");
  };
  EXPECT_EQ(aplicar({troca("a.txt", "alfa\n", "ALFA\n", 0600), troca("novo.txt", std::nullopt, "n\n"),
                     troca("b.txt", "beta\n", std::nullopt)},
                    {}, validar),
            "a conversa foi encerrada");
  EXPECT_EQ(bxLer(raiz_ / "a.txt"), "alfa\n");
  EXPECT_EQ(bxModo(raiz_ / "a.txt"), 0644);
  EXPECT_FALSE(fs::exists(raiz_ / "novo.txt"));
  EXPECT_EQ(bxLer(raiz_ / "b.txt"), "beta\n");
}

TEST_F(BytesExatosTest, ARollbackLeavesAFileChangedAgainAloneAndSaysItIsIncomplete) {
  aposGravar = [&](const std::string& nome) {
    if (nome != "b.txt") return;
    bxEscrever(raiz_ / "a.txt", "terceira versao\n");
    bxEscrever(raiz_ / "c.txt", "de outra pessoa\n");
  };
  EXPECT_EQ(aplicar({troca("a.txt", "alfa\n", "ALFA\n"), troca("b.txt", "beta\n", "BETA\n"),
                     troca("c.txt", "gama\n", "GAMA\n")}),
            "checkpoint_rollback_incomplete");
  EXPECT_EQ(bxLer(raiz_ / "a.txt"), "terceira versao\n");
  EXPECT_EQ(bxLer(raiz_ / "b.txt"), "beta\n");
  EXPECT_EQ(bxLer(raiz_ / "c.txt"), "de outra pessoa\n");
}

TEST_F(BytesExatosTest, TheTurnVaultKeepsTheBeforeStateOfEveryWrite) {
  Checkpoints cofre((base_ / "cofre").string());
  std::optional<CheckpointDoTurno> turno;
  std::vector<std::string> guardados;
  const std::vector<std::string> caminhos{(raiz_ / "a.txt").string(), (raiz_ / "e.txt").string(),
                                          (raiz_ / "b.txt").string()};
  std::size_t i = 0;
  OpcoesDosBytesExatos opcoes;
  opcoes.antesDeGravar = [&](bool existia, BxBytes bytes) -> base::Tarefa<void> {
    guardados.push_back(std::string(bytes.begin(), bytes.end()));
    auto guardar = cofre.guardarAntes(turno, std::move(bytes), caminhos.at(i++), existia, "turno-1");
    turno = co_await std::move(guardar);
  };
  EXPECT_EQ(aplicar({troca("a.txt", "alfa\n", "ALFA\n"), troca("e.txt", std::nullopt, "eps\n"),
                     troca("b.txt", "beta\n", std::nullopt), troca("c.txt", "gama\n", "gama\n")},
                    std::move(opcoes)),
            "");
  EXPECT_EQ(guardados, (std::vector<std::string>{"alfa\n", "", "beta\n"}));
  ASSERT_TRUE(turno);
  ASSERT_EQ(turno->arquivos.size(), 3u);
  EXPECT_EQ(turno->arquivos[0].hashAntes, Checkpoints::hash(bx("alfa\n")));
  EXPECT_FALSE(turno->arquivos[1].existia);
  EXPECT_EQ(turno->arquivos[2].hashAntes, Checkpoints::hash(bx("beta\n")));
}

TEST_F(BytesExatosTest, OverSftpTheSameChecksGuardTheWritesAndTheRollback) {
  teste::SftpEmMemoria sftp;
  Projeto ssh;
  ssh.nome = "remoto";
  ssh.onde = OndeMora::ssh;
  ssh.caminho = "/srv/app";
  ssh.host = "exemplo";
  const auto arquivos = [&] {
    sftp.arquivos = {{"/srv/app/a.txt", {bx("alfa\n"), 0644}}, {"/srv/app/b.txt", {bx("beta\n"), 0640}}};
  };
  const auto lote = [&] {
    std::vector<TrocaDeBytesExatos> l{troca("/srv/app/a.txt", "alfa\n", "ALFA\n"),
                                      troca("/srv/app/b.txt", "beta\n", std::nullopt),
                                      troca("/srv/app/novo/c.txt", std::nullopt, "c\n", 0600)};
    return l;
  };
  arquivos();
  EXPECT_EQ(bxFalha(aplicarBytesExatos(ssh, lote(), {}, {.sftp = &sftp})), "");
  EXPECT_EQ(sftp.arquivos.at("/srv/app/a.txt").bytes, bx("ALFA\n"));
  EXPECT_EQ(sftp.arquivos.at("/srv/app/a.txt").modo, 0644);
  EXPECT_FALSE(sftp.arquivos.contains("/srv/app/b.txt"));
  EXPECT_EQ(sftp.arquivos.at("/srv/app/novo/c.txt").modo, 0600);

  // b.txt changes while a.txt is written: refused, a.txt put back.
  arquivos();
  sftp.antesDeGravar = [&](const std::string& c) {
    if (c == "/srv/app/a.txt") sftp.arquivos["/srv/app/b.txt"].bytes = bx("outro\n");
  };
  EXPECT_EQ(bxFalha(aplicarBytesExatos(ssh, lote(), {}, {.sftp = &sftp})), "checkpoint_changed_since_task");
  EXPECT_EQ(sftp.arquivos.at("/srv/app/a.txt").bytes, bx("alfa\n"));
  EXPECT_EQ(sftp.arquivos.at("/srv/app/b.txt").bytes, bx("outro\n"));
  EXPECT_FALSE(sftp.arquivos.contains("/srv/app/novo/c.txt"));

  // A folder on the way that is a link, and a file too large by its size.
  sftp.antesDeGravar = {};
  arquivos();
  sftp.links.insert("/srv/app/novo");
  EXPECT_EQ(bxFalha(aplicarBytesExatos(ssh, lote(), {}, {.sftp = &sftp})),
            t("Checkpoint bloqueado: caminho com link simbólico."));
  sftp.links.clear();
  sftp.arquivos["/srv/app/a.txt"].bytes.assign(8388609, 'x');
  EXPECT_EQ(bxFalha(aplicarBytesExatos(ssh, lote(), {}, {.sftp = &sftp})), "checkpoint_file_limit");
  EXPECT_TRUE(sftp.arquivos.contains("/srv/app/b.txt"));
}

} // namespace
} // namespace zerezi
