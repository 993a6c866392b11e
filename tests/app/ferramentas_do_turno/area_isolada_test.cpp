// Safe editing end to end: a real coding turn over the fake provider works
// in an isolated area — a detached worktree of a clean repository, a copy
// of any other folder — the person's folder, branch and HEAD stay as they
// were while it runs, and its change is promoted at the end.
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

class AreaIsolada : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    pasta = raiz_ + "/projeto";
    areas = raiz_ + "/areas";
    fs::create_directories(pasta + "/node_modules/lib");
    teste::escreverArquivo(pasta + "/a.txt", "alfa\nbeta\n");
    teste::escreverArquivo(pasta + "/node_modules/lib/x.js", "x\n");
    zerezi::Projetos::instance().usar(*store);
    base::rodar(store->setIsolamentoGit(true));
    base::rodar(store->setRaizWorktrees(areas));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "escrever_arquivo",
                          "editar_arquivo", "aplicar_patch", "remover_arquivo", "editar_notebook"})
      registradas.push_back(n);
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
  }
  void TearDown() override {
    zerezi::Permissoes::instance().aoPerguntar = {};
    FerramentasTeste::TearDown();
  }

  void abrirProjeto() {
    zerezi::Projeto p;
    p.nome = "projeto";
    p.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(p));
    conversa.projeto = "projeto";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
  }

  const zerezi::Message* respostaDe(const std::vector<zerezi::Message>& ms) {
    for (auto it = ms.rbegin(); it != ms.rend(); ++it)
      if (it->role == "assistant") return &*it;
    return nullptr;
  }

  std::string pasta, areas;
};

