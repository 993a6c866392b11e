#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

// Twenty numbered lines; the turn changes the second and the seventeenth,
// far enough apart to make two hunks.
std::string linhas(const std::string& segunda, const std::string& decimaSetima) {
  std::string r;
  for (int i = 1; i <= 20; ++i) {
    if (i == 2)
      r += segunda;
    else if (i == 17)
      r += decimaSetima;
    else
      r += "linha " + std::to_string(i) + "\n";
  }
  return r;
}
const std::string kAntes = linhas("linha 2\n", "linha 17\n");
const std::string kDaIa = linhas("segunda da IA\n", "décima sétima da IA\n");

class Revisao : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = pastaTemporaria("revisao_");
    repo_ = base_ + "/repo";
    fs::create_directories(repo_);
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    escrever(r("a.txt"), kAntes);
    std::optional<CheckpointDoTurno> t;
    editar(*cofre_, t, r("a.txt"), kDaIa, "turno");
    turno_ = *t;
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  ArquivoDoCheckpoint& entrada(std::size_t i = 0) { return turno_.arquivos.at(i); }

  ArquivoParaRevisao revisar(const ArquivoDoCheckpoint& a) { return base::rodar(cofre_->revisar(a, &projeto_)); }
  ResultadoDeRestauracao desfazerHunk(int id, std::size_t i = 0) {
    return base::rodar(cofre_->restaurarHunk(turno_, entrada(i), id, &projeto_));
  }

  std::string base_, repo_;
  Projeto projeto_;
  std::unique_ptr<Checkpoints> cofre_;
  CheckpointDoTurno turno_;
};

TEST_F(Revisao, ReviewGivesTheHunksNamedByTheirOldStart) {
  const auto rev = revisar(entrada());
  ASSERT_TRUE(rev.diff);
  EXPECT_FALSE(rev.binario);
  EXPECT_FALSE(rev.conflito);
  EXPECT_EQ(rev.aviso, "");
  EXPECT_EQ(rev.textoAtual, kDaIa);
  EXPECT_EQ(rev.bytesAntes, kAntes.size());
  ASSERT_EQ(rev.diff->hunks.size(), 2u);
  EXPECT_EQ(rev.diff->hunks[0].id, 1);
  EXPECT_EQ(rev.diff->hunks[1].id, 16);
  EXPECT_EQ(rev.diff->hunks[0].linhasDepois, std::vector<std::string>{"segunda da IA\n"});
}

TEST_F(Revisao, AcceptOneHunkThenUndoTheOtherLeavesExactlyTheAcceptedChange) {
  const auto rev = revisar(entrada());
  ASSERT_EQ(rev.diff->hunks.size(), 2u);
  base::rodar(cofre_->aceitarHunk(entrada(), 1, &projeto_));
  EXPECT_EQ(entrada().revisao, "parcial");
  EXPECT_EQ(ler(r("a.txt")), kDaIa) << "accepting in place writes nothing";

  auto res = desfazerHunk(16);
  ASSERT_TRUE(res.concluiu()) << (res.falhas.empty() ? "" : res.falhas[0]);
  EXPECT_EQ(res.restaurados, std::vector<std::string>{r("a.txt")});
  EXPECT_EQ(ler(r("a.txt")), linhas("segunda da IA\n", "linha 17\n"));
  EXPECT_EQ(entrada().revisao, "parcial");
  EXPECT_FALSE(entrada().restaurado);
  EXPECT_EQ(turno_.estado, "ativo");

  // The accepted hunk keeps its key across the new after state.
  const auto depois = revisar(entrada());
  ASSERT_EQ(depois.diff->hunks.size(), 1u);
  EXPECT_TRUE(Checkpoints::trechoAceito(entrada(), depois.diff->hunks[0]));
  EXPECT_FALSE(depois.conflito);

  // Undoing the last one brings every byte back and closes the turn.
  auto ultimo = desfazerHunk(1);
  ASSERT_TRUE(ultimo.concluiu());
  EXPECT_EQ(ler(r("a.txt")), kAntes);
  EXPECT_TRUE(entrada().restaurado);
  EXPECT_EQ(entrada().revisao, "rejeitada");
  EXPECT_TRUE(entrada().trechosAceitos.empty());
  EXPECT_EQ(turno_.estado, "restaurado");
  EXPECT_TRUE(turno_.restauradoEm);
  EXPECT_FALSE(turno_.podeDesfazer());
}

