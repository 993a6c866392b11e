// Worktree areas against real repositories: the person's checkout stays as
// it was until promotion, promotion lays exactly the area's changes onto
// the project, and a change of the person's own meanwhile stops it.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/projetos/aplicacao_bytes_exatos.hpp"
#include "tests/core/isolamento_git/apoio_das_areas.hpp"

namespace {

using namespace teste_areas;
using zerezi::AreaIsoladaGit;
using zerezi::IsolamentoGit;

std::string mudancasEmTexto(const zerezi::InspecaoDaAreaIsolada& i) {
  std::string r;
  for (const auto& m : i.mudancas) r += m.serializada() + "\n";
  return r;
}

std::string falhaDe(base::Tarefa<std::vector<std::string>> t) {
  try {
    base::rodar(std::move(t));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class AreaGit : public AreasTeste {};

TEST_F(AreaGit, CriadaEditadaInspecionadaAplicadaERemovidaSemTocarOCheckoutAntes) {
  criarRepositorio();
  escrever(projeto / "guardado.txt", "na gaveta\n");
  git(projeto, "stash push -q -u -m gaveta");
  const std::string antes = estadoDaPessoa();
  const std::string cabeca = git(projeto, "rev-parse HEAD") + git(projeto, "rev-parse --abbrev-ref HEAD");
  auto area = preparar("msg/1 a");
  ASSERT_TRUE(area);
  ASSERT_EQ(area->tipo(), "worktree");
  EXPECT_EQ(fs::path(area->caminho).parent_path(), areas);
  EXPECT_TRUE(area->rotulo().starts_with("msg-1-a-"));
  EXPECT_EQ(area->projeto().caminho, area->caminho);
  EXPECT_EQ(git(area->caminho, "rev-parse --abbrev-ref HEAD"), "HEAD\n") << "detached";

  // The agent's turn: an edit, a new file, a deletion, a mode change, and
  // files the promotion leaves out.
  escrever(fs::path(area->caminho) / "a.txt", "ALFA\n");
  escrever(fs::path(area->caminho) / "novo/d.txt", "delta\n");
  fs::remove(fs::path(area->caminho) / "b.txt");
  ::chmod((fs::path(area->caminho) / "sub/c.txt").c_str(), 0755);
  escrever(fs::path(area->caminho) / "node_modules/y.js", "y\n");
  escrever(fs::path(area->caminho) / ".zerezi/estado.json", "{}\n");
  escrever(fs::path(area->caminho) / ".zerezi/notas.md", "nota\n");

  const auto durante = base::rodar(area->inspecionar(false));
  EXPECT_TRUE(durante.podeAplicar);
  EXPECT_EQ(mudancasEmTexto(durante), "A\t.zerezi/notas.md\nM\ta.txt\nD\tb.txt\nA\tnovo/d.txt\nM\tsub/c.txt\n")
      << "each file once, git's order first, the photo's additions after";
  EXPECT_EQ(estadoDaPessoa(), antes) << "HEAD, branch, index, stash and status untouched before promotion";
  EXPECT_EQ(ler(projeto / "a.txt"), "alfa\n");

  const auto final = base::rodar(area->inspecionar(true));
  ASSERT_TRUE(final.podeAplicar) << final.motivo;
  const auto escritos = base::rodar(area->aplicar());
  EXPECT_EQ(escritos.size(), 5u);
  EXPECT_EQ(ler(projeto / "a.txt"), "ALFA\n");
  EXPECT_EQ(ler(projeto / "novo/d.txt"), "delta\n");
  EXPECT_EQ(ler(projeto / ".zerezi/notas.md"), "nota\n");
  EXPECT_FALSE(fs::exists(projeto / "b.txt"));
  EXPECT_EQ(modoDe(projeto / "sub/c.txt"), 0755);
  EXPECT_FALSE(fs::exists(projeto / "node_modules/y.js"));
  EXPECT_FALSE(fs::exists(projeto / ".zerezi/estado.json"));
  EXPECT_FALSE(fs::exists(area->caminho)) << "the worktree goes once promoted";
  EXPECT_EQ(git(projeto, "worktree list --porcelain").find(area->caminho), std::string::npos);
  EXPECT_EQ(git(projeto, "rev-parse HEAD") + git(projeto, "rev-parse --abbrev-ref HEAD"), cabeca)
      << "promotion writes files, it never commits or switches branch";
  EXPECT_NE(git(projeto, "stash list").find("gaveta"), std::string::npos);
  EXPECT_TRUE(base::rodar(area->aplicar()).empty()) << "a second promotion does nothing";
}

// git checks HEAD out through the attributes; the turn must start from the
// bytes the person has, with nothing to promote from that difference alone.
TEST_F(AreaGit, AAreaNovaTemOsBytesDoProjetoENaoOsDoCheckout) {
  criarRepositorio();
  escrever(projeto / ".gitattributes", "*.crlf text eol=crlf\n");
  escrever(projeto / "linhas.crlf", "um\ndois\n");
  git(projeto, "add -A");
  git(projeto, "commit -q -m atributos");
  ASSERT_EQ(git(projeto, "status --porcelain"), "");
  auto area = preparar("msg-bytes");
  ASSERT_TRUE(area);
  ASSERT_EQ(area->tipo(), "worktree");
  EXPECT_EQ(ler(fs::path(area->caminho) / "linhas.crlf"), "um\ndois\n");
  EXPECT_EQ(git(area->caminho, "write-tree"), git(projeto, "rev-parse HEAD^{tree}"));
  const auto i = base::rodar(area->inspecionar(true));
  EXPECT_EQ(mudancasEmTexto(i), "");
  EXPECT_TRUE(i.podeAplicar);
}

TEST_F(AreaGit, AMudancaDaPessoaDuranteATarefaParaAPromocao) {
  struct Caso {
    const char* nome;
    std::function<void(const fs::path&)> pessoa;
    const char* motivo;
  };
  const std::vector<Caso> casos = {
      {"arquivo salvo sem commit", [](const fs::path& p) { escrever(p / "b.txt", "da pessoa\n"); },
       "O projeto de destino mudou durante a tarefa."},
      {"edição do mesmo arquivo com commit",
       [](const fs::path& p) {
         escrever(p / "a.txt", "da pessoa\n");
         git(p, "commit -q -am pessoa");
       },
       "As alterações não encaixam mais no projeto de destino."},
      {"arquivo novo de mesmo nome com commit",
       [](const fs::path& p) {
         escrever(p / "novo.txt", "da pessoa\n");
         git(p, "add novo.txt");
         git(p, "commit -q -m pessoa");
       },
       "As alterações não encaixam mais no projeto de destino."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove_all(projeto);
    fs::create_directories(projeto);
    criarRepositorio();
    auto area = preparar();
    ASSERT_TRUE(area);
    escrever(fs::path(area->caminho) / "a.txt", "da IA\n");
    escrever(fs::path(area->caminho) / "novo.txt", "da IA\n");
    caso.pessoa(projeto);
    const std::string depoisDaPessoa = ler(projeto / "a.txt") + ler(projeto / "b.txt");
    const auto i = base::rodar(area->inspecionar(true));
    EXPECT_FALSE(i.podeAplicar);
    EXPECT_EQ(i.motivo, caso.motivo);
    EXPECT_EQ(falhaDe(area->aplicar()),
              "O projeto real mudou durante a tarefa. A área isolada foi preservada em " + area->caminho + ".");
    EXPECT_EQ(ler(projeto / "a.txt") + ler(projeto / "b.txt"), depoisDaPessoa) << "nothing of the AI's was written";
    EXPECT_EQ(ler(fs::path(area->caminho) / "a.txt"), "da IA\n") << "the area is preserved";
    EXPECT_FALSE(area->aplicada);
  }
}

TEST_F(AreaGit, ODestinoEscolheOTipoDaArea) {
  struct Caso {
    const char* nome;
    std::function<void(AreasTeste&)> preparar;
    const char* tipo; // empty: no area
  };
  const std::vector<Caso> casos = {
      {"repositório limpo", [](AreasTeste& t) { t.criarRepositorio(); }, "worktree"},
      {"repositório com trabalho da pessoa",
       [](AreasTeste& t) {
         t.criarRepositorio();
         escrever(t.projeto / "pessoa.txt", "x\n");
       },
       "cofre"},
      {"arquivo rastreado editado pela pessoa",
       [](AreasTeste& t) {
         t.criarRepositorio();
         escrever(t.projeto / ".gitignore", "node_modules/\nbuild/\n");
       },
       "cofre"},
      {"pasta sem git", [](AreasTeste& t) { t.criarPasta(); }, "cofre"},
      {"subpasta de um repositório",
       [](AreasTeste& t) {
         t.criarRepositorio();
         t.registro.caminho = (t.projeto / "sub").string();
       },
       "cofre"},
      {"repositório sem commits e sem arquivos",
       [](AreasTeste& t) { git(t.projeto, "init -q"); },
       ""},
      {"repositório sem commits com um arquivo",
       [](AreasTeste& t) {
         git(t.projeto, "init -q");
         escrever(t.projeto / "x.txt", "x\n");
       },
       "cofre"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove_all(projeto);
    fs::create_directories(projeto);
    registro.caminho = projeto.string();
    caso.preparar(*this);
    auto area = preparar();
    if (!*caso.tipo) {
      EXPECT_FALSE(area);
      continue;
    }
    ASSERT_TRUE(area);
    EXPECT_EQ(area->tipo(), caso.tipo);
    if (const auto* naArvore = dynamic_cast<const AreaIsoladaGit*>(area.get())) {
      EXPECT_EQ(naArvore->commitBase + "\n", git(projeto, "rev-parse HEAD"));
    }
  }
  zerezi::Projeto remoto = registro;
  remoto.onde = zerezi::OndeMora::ssh;
  EXPECT_FALSE(base::rodar(IsolamentoGit::preparar(remoto, "t", false, 15, false, areas.string())));
}

TEST_F(AreaGit, UmRemotoInalcancavelNaoImpedeAArea) {
  criarRepositorio();
  git(projeto, "remote add origem '" + (base / "nao-existe.git").string() + "'");
  auto area = base::rodar(IsolamentoGit::preparar(registro, "t", true, 15, false, areas.string()));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->tipo(), "worktree");
}

TEST_F(AreaGit, OCheckpointVinculadoPrendeOQueAPromocaoEscreve) {
  criarRepositorio();
  auto area = std::dynamic_pointer_cast<AreaIsoladaGit>(preparar());
  ASSERT_TRUE(area);
  escrever(fs::path(area->caminho) / "a.txt", "da IA\n");
  zerezi::CheckpointDoTurno cp;
  cp.id = "t";
  zerezi::ArquivoDoCheckpoint antigo;
  // Recorded under the area folder: it is bound to its real destination.
  antigo.caminho = area->caminho + "/a.txt";
  antigo.hashDepois = zerezi::impressaoDosBytes(std::vector<std::uint8_t>{'d', 'a', ' ', 'I', 'A', '\n'});
  cp.arquivos.push_back(antigo);
  area->vincularCheckpoint(cp);
  ASSERT_TRUE(area->hashesDoCheckpoint);
  EXPECT_TRUE(area->hashesDoCheckpoint->contains(projeto.string() + "/a.txt"));

  zerezi::CheckpointDoTurno duplo = cp;
  zerezi::ArquivoDoCheckpoint outro = antigo;
  outro.caminho = projeto.string() + "/a.txt";
  outro.hashDepois = "-";
  duplo.arquivos.push_back(outro);
  try {
    area->vincularCheckpoint(duplo);
    ADD_FAILURE() << "two expectations for one file";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "checkpoint_duplicate_path");
  }
  EXPECT_EQ(area->hashesDoCheckpoint->size(), 1u) << "a refused binding leaves the maps";

  // An edit in the area after the checkpoint was taken stops promotion.
  escrever(fs::path(area->caminho) / "a.txt", "mudou depois\n");
  const auto i = base::rodar(area->inspecionar(true));
  EXPECT_FALSE(i.podeAplicar);
  EXPECT_NE(falhaDe(area->aplicar()), "");
  EXPECT_EQ(ler(projeto / "a.txt"), "alfa\n");
}

TEST_F(AreaGit, MaisDeCemMudancasNaoSaoPromovidas) {
  criarRepositorio();
  auto area = preparar();
  ASSERT_TRUE(area);
  for (int i = 0; i < 101; ++i) escrever(fs::path(area->caminho) / ("n/" + std::to_string(i) + ".txt"), "x\n");
  const auto i = base::rodar(area->inspecionar(true));
  EXPECT_EQ(i.mudancas.size(), 101u);
  EXPECT_FALSE(i.podeAplicar);
  EXPECT_EQ(i.motivo, "As alterações não encaixam mais no projeto de destino.");
  EXPECT_FALSE(fs::exists(projeto / "n"));
}

void mudarHora(const fs::path& p, int segundos) {
  struct timeval tv[2] = {{segundos, 0}, {segundos, 0}};
  ::utimes(p.c_str(), tv);
}

TEST_F(AreaGit, ALimpezaTiraAsLimpasMaisAntigasEGuardaAsPreservadas) {
  criarRepositorio();
  std::vector<std::string> feitas;
  for (int i = 0; i < 5; ++i) {
    auto a = preparar("t" + std::to_string(i));
    ASSERT_TRUE(a);
    feitas.push_back(a->caminho);
    mudarHora(a->caminho, 1000000 + i * 100);
  }
  // A plain folder (no git: its status fails) and an area with changes.
  fs::create_directories(areas / "solta");
  mudarHora(areas / "solta", 10);
  escrever(fs::path(feitas[1]) / "a.txt", "mudada\n");
  mudarHora(feitas[1], 1000100);

  auto lista = base::rodar(IsolamentoGit::listar(areas.string()));
  ASSERT_EQ(lista.size(), 6u);
  EXPECT_EQ(lista.front().caminho, feitas[4]) << "newest first";
  for (const auto& w : lista) {
    SCOPED_TRACE(w.caminho);
    const bool esperada = w.caminho == feitas[1] || w.caminho == (areas / "solta").string();
    EXPECT_EQ(w.preservada, esperada);
    EXPECT_EQ(w.worktreeGit, w.caminho != (areas / "solta").string());
  }

  // Clean ones: 4, 3, 2, 0; two stay.
  EXPECT_EQ(base::rodar(IsolamentoGit::limparAntigas(areas.string(), 2)), 2);
  EXPECT_TRUE(fs::exists(feitas[4]));
  EXPECT_TRUE(fs::exists(feitas[3]));
  EXPECT_FALSE(fs::exists(feitas[2]));
  EXPECT_FALSE(fs::exists(feitas[0]));
  EXPECT_TRUE(fs::exists(feitas[1])) << "changes are never removed";
  EXPECT_TRUE(fs::exists(areas / "solta"));
  EXPECT_EQ(git(projeto, "worktree list").find(feitas[0]), std::string::npos) << "git forgets the removed ones";
  EXPECT_FALSE(base::rodar(IsolamentoGit::remover(lista[1].caminho == feitas[1] ? lista[1] : lista[2])));
  EXPECT_EQ(base::rodar(IsolamentoGit::limparAntigas(areas.string(), 0)), 0) << "0 means 15";
  EXPECT_TRUE(base::rodar(IsolamentoGit::listar((base / "nenhuma").string())).empty());
}

// A running turn keeps its area: clean as it starts, it is still refused by
// hand and by the clean-up another turn's start runs, until the turn lets go.
TEST_F(AreaGit, AAreaDeUmTurnoEmAndamentoNaoERemovidaAteEleSoltar) {
  criarRepositorio();
  auto doTurno = preparar("t-andamento");
  ASSERT_TRUE(doTurno);
  const std::string caminho = doTurno->caminho;
  mudarHora(caminho, 1000000);
  {
    auto outra = preparar("t-terminada");
    ASSERT_TRUE(outra);
    mudarHora(outra->caminho, 1000100);
  }
  EXPECT_TRUE(IsolamentoGit::emUso(caminho));
  EXPECT_TRUE(IsolamentoGit::emUso(caminho + "/")) << "the same folder however it is written";
  auto lista = base::rodar(IsolamentoGit::listar(areas.string()));
  ASSERT_EQ(lista.size(), 2u);
  ASSERT_EQ(lista[1].caminho, caminho);
  EXPECT_FALSE(lista[1].preservada) << "nothing changed in it yet";

  EXPECT_FALSE(base::rodar(IsolamentoGit::remover(lista[1])));
  EXPECT_EQ(base::rodar(IsolamentoGit::limparAntigas(areas.string(), 1)), 0);
  EXPECT_TRUE(fs::exists(fs::path(caminho) / "a.txt"));
  EXPECT_NE(git(projeto, "worktree list").find(caminho), std::string::npos);

  doTurno.reset();
  EXPECT_FALSE(IsolamentoGit::emUso(caminho));
  EXPECT_TRUE(base::rodar(IsolamentoGit::remover(lista[1])));
  EXPECT_FALSE(fs::exists(caminho));
}

TEST(NomesDaArea, NomeSeguroEDestinoLegado) {
  EXPECT_EQ(IsolamentoGit::_nomeSeguro("a/b c"), "a-b-c");
  EXPECT_EQ(IsolamentoGit::_nomeSeguro(""), "tarefa");
  EXPECT_EQ(IsolamentoGit::_nomeSeguro(std::string(40, 'x')), std::string(32, 'x'));
  struct Caso {
    const char* caminho;
    const char* antiga;
    const char* real;
    std::optional<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"/areas/v/x/y.txt", "/areas/v", "/p", "/p/x/y.txt"},
      {"/areas/v", "/areas/v", "/p", std::nullopt},
      {"/areas/w/x.txt", "/areas/v", "/p", std::nullopt},
      {"/areas/v/../v2/x.txt", "/areas/v", "/p", std::nullopt},
      {"", "/areas/v", "/p", std::nullopt},
      {"/areas/v/x", " ", "/p", std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caminho);
    EXPECT_EQ(IsolamentoGit::destinoRealLegado(c.caminho, c.antiga, c.real), c.esperado);
  }
  zerezi::AreaIsoladaCopia a;
  a.caminho = "/areas/v";
  a.raizReal = "/p";
  EXPECT_EQ(a.noProjetoReal(""), "");
  EXPECT_EQ(a.noProjetoReal("em /areas/v/a e /areas/v/b"), "em /p/a e /p/b");
}

// Inspections queued behind each other run one at a time, in order: the
// final one, asked for while three are still queued and the first is still
// writing its result, starts only after them, and none meets another's
// index lock.
TEST_F(AreaGit, InspecoesDaAreaCorremUmaDeCadaVezNaOrdemPedida) {
  criarRepositorio();
  auto area = preparar();
  ASSERT_TRUE(area);
  const fs::path a(area->caminho);
  std::vector<std::string> eventos;
  for (int i = 1; i <= 3; ++i) {
    escrever(a / ("novo" + std::to_string(i) + ".txt"), "n\n");
    zerezi::AreaIsoladaDeTarefa::inspecionarAoFundo(
        area, [&eventos, i](zerezi::InspecaoDaAreaIsolada r) -> base::Tarefa<void> {
          eventos.push_back("inicio " + std::to_string(i) + ": " + std::to_string(r.mudancas.size()));
          // Still this inspection's turn while its result is written down.
          if (i == 1) co_await base::esperar(std::chrono::milliseconds(300));
          eventos.push_back("fim " + std::to_string(i));
        });
  }
  EXPECT_EQ(area->inspecoesPendentes(), 3u);
  const auto final = base::rodar(area->inspecionarNaVez(true));
  eventos.push_back("final: " + std::to_string(final.mudancas.size()));
  EXPECT_TRUE(final.podeAplicar) << final.motivo;
  EXPECT_EQ(eventos, (std::vector<std::string>{"inicio 1: 3", "fim 1", "inicio 2: 3", "fim 2", "inicio 3: 3", "fim 3",
                                               "final: 3"}));
  EXPECT_EQ(area->inspecoesPendentes(), 0u);
  const auto escritos = base::rodar(area->aplicarNaVez());
  EXPECT_EQ(escritos.size(), 3u);
  EXPECT_EQ(ler(projeto / "novo3.txt"), "n\n");
}

} // namespace