TEST_F(AreaIsolada, OTurnoEditaNaAreaEOProjetoDaPessoaFicaComoEstava) {
  struct Caso {
    const char* nome;
    // Makes the person's folder what the case needs.
    std::function<void(const std::string&)> preparar;
    const char* tipo;
  };
  const std::vector<Caso> casos = {
      {"repositório limpo",
       [](const std::string& p) {
         teste::saidaDoGit(p, "init -q -b principal");
         teste::saidaDoGit(p, "config user.email pessoa@exemplo.com");
         teste::saidaDoGit(p, "config user.name Pessoa");
         teste::saidaDoGit(p, "add a.txt");
         teste::saidaDoGit(p, "commit -q -m inicial");
         teste::escreverArquivo(p + "/.git/info/exclude", "node_modules/\n");
       },
       "worktree"},
      {"repositório com trabalho da pessoa",
       [](const std::string& p) {
         teste::saidaDoGit(p, "init -q -b principal");
         teste::saidaDoGit(p, "config user.email pessoa@exemplo.com");
         teste::saidaDoGit(p, "config user.name Pessoa");
         teste::saidaDoGit(p, "add a.txt");
         teste::saidaDoGit(p, "commit -q -m inicial");
         teste::escreverArquivo(p + "/pessoa.txt", "da pessoa\n");
       },
       "cofre"},
      {"pasta sem git", [](const std::string&) {}, "cofre"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove_all(pasta + "/.git");
    fs::remove(pasta + "/pessoa.txt");
    teste::escreverArquivo(pasta + "/a.txt", "alfa\nbeta\n");
    caso.preparar(pasta);
    const std::string head = teste::saidaDoGit(pasta, "rev-parse HEAD");
    const std::string ramo = teste::saidaDoGit(pasta, "rev-parse --abbrev-ref HEAD");
    const std::string status = teste::saidaDoGit(pasta, "status --porcelain");
    conversa = gravarConversa(caso.nome, 2000 + static_cast<int>(&caso - casos.data()));
    abrirProjeto();
    provedor.esquecerPedidos();
    // What the person's folder holds while the turn runs, seen when the
    // model is asked again after its edit.
    std::string durante;
    int rodada = 0;
    provedor.responder("POST", "/v1/chat/completions", [&](const fakes::PedidoAoProvedor&) {
      if (rodada++ == 0)
        return chamadas({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "BETA"}}}});
      durante = teste::lerArquivo(pasta + "/a.txt") + teste::saidaDoGit(pasta, "rev-parse HEAD") +
                teste::saidaDoGit(pasta, "rev-parse --abbrev-ref HEAD") + teste::saidaDoGit(pasta, "status --porcelain");
      return resposta({"Pronto."});
    });

    base::rodar(estado->sendEm(conversa.id(), "Troque beta por BETA em a.txt."));
    ASSERT_TRUE(teste::esperarAte(
        [&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
    const auto ms = linhas(conversa.id());
    const zerezi::Message* r = respostaDe(ms);
    ASSERT_TRUE(r && r->execucao);

    // Nothing reached the person's folder while the turn ran.
    EXPECT_EQ(durante, "alfa\nbeta\n" + head + ramo + status);

    // The model was told where it works, and its tool ran in the area.
    const auto& pedidos = provedor.pedidos();
    ASSERT_GE(pedidos.size(), 2u);
    EXPECT_NE(pedidos[0].corpo.find("Esta tarefa está numa área Git isolada."), std::string::npos);
    const auto editado = pedidos[1].corpo.find("Editado: " + areas + "/");
    ASSERT_NE(editado, std::string::npos);
    const std::string area = pedidos[1].corpo.substr(editado + 9, pedidos[1].corpo.find("/a.txt", editado) - editado - 9);
    EXPECT_EQ(fs::path(area).parent_path(), fs::path(areas));

    // At the end the change is promoted: the record says so, the area is
    // gone, and the checkpoint can undo the promoted file.
    const auto& e = *r->execucao;
    EXPECT_EQ(r->status, "completed") << r->error.value_or("");
    EXPECT_EQ(e.tipoAreaIsolada, caso.tipo);
    EXPECT_EQ(fs::path(area).filename(), e.rotuloAreaIsolada);
    EXPECT_EQ(e.destinoDaTarefa, "projeto");
    EXPECT_FALSE(e.edicaoDireta);
    EXPECT_EQ(e.estadoDaPromocao, "aplicada");
    EXPECT_EQ(e.mudancasNaArea, std::vector<std::string>{"M\ta.txt"});
    EXPECT_FALSE(motorDeTurnos(*estado).areasIsoladas.contains(r->id()));
    EXPECT_FALSE(fs::exists(area));
    ASSERT_TRUE(e.checkpoint);
    const auto cp = zerezi::CheckpointDoTurno::fromJson(e.checkpoint->json());
    ASSERT_TRUE(cp);
    bool protegido = false;
    for (const auto& a : cp->arquivos) protegido |= a.caminho == pasta + "/a.txt" && a.existia && a.foiAlterado();
    EXPECT_TRUE(protegido) << e.checkpoint->json().dump();

    EXPECT_EQ(teste::lerArquivo(pasta + "/a.txt"), "alfa\nBETA\n");
    EXPECT_EQ(teste::lerArquivo(pasta + "/node_modules/lib/x.js"), "x\n");
    EXPECT_EQ(teste::saidaDoGit(pasta, "rev-parse HEAD"), head);
    EXPECT_EQ(teste::saidaDoGit(pasta, "rev-parse --abbrev-ref HEAD"), ramo);
    if (std::string(caso.tipo) == "cofre" && !head.empty()) {
      EXPECT_TRUE(fs::exists(pasta + "/pessoa.txt")) << "the person's own work stays";
    }
  }
}

TEST_F(AreaIsolada, UmaMudancaDaPessoaDuranteOTurnoBloqueiaAPromocaoEGuardaAArea) {
  struct Caso {
    const char* nome;
    bool git;
    const char* motivo;
  };
  const std::vector<Caso> casos = {
      {"worktree", true, "isolamento_git: O projeto de destino mudou durante a tarefa."},
      {"cofre", false, "isolamento_git: O projeto de destino mudou durante a tarefa."},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    fs::remove_all(pasta + "/.git");
    teste::escreverArquivo(pasta + "/a.txt", "alfa\nbeta\n");
    if (caso.git) {
      teste::saidaDoGit(pasta, "init -q -b principal");
      teste::saidaDoGit(pasta, "config user.email pessoa@exemplo.com");
      teste::saidaDoGit(pasta, "config user.name Pessoa");
      teste::escreverArquivo(pasta + "/.git/info/exclude", "node_modules/\n");
      teste::saidaDoGit(pasta, "add a.txt");
      teste::saidaDoGit(pasta, "commit -q -m inicial");
    }
    conversa = gravarConversa(caso.nome, 3000 + static_cast<int>(&caso - casos.data()));
    abrirProjeto();
    int rodada = 0;
    provedor.responder("POST", "/v1/chat/completions", [&](const fakes::PedidoAoProvedor&) {
      if (rodada++ == 0)
        return chamadas({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "IA"}}}});
      // The person saves the same file while the turn runs.
      teste::escreverArquivo(pasta + "/a.txt", "alfa\nda pessoa\n");
      return resposta({"Pronto."});
    });
    base::rodar(estado->sendEm(conversa.id(), "Troque beta por IA em a.txt."));
    ASSERT_TRUE(teste::esperarAte(
        [&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
    const auto ms = linhas(conversa.id());
    const zerezi::Message* r = respostaDe(ms);
    ASSERT_TRUE(r && r->execucao);
    const auto& e = *r->execucao;
    EXPECT_EQ(r->status, "blocked");
    EXPECT_EQ(r->error.value_or(""), caso.motivo);
    EXPECT_EQ(r->error.value_or("").find(areas), std::string::npos) << "the area is named by its label, not its folder";
    EXPECT_EQ(e.estadoDaPromocao, "conflito");
    EXPECT_TRUE(e.podeRetomar());
    EXPECT_EQ(e.pontoSeguro, "Área temporária do Zerezi · " + e.rotuloAreaIsolada);
    EXPECT_EQ(teste::lerArquivo(pasta + "/a.txt"), "alfa\nda pessoa\n") << "the person's edit wins";
    ASSERT_TRUE(motorDeTurnos(*estado).areasIsoladas.contains(r->id()));
    EXPECT_EQ(teste::lerArquivo(motorDeTurnos(*estado).areasIsoladas.at(r->id()) + "/a.txt"), "alfa\nIA\n")
        << "the area is kept for a resume";
  }
}

TEST_F(AreaIsolada, UmTurnoQueNaoTerminaGuardaAAreaSemTocarOProjeto) {
  conversa = gravarConversa("falhou", 4000);
  abrirProjeto();
  roteiro({chamadas({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "X"}}}}),
           fakes::RoteiroDaResposta::inteira(400, R"({"error":{"message":"pedido recusado"}})")});
  base::rodar(estado->sendEm(conversa.id(), "Troque beta por X em a.txt."));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
  const auto ms = linhas(conversa.id());
  const zerezi::Message* r = respostaDe(ms);
  ASSERT_TRUE(r && r->execucao);
  EXPECT_NE(r->status, "completed");
  const auto& e = *r->execucao;
  EXPECT_EQ(e.estadoDaPromocao, "preservada");
  EXPECT_EQ(e.mudancasNaArea, std::vector<std::string>{"M\ta.txt"}) << "the change list is kept for the resume";
  EXPECT_TRUE(e.podeRetomar());
  EXPECT_EQ(teste::lerArquivo(pasta + "/a.txt"), "alfa\nbeta\n");
  ASSERT_TRUE(motorDeTurnos(*estado).areasIsoladas.contains(r->id()));
  EXPECT_EQ(teste::lerArquivo(motorDeTurnos(*estado).areasIsoladas.at(r->id()) + "/a.txt"), "alfa\nX\n");
}