TEST_F(Revisao, AcceptingEveryHunkInPlaceAcceptsTheFileAndTwiceKeepsOneKey) {
  base::rodar(cofre_->aceitarHunk(entrada(), 16, &projeto_));
  base::rodar(cofre_->aceitarHunk(entrada(), 16, &projeto_));
  EXPECT_EQ(entrada().trechosAceitos.size(), 1u);
  base::rodar(cofre_->aceitarHunk(entrada(), 1, &projeto_));
  EXPECT_EQ(entrada().revisao, "aceita");
  EXPECT_THROW(base::rodar(cofre_->aceitarHunk(entrada(), 5, &projeto_)), std::runtime_error);
}

// The person's edit after the turn is never overwritten: every changing
// operation refuses and the file keeps the person's bytes.
TEST_F(Revisao, AFileChangedAfterTheTurnIsLeftAlone) {
  const std::string daPessoa = linhas("segunda da pessoa\n", "décima sétima da IA\n");
  escrever(r("a.txt"), daPessoa);
  const auto rev = revisar(entrada());
  EXPECT_TRUE(rev.conflito);
  EXPECT_EQ(rev.aviso, "O arquivo mudou depois deste turno.");

  auto res = desfazerHunk(1);
  EXPECT_FALSE(res.concluiu());
  EXPECT_EQ(res.conflitos, std::vector<std::string>{r("a.txt")});
  EXPECT_THROW(base::rodar(cofre_->aceitarHunk(entrada(), 1, &projeto_)), std::runtime_error);
  EXPECT_THROW(base::rodar(cofre_->aceitar(entrada(), &projeto_)), std::runtime_error);
  EXPECT_THROW(base::rodar(cofre_->aceitarTodos(turno_, &projeto_)), std::runtime_error);
  EXPECT_EQ(ler(r("a.txt")), daPessoa);
  EXPECT_EQ(entrada().revisao, "pendente");
}

TEST_F(Revisao, HunkUndoOfCreatedEmptiedAndBinaryFiles) {
  std::optional<CheckpointDoTurno> t = turno_;
  editar(*cofre_, t, r("novo.txt"), std::string("criado\n"), "turno");
  escrever(r("esvaziar.txt"), "");
  editar(*cofre_, t, r("esvaziar.txt"), std::string("mais\n"), "turno");
  escrever(r("b.bin"), std::string("a\0b", 3));
  editar(*cofre_, t, r("b.bin"), std::string("a\0c", 3), "turno");
  turno_ = *t;

  auto criado = desfazerHunk(0, 1);
  ASSERT_TRUE(criado.concluiu());
  EXPECT_FALSE(fs::exists(r("novo.txt")));
  EXPECT_TRUE(entrada(1).restaurado);
  EXPECT_EQ(entrada(1).hashDepois, "-");

  // A pre-existing file left empty is written empty, never removed.
  auto esvaziado = desfazerHunk(0, 2);
  ASSERT_TRUE(esvaziado.concluiu());
  EXPECT_TRUE(fs::is_regular_file(r("esvaziar.txt")));
  EXPECT_EQ(ler(r("esvaziar.txt")), "");
  EXPECT_TRUE(entrada(2).restaurado);

  auto binario = desfazerHunk(0, 3);
  EXPECT_EQ(binario.falhas, std::vector<std::string>{r("b.bin") + ": arquivo binário não aceita hunk."});
  EXPECT_EQ(ler(r("b.bin")), std::string("a\0c", 3));

  auto inexistente = desfazerHunk(7);
  EXPECT_EQ(inexistente.falhas, std::vector<std::string>{r("a.txt") + ": o trecho já não existe."});
  EXPECT_EQ(turno_.estado, "ativo");
}

TEST_F(Revisao, AcceptAllRecordsTheDecisionAndRefusesARepeatedTarget) {
  std::optional<CheckpointDoTurno> t = turno_;
  escrever(r("b.txt"), "b\n");
  editar(*cofre_, t, r("b.txt"), std::string("b da IA\n"), "turno");
  turno_ = *t;
  base::rodar(cofre_->aceitarTodos(turno_, &projeto_));
  for (const auto& a : turno_.arquivos) EXPECT_EQ(a.revisao, "aceita") << a.caminho;
  EXPECT_EQ(ler(r("a.txt")), kDaIa);

  CheckpointDoTurno repetido = turno_;
  repetido.arquivos.push_back(repetido.arquivos[0]);
  for (auto& a : repetido.arquivos) a.revisao = "pendente";
  EXPECT_THROW(base::rodar(cofre_->aceitarTodos(repetido, &projeto_)), std::runtime_error);
  EXPECT_EQ(repetido.arquivos[0].revisao, "pendente");
}

