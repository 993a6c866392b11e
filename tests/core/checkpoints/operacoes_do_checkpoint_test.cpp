// The person's review of a turn through the executor: the files door and
// the permitted folders are checked for every file before the vault runs,
// and what the person did lands in the permission history.
#include <gtest/gtest.h>

#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/operacoes_do_checkpoint.hpp"
#include "core/permissoes/permissoes.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

class OperacoesDoCheckpointTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    base_ = pastaTemporaria("operacoes_checkpoint_");
    repo_ = base_ + "/repo";
    fs::create_directories(repo_);
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    projeto_.dono = Projetos::esteAparelho();
    escrever(r("a.txt"), "um\ndois\n");
    escrever(r("b.txt"), "tres\n");
    std::optional<CheckpointDoTurno> t;
    editar(*cofre_, t, r("a.txt"), std::string("um\nDOIS\n"), "turno");
    editar(*cofre_, t, r("b.txt"), std::string("TRES\n"), "turno");
    editar(*cofre_, t, r("c.txt"), std::string("novo\n"), "turno");
    turno_ = *t;
    base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    base::rodar(Permissoes::instance().limparHistorico());
  }
  void TearDown() override {
    base::rodar(Permissoes::instance().ligarCerca(false));
    fs::remove_all(base_);
    teste::EstadoTeste::TearDown();
  }
  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  OpcoesDoCheckpoint opcoes(std::optional<std::vector<std::string>> somente = std::nullopt) {
    OpcoesDoCheckpoint o;
    o.cofre = cofre_.get();
    o.somente = std::move(somente);
    return o;
  }
  ArquivoDoCheckpoint& arquivo(const std::string& nome) {
    for (auto& a : turno_.arquivos)
      if (a.caminho == r(nome)) return a;
    throw std::logic_error("sem " + nome);
  }
  std::vector<std::string> historico() {
    std::vector<std::string> h;
    for (const auto& e : Permissoes::instance().historico()) h.push_back(e.resultado + " " + e.detalhe);
    return h;
  }
  // Every operation that checks a file, each with what it failed with ("" for none).
  std::vector<std::pair<std::string, std::string>> todas() {
    auto& f = Ferramentas::instance();
    std::vector<std::pair<std::string, std::function<void()>>> ops = {
        {"undo", [&] { base::rodar(f.desfazerCheckpoint(turno_, "c1", projeto_, opcoes())); }},
        {"review", [&] { base::rodar(f.revisarArquivoDoCheckpoint(arquivo("a.txt"), "c1", projeto_, opcoes())); }},
        {"accept", [&] { base::rodar(f.aceitarArquivoDoCheckpoint(arquivo("a.txt"), "c1", projeto_, opcoes())); }},
        {"accept all", [&] { base::rodar(f.aceitarTodosDoCheckpoint(turno_, "c1", projeto_, opcoes())); }},
        {"accept hunk",
         [&] { base::rodar(f.aceitarTrechoDoCheckpoint(arquivo("a.txt"), 0, "c1", projeto_, opcoes())); }},
        {"undo hunk",
         [&] { base::rodar(f.desfazerHunkDoCheckpoint(turno_, arquivo("a.txt"), 0, "c1", projeto_, opcoes())); }},
    };
    std::vector<std::pair<std::string, std::string>> r;
    for (auto& [nome, op] : ops) {
      try {
        op();
        r.emplace_back(nome, "");
      } catch (const std::exception& e) {
        r.emplace_back(nome, e.what());
      }
    }
    return r;
  }

  std::string base_, repo_;
  Projeto projeto_;
  std::unique_ptr<Checkpoints> cofre_;
  CheckpointDoTurno turno_;
};

TEST_F(OperacoesDoCheckpointTest, WithTheFilesDoorClosedEveryOperationIsRefusedAndNothingIsTouched) {
  base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar));
  for (const auto& [nome, erro] : todas())
    EXPECT_EQ(erro, t("Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões.")) << nome;
  EXPECT_EQ(ler(r("a.txt")), "um\nDOIS\n");
  EXPECT_EQ(ler(r("b.txt")), "TRES\n");
  EXPECT_TRUE(historico().empty());
  // With no file left to check, accepting the turn goes straight to the vault.
  for (auto& a : turno_.arquivos) a.restaurado = true;
  EXPECT_NO_THROW(base::rodar(Ferramentas::instance().aceitarTodosDoCheckpoint(turno_, "c1", projeto_, opcoes())));
}

TEST_F(OperacoesDoCheckpointTest, UndoingOnePathRestoresOnlyItAndWritesOneEntry) {
  const auto resultado =
      base::rodar(Ferramentas::instance().desfazerCheckpoint(turno_, "c1", projeto_, opcoes({{r("b.txt")}})));
  EXPECT_EQ(resultado.restaurados, std::vector<std::string>{r("b.txt")});
  EXPECT_EQ(ler(r("b.txt")), "tres\n");
  EXPECT_EQ(ler(r("a.txt")), "um\nDOIS\n");
  EXPECT_EQ(historico(), std::vector<std::string>{"restaurado pela pessoa " + r("b.txt")});

  const auto revisao =
      base::rodar(Ferramentas::instance().revisarArquivoDoCheckpoint(arquivo("a.txt"), "c1", projeto_, opcoes()));
  ASSERT_TRUE(revisao.diff && !revisao.diff->hunks.empty());
  base::rodar(Ferramentas::instance().desfazerHunkDoCheckpoint(turno_, arquivo("a.txt"), revisao.diff->hunks[0].id,
                                                               "c1", projeto_, opcoes()));
  EXPECT_EQ(ler(r("a.txt")), "um\ndois\n");
  EXPECT_EQ(historico().front(), "trecho restaurado pela pessoa " + r("a.txt"));

  const std::string aceito =
      base::rodar(Ferramentas::instance().aceitarArquivoDoCheckpoint(arquivo("c.txt"), "c1", projeto_, opcoes()));
  EXPECT_EQ(historico().front(), "alteração aceita pela pessoa " + aceito);
  EXPECT_EQ(historico().size(), 3u);
}

TEST_F(OperacoesDoCheckpointTest, AMovedFileWhoseDestinationIsOutsideThePermittedFoldersBlocksItsReview) {
  base::rodar(Permissoes::instance().adicionarPasta(repo_));
  base::rodar(Permissoes::instance().ligarCerca(true));
  const std::string fora = base_ + "/fora/a.txt";
  arquivo("a.txt").caminhoDestino = fora;
  for (const auto& [nome, erro] : todas()) EXPECT_EQ(erro, "Fora das pastas permitidas: " + fora) << nome;
  EXPECT_EQ(ler(r("b.txt")), "TRES\n"); // the undo of the whole turn touched no file
  EXPECT_TRUE(historico().empty());

  // A LAN folder of another device is fenced by that device.
  Projeto rede = projeto_;
  rede.onde = OndeMora::rede;
  EXPECT_NO_THROW(Ferramentas::instance()._conferirPastasDoCheckpoint(arquivo("a.txt"), rede));

  // Accepting the turn skips the pre-check of a file already restored.
  arquivo("a.txt").restaurado = true;
  EXPECT_NO_THROW(base::rodar(Ferramentas::instance().aceitarTodosDoCheckpoint(turno_, "c1", projeto_, opcoes())));
}

} // namespace
} // namespace zerezi