TEST_F(AreaIsolada, UmRepositorioSemCommitsNaoTemAreaEOTurnoParaAntesDeTocarOProjeto) {
  teste::saidaDoGit(pasta, "init -q -b principal");
  teste::escreverArquivo(pasta + "/.git/info/exclude", "*\n");
  abrirProjeto();
  roteiro({chamadas({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "X"}}}}),
           resposta({"Pronto."})});
  base::rodar(estado->sendEm(conversa.id(), "Troque beta por X em a.txt."));
  ASSERT_TRUE(teste::esperarAte(
      [&] { return linhas(conversa.id()).size() == 2 && !motorDeTurnos(*estado)._sessaoDe(conversa.id()).gerando; }));
  const auto ms = linhas(conversa.id());
  const zerezi::Message* r = respostaDe(ms);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, "failed");
  EXPECT_EQ(r->error.value_or(""), "O modo seguro não conseguiu criar uma área isolada. A tarefa foi interrompida "
                                   "antes de tocar o projeto real.");
  EXPECT_TRUE(provedor.pedidos().empty());
  EXPECT_EQ(teste::lerArquivo(pasta + "/a.txt"), "alfa\nbeta\n");
}

// Each file write of a turn in a worktree area queues an inspection that
// keeps the record's change list current; the last round's three writes end
// the turn with their inspections still queued, and the final inspection
// and the promotion come after them.
TEST_F(AreaIsolada, AListaDeMudancasAcompanhaCadaEscritaEAInspecaoFinalEsperaAsPendentes) {
  teste::saidaDoGit(pasta, "init -q -b principal");
  teste::saidaDoGit(pasta, "config user.email pessoa@exemplo.com");
  teste::saidaDoGit(pasta, "config user.name Pessoa");
  teste::escreverArquivo(pasta + "/.git/info/exclude", "node_modules/\n");
  teste::saidaDoGit(pasta, "add a.txt");
  teste::saidaDoGit(pasta, "commit -q -m inicial");
  abrirProjeto();
  auto& motor = motorDeTurnos(*estado);
  // The list as the task record holds it once the queued inspections are done.
  std::vector<std::vector<std::string>> vistas;
  auto observar = [&] {
    auto& s = motor._sessaoDe(conversa.id());
    EXPECT_TRUE(s.areaIsolada);
    if (!s.areaIsolada || !s.viva || !s.viva->execucao) return;
    EXPECT_TRUE(teste::esperarAte([&] { return s.areaIsolada->inspecoesPendentes() == 0; }));
    vistas.push_back(s.viva->execucao->mudancasNaArea);
  };
  int rodada = 0;
  provedor.responder("POST", "/v1/chat/completions", [&](const fakes::PedidoAoProvedor&) {
    switch (rodada++) {
    case 0:
      return chamadas({{"c1", "editar_arquivo", {{"caminho", "a.txt"}, {"trecho_antigo", "beta"}, {"trecho_novo", "B"}}}});
    case 1:
      observar();
      return chamadas({{"c2", "escrever_arquivo", {{"caminho", "b.txt"}, {"conteudo", "b\n"}}}});
    case 2:
      observar();
      // The turn ends right after these: the final inspection finds them queued.
      return chamadas({{"c3", "escrever_arquivo", {{"caminho", "src/c.txt"}, {"conteudo", "c\n"}}},
                       {"c4", "escrever_arquivo", {{"caminho", "d.txt"}, {"conteudo", "d\n"}}},
                       {"c5", "editar_arquivo", {{"caminho", "b.txt"}, {"trecho_antigo", "b"}, {"trecho_novo", "bb"}}}});
    default: return resposta({"Pronto."});
    }
  });
  base::rodar(estado->sendEm(conversa.id(), "Edite a.txt e crie b, c e d."));
  // Three writes and the final inspection: slow under the sanitizers.
  ASSERT_TRUE(teste::esperarAte(
      [&] { return linhas(conversa.id()).size() == 2 && !motor._sessaoDe(conversa.id()).gerando; }, 30s));
  const auto ms = linhas(conversa.id());
  const zerezi::Message* r = respostaDe(ms);
  ASSERT_TRUE(r && r->execucao);
  const std::vector<std::string> todas = {"M\ta.txt", "A\tb.txt", "A\td.txt", "A\tsrc/c.txt"};
  ASSERT_EQ(vistas.size(), 2u);
  EXPECT_EQ(vistas[0], std::vector<std::string>{"M\ta.txt"});
  EXPECT_EQ(vistas[1], (std::vector<std::string>{"M\ta.txt", "A\tb.txt"}));
  EXPECT_EQ(r->status, "completed") << r->error.value_or("");
  EXPECT_EQ(r->error.value_or("").find("index.lock"), std::string::npos);
  EXPECT_EQ(r->execucao->estadoDaPromocao, "aplicada");
  EXPECT_EQ(r->execucao->mudancasNaArea, todas);
  for (const auto& [arquivo, conteudo] : std::vector<std::pair<std::string, std::string>>{
           {"a.txt", "alfa\nB\n"}, {"b.txt", "bb\n"}, {"src/c.txt", "c\n"}, {"d.txt", "d\n"}})
    EXPECT_EQ(teste::lerArquivo(pasta + "/" + arquivo), conteudo) << arquivo;
}

} // namespace