// A change made in an isolated area reaches the project only when accepted:
// hunk by hunk the destination holds the before text plus the accepted hunks.
TEST_F(Revisao, AreaChangeReachesItsDestinationOnlyThroughAcceptance) {
  const std::string area = base_ + "/area";
  fs::create_directories(area);
  escrever(area + "/a.txt", kAntes);
  std::optional<CheckpointDoTurno> t;
  editar(*cofre_, t, area + "/a.txt", kDaIa, "area");
  CheckpointDoTurno turno = *t;
  ArquivoDoCheckpoint& a = turno.arquivos[0];
  a.caminhoDestino = r("a.txt");
  escrever(r("a.txt"), kAntes);

  base::rodar(cofre_->aceitarHunk(a, 16, nullptr));
  EXPECT_EQ(ler(r("a.txt")), linhas("linha 2\n", "décima sétima da IA\n"));
  EXPECT_EQ(a.revisao, "parcial");

  auto res = base::rodar(cofre_->restaurarHunk(turno, a, 16, nullptr));
  ASSERT_TRUE(res.concluiu()) << (res.falhas.empty() ? "" : res.falhas[0]);
  EXPECT_EQ(ler(r("a.txt")), kAntes);
  EXPECT_EQ(ler(area + "/a.txt"), linhas("segunda da IA\n", "linha 17\n"));

  const std::string final = base::rodar(cofre_->aceitar(a, nullptr));
  EXPECT_EQ(final, r("a.txt"));
  EXPECT_EQ(ler(r("a.txt")), linhas("segunda da IA\n", "linha 17\n"));
  EXPECT_EQ(a.caminho, r("a.txt"));
  EXPECT_TRUE(a.caminhoDestino.empty());

  // A destination someone else edited is never written.
  escrever(area + "/b.txt", "b\n");
  editar(*cofre_, t, area + "/b.txt", std::string("b da IA\n"), "area");
  ArquivoDoCheckpoint b = t->arquivos.back();
  b.caminhoDestino = r("b.txt");
  escrever(r("b.txt"), "outro\n");
  EXPECT_THROW(base::rodar(cofre_->aceitar(b, nullptr)), std::runtime_error);
  EXPECT_EQ(ler(r("b.txt")), "outro\n");
}

// Thirty numbered lines with the given ones replaced (1-based).
std::string trinta(const std::map<int, std::string>& trocas) {
  std::string r;
  for (int i = 1; i <= 30; ++i) {
    auto it = trocas.find(i);
    r += it != trocas.end() ? it->second : "linha " + std::to_string(i) + "\n";
  }
  return r;
}

// One hunk of three undone in a repository where the person has a commit,
// a staged file, a stash and an uncommitted edit: the other two hunks stay,
// the accepted one keeps its key, and git is never touched.
TEST_F(Revisao, UndoingOneHunkOfThreeKeepsTheOthersAndLeavesThePersonsGitAlone) {
  git(repo_, "init -q -b principal");
  git(repo_, "config user.email t@t");
  git(repo_, "config user.name t");
  const std::string antes = trinta({});
  escrever(r("tres.txt"), antes);
  escrever(r("meu.txt"), "da pessoa\n");
  git(repo_, "add -A");
  git(repo_, "commit -q -m inicio");
  escrever(r("meu.txt"), "guardado no stash\n");
  git(repo_, "stash -q");
  escrever(r("meu.txt"), "da pessoa, sem commit\n");
  escrever(r("preparado.txt"), "no índice\n");
  git(repo_, "add preparado.txt");
  auto estadoDoGit = [&] {
    return git(repo_, "rev-parse HEAD") + "|" + git(repo_, "symbolic-ref HEAD") + "|" +
           git(repo_, "diff --cached --name-status") + "|" + git(repo_, "stash list") + "|" + ler(r("meu.txt"));
  };
  const std::string gitAntes = estadoDoGit();

  std::optional<CheckpointDoTurno> t = turno_;
  editar(*cofre_, t, r("tres.txt"), trinta({{3, "três da IA\n"}, {15, "quinze da IA\n"}, {27, "vinte e sete da IA\n"}}),
         "turno");
  turno_ = *t;
  ASSERT_EQ(entrada(1).caminho, r("tres.txt"));
  const auto rev = revisar(entrada(1));
  ASSERT_TRUE(rev.diff);
  ASSERT_EQ(rev.diff->hunks.size(), 3u);
  EXPECT_EQ(rev.diff->hunks[0].id, 2);
  EXPECT_EQ(rev.diff->hunks[1].id, 14);
  EXPECT_EQ(rev.diff->hunks[2].id, 26);
  const std::string chaveDoPrimeiro = Checkpoints::chaveDoTrecho(rev.diff->hunks[0]);

  base::rodar(cofre_->aceitarHunk(entrada(1), 2, &projeto_));
  auto res = desfazerHunk(14, 1);
  ASSERT_TRUE(res.concluiu()) << (res.falhas.empty() ? "" : res.falhas[0]);
  EXPECT_EQ(res.restaurados, std::vector<std::string>{r("tres.txt")});
  EXPECT_EQ(ler(r("tres.txt")), trinta({{3, "três da IA\n"}, {27, "vinte e sete da IA\n"}}));
  EXPECT_EQ(entrada(1).revisao, "parcial");
  EXPECT_FALSE(entrada(1).restaurado);
  EXPECT_EQ(entrada(1).trechosAceitos, std::vector<std::string>{chaveDoPrimeiro});
  EXPECT_EQ(turno_.estado, "ativo");

  const auto depois = revisar(entrada(1));
  EXPECT_FALSE(depois.conflito);
  ASSERT_EQ(depois.diff->hunks.size(), 2u);
  EXPECT_TRUE(Checkpoints::trechoAceito(entrada(1), depois.diff->hunks[0]));
  EXPECT_FALSE(Checkpoints::trechoAceito(entrada(1), depois.diff->hunks[1]));

  // Accepting the rest keeps the file as it is now.
  base::rodar(cofre_->aceitarTodos(turno_, &projeto_));
  for (const auto& a : turno_.arquivos) EXPECT_EQ(a.revisao, "aceita") << a.caminho;
  EXPECT_EQ(ler(r("tres.txt")), trinta({{3, "três da IA\n"}, {27, "vinte e sete da IA\n"}}));
  EXPECT_EQ(ler(r("a.txt")), kDaIa);
  EXPECT_EQ(estadoDoGit(), gitAntes);
}

// A before copy that no longer passes: the review says so instead of
// raising, and the whole-turn acceptance refuses the batch untouched.
TEST_F(Revisao, AMissingBeforeCopyGivesAConflictingReviewAndBlocksAcceptAll) {
  std::optional<CheckpointDoTurno> t = turno_;
  escrever(r("b.txt"), "b\n");
  editar(*cofre_, t, r("b.txt"), std::string("b da IA\n"), "turno");
  turno_ = *t;
  fs::remove(base_ + "/suporte/checkpoints/" + entrada(0).referencia);

  const auto rev = revisar(entrada(0));
  EXPECT_TRUE(rev.binario);
  EXPECT_TRUE(rev.conflito);
  EXPECT_EQ(rev.bytesAntes, 0u);
  EXPECT_EQ(rev.bytesDepois, kDaIa.size());
  EXPECT_FALSE(rev.diff);
  EXPECT_FALSE(rev.aviso.empty());

  std::string falha;
  try {
    base::rodar(cofre_->aceitarTodos(turno_, &projeto_));
  } catch (const std::exception& e) {
    falha = e.what();
  }
  EXPECT_EQ(falha, "O lote contém arquivo alterado, repetido ou checkpoint expirado. Nada foi aceito.");
  for (const auto& a : turno_.arquivos) EXPECT_EQ(a.revisao, "pendente") << a.caminho;
  EXPECT_EQ(ler(r("b.txt")), "b da IA\n");
}

// What reviews as text and what does not, and what a mode change alone does.
TEST_F(Revisao, TextBinaryAndModeChangesReviewAsTheyShould) {
  const std::string bom = "\xEF\xBB\xBFprimeira\nsegunda\n";
  const std::string bomDaIa = "\xEF\xBB\xBFprimeira da IA\nsegunda\n";
  escrever(r("bom.txt"), bom);
  escrever(r("zero.txt"), std::string("a\0b\n", 4));
  escrever(r("modo.sh"), "echo\n", 0644);
  std::optional<CheckpointDoTurno> t;
  editar(*cofre_, t, r("bom.txt"), bomDaIa, "turno-texto");
  editar(*cofre_, t, r("zero.txt"), std::string("a\0c\n", 4), "turno-texto");
  editar(*cofre_, t, r("modo.sh"), std::string("echo oi\n"), "turno-texto");
  CheckpointDoTurno turno = *t;

  const auto comBom = base::rodar(cofre_->revisar(turno.arquivos[0], &projeto_));
  ASSERT_TRUE(comBom.diff);
  EXPECT_EQ(comBom.textoAtual, bomDaIa) << "the byte-order mark stays in the text";
  ASSERT_EQ(comBom.diff->hunks.size(), 1u);
  EXPECT_EQ(comBom.diff->hunks[0].linhasAntes, std::vector<std::string>{"\xEF\xBB\xBFprimeira\n"});
  auto desfeito = base::rodar(cofre_->restaurarHunk(turno, turno.arquivos[0], 0, &projeto_));
  ASSERT_TRUE(desfeito.concluiu()) << (desfeito.falhas.empty() ? "" : desfeito.falhas[0]);
  EXPECT_EQ(ler(r("bom.txt")), bom) << "and is written back";

  const auto comZero = base::rodar(cofre_->revisar(turno.arquivos[1], &projeto_));
  EXPECT_TRUE(comZero.binario) << "a zero byte is not text, valid UTF-8 or not";
  EXPECT_FALSE(comZero.diff);
  EXPECT_EQ(comZero.textoAtual, "");

  EXPECT_FALSE(base::rodar(cofre_->revisar(turno.arquivos[2], &projeto_)).conflito);
  fs::permissions(r("modo.sh"), fs::perms::owner_all);
  EXPECT_TRUE(base::rodar(cofre_->revisar(turno.arquivos[2], &projeto_)).conflito) << "a recorded mode is checked";
  ArquivoDoCheckpoint semModo = turno.arquivos[2];
  semModo.modoAntesPosix.reset();
  semModo.modoDepoisPosix.reset();
  EXPECT_FALSE(base::rodar(cofre_->revisar(semModo, &projeto_)).conflito) << "an untracked mode is never compared";
}

// A file the turn deleted inside an area: the destination goes only when
// every hunk is accepted, and undoing that hunk brings it back.
TEST_F(Revisao, AFileDeletedInAnAreaLeavesTheProjectOnlyWhenAllItsHunksAreAccepted) {
  const std::string area = base_ + "/area";
  fs::create_directories(area);
  escrever(area + "/d.txt", "x\ny\n");
  std::optional<CheckpointDoTurno> t;
  editar(*cofre_, t, area + "/d.txt", std::nullopt, "area-apagada");
  CheckpointDoTurno turno = *t;
  ArquivoDoCheckpoint& a = turno.arquivos[0];
  a.caminhoDestino = r("d.txt");
  escrever(r("d.txt"), "x\ny\n");
  EXPECT_EQ(a.hashDepois, "-");

  const auto rev = base::rodar(cofre_->revisar(a, nullptr));
  ASSERT_TRUE(rev.diff);
  ASSERT_EQ(rev.diff->hunks.size(), 1u);
  EXPECT_EQ(rev.textoAtual, "");
  EXPECT_TRUE(fs::exists(r("d.txt"))) << "nothing accepted, nothing removed";

  base::rodar(cofre_->aceitarHunk(a, rev.diff->hunks[0].id, nullptr));
  EXPECT_FALSE(fs::exists(r("d.txt")));
  EXPECT_EQ(a.hashDestinoDepois, "-");
  EXPECT_EQ(a.revisao, "parcial");

  auto res = base::rodar(cofre_->restaurarHunk(turno, a, rev.diff->hunks[0].id, nullptr));
  ASSERT_TRUE(res.concluiu()) << (res.falhas.empty() ? "" : res.falhas[0]);
  EXPECT_EQ(ler(r("d.txt")), "x\ny\n");
  EXPECT_EQ(ler(area + "/d.txt"), "x\ny\n");
  EXPECT_TRUE(a.restaurado);
  EXPECT_EQ(turno.estado, "restaurado");
}

TEST(ChaveDoTrecho, IsTheHashOfTheCompactJsonOfStartAndLines) {
  HunkDoDiff h;
  h.inicioAntes = 3;
  h.inicioDepois = 9;
  h.linhasAntes = {"a\t\"é\"\n"};
  h.linhasDepois = {"b\x01\\\r\n"};
  const std::string json = "[3,[\"a\\t\\\"é\\\"\\n\"],[\"b\\u0001\\\\\\r\\n\"]]";
  EXPECT_EQ(Checkpoints::chaveDoTrecho(h), Checkpoints::hash(Bytes(json.begin(), json.end())));
  HunkDoDiff outroLugar = h;
  outroLugar.inicioDepois = 0;
  EXPECT_EQ(Checkpoints::chaveDoTrecho(outroLugar), Checkpoints::chaveDoTrecho(h));
}

} // namespace
} // namespace zerezi
