// Undoing an AI turn from its answer, on a real git repository, with a vault
// filled the way the file tools fill it (the turn's id is the answer's id).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/turnos/mensagens/revisao_de_edicoes.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"
#include "textos/idioma.hpp"

namespace {

namespace fs = std::filesystem;
using zerezi::Bytes;
using zerezi::CheckpointDoTurno;
using zerezi::EscolhaNoConflito;
using Json = nlohmann::ordered_json;

std::string lerTudo(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void gravarTudo(const std::string& p, const std::string& texto) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << texto;
}
Bytes bytesDoDesfazer(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string gitNoRepo(const std::string& pasta, const std::string& args) {
  const std::string cmd = "git -C '" + pasta + "' " + args + " 2>&1";
  std::string saida;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
    pclose(p);
  }
  return saida;
}

class DesfazerTurno : public teste::OperacoesTeste {
protected:
  void SetUp() override {
    OperacoesTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    repo = raiz_ + "/repo";
    fs::create_directories(repo);
    gitNoRepo(repo, "init -q -b principal");
    gitNoRepo(repo, "config user.email t@t");
    gitNoRepo(repo, "config user.name t");
    gravarTudo(repo + "/a.txt", "um\n");
    gravarTudo(repo + "/b.bin", std::string("\0\x01\xff\r\n", 5));
    gravarTudo(repo + "/meu.txt", "da pessoa\n");
    gitNoRepo(repo, "add -A");
    gitNoRepo(repo, "commit -q -m inicio");
    // The person's own uncommitted work, in a file the turn never touches.
    gravarTudo(repo + "/meu.txt", "da pessoa, sem commit\n");
    zerezi::Projeto p;
    p.nome = "proj";
    p.caminho = repo;
    base::rodar(zerezi::Projetos::instance().abrir(p));
    cofre = std::make_unique<zerezi::Checkpoints>(raiz_ + "/cofre");
    turno.reset();
    cabecaAntes = gitNoRepo(repo, "rev-parse HEAD");
  }
  void TearDown() override {
    zerezi::Projetos::instance().usar(*store);
    OperacoesTeste::TearDown();
  }

  // One AI edit as the tools make it: the pre-image first, then the write,
  // then the after state.
  void editar(const std::string& nome, const std::string& novo) {
    const std::string c = repo + "/" + nome;
    const bool existia = fs::exists(c);
    turno = base::rodar(cofre->guardarAntes(turno, existia ? bytesDoDesfazer(lerTudo(c)) : Bytes{}, c, existia, "a1"));
    gravarTudo(c, novo);
    cofre->guardarDepois(*turno, c, bytesDoDesfazer(novo));
  }

  // The turn's edits and its answer "a1", carrying the checkpoint.
  zerezi::Conversation turnoQueEditou(const std::string& projeto = "proj", bool comprovado = false) {
    editar("a.txt", "um\ndois\n");
    editar("b.bin", "trocado");
    editar("novo.txt", "criado pela IA\n");
    auto c = gravarConversa("Conversa", 1000, projeto);
    zerezi::Message q("q1", c.id(), "user", {zerezi::ContentPart::text("mude")}, 1000, 1000);
    zerezi::Message a("a1", c.id(), "assistant", {zerezi::ContentPart::text("feito")}, 1100, 1100);
    q.status = a.status = "completed";
    Json j = {{"etapa", "concluida"}, {"pedido", "mude"}, {"evidencias", {"Editei a.txt"}},
              {"checkpoint", turno->toJson()}};
    if (comprovado)
      j["comprovante"] = {{"estado", "concluida"},     {"tipo", "alteracao_codigo"},
                          {"persistencia_confirmada", true}, {"acoes_confirmadas", 3},
                          {"arquivos_persistidos", {"a.txt"}}, {"verificacoes", {"ctest"}}};
    a.execucao = zerezi::ExecucaoDaTarefa::fromJson(j.dump());
    base::rodar(db->upsertMessage(q));
    base::rodar(db->upsertMessage(a));
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return c;
  }

  zerezi::ResultadoDeRestauracao desfazer(const zerezi::Conversation& c, zerezi::OpcoesDaRevisao o = {}) {
    o.cofre = cofre.get();
    return base::rodar(zerezi::desfazerTurno(*estado, c.id(), "a1", std::move(o)));
  }

  Json execucaoGravada(const std::string& conversa) {
    for (const auto& m : linhas(conversa))
      if (m.id() == "a1") return m.execucao->toJson();
    return {};
  }

  void esperarOsBytesDeAntes() {
    EXPECT_EQ(lerTudo(repo + "/a.txt"), "um\n");
    EXPECT_EQ(lerTudo(repo + "/b.bin"), std::string("\0\x01\xff\r\n", 5));
    EXPECT_FALSE(fs::exists(repo + "/novo.txt")) << "a file the turn created goes away";
  }

  std::string repo;
  std::string cabecaAntes;
  std::unique_ptr<zerezi::Checkpoints> cofre;
  std::optional<CheckpointDoTurno> turno;
};

TEST_F(DesfazerTurno, PutsEveryByteBackAndLeavesThePersonsWorkTheBranchAndHead) {
  auto c = turnoQueEditou();
  int avisos = 0;
  auto ouvinte = nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  const auto r = desfazer(c);
  nucleo(*estado).removerOuvinte(ouvinte);

  EXPECT_TRUE(r.concluiu());
  EXPECT_EQ(r.restaurados.size(), 3u);
  esperarOsBytesDeAntes();
  EXPECT_EQ(lerTudo(repo + "/meu.txt"), "da pessoa, sem commit\n");
  EXPECT_EQ(gitNoRepo(repo, "status --porcelain"), " M meu.txt\n");
  EXPECT_EQ(gitNoRepo(repo, "rev-parse HEAD"), cabecaAntes);
  EXPECT_EQ(gitNoRepo(repo, "branch --show-current"), "principal\n");
  EXPECT_EQ(gitNoRepo(repo, "stash list"), "");

  const Json j = execucaoGravada(c.id());
  EXPECT_EQ(j["etapa"], "desfeita");
  EXPECT_EQ(j["pendencias"], Json::array());
  EXPECT_EQ(j["evidencias"], (Json{"Editei a.txt", "3 arquivo(s) restaurado(s) pela pessoa."}));
  EXPECT_GT(j["atualizada_em"].get<std::int64_t>(), 1100);
  EXPECT_FALSE(CheckpointDoTurno::fromJson(j["checkpoint"])->podeDesfazer()) << "the card stops offering undo";
  EXPECT_EQ(carregada("a1").execucao->toJson(), j) << "the open list holds what was stored";
  EXPECT_GT(carregada("a1").updatedAt, 1100);
  EXPECT_GT(avisos, 0);
}

// The vault restores all of a turn or nothing; the person decides about a
// file they changed after it, and nothing of theirs goes unasked.
TEST_F(DesfazerTurno, AFileChangedAfterTheTurnIsReportedAndKeptUntilThePersonChooses) {
  struct Caso {
    const char* nome;
    EscolhaNoConflito escolha;
    std::string aDepois;
    std::vector<std::string> mantidos;
  };
  const std::vector<Caso> casos = {
      {"keep mine", EscolhaNoConflito::manter, "um\ndois\ne meu\n", {"a.txt"}},
      {"put back", EscolhaNoConflito::sobrescrever, "um\n", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    auto c = turnoQueEditou();
    gravarTudo(repo + "/a.txt", "um\ndois\ne meu\n");

    const auto r = desfazer(c);
    EXPECT_FALSE(r.concluiu());
    EXPECT_EQ(r.conflitos, std::vector<std::string>{repo + "/a.txt"});
    EXPECT_TRUE(r.restaurados.empty());
    EXPECT_EQ(lerTudo(repo + "/a.txt"), "um\ndois\ne meu\n") << "never overwritten silently";
    EXPECT_EQ(lerTudo(repo + "/b.bin"), "trocado") << "nothing of the turn is restored while one file conflicts";
    Json j = execucaoGravada(c.id());
    EXPECT_EQ(j["etapa"], "bloqueada");
    EXPECT_EQ(j["pendencias"], (Json{"Não sobrescrevi 1 arquivo(s) que mudaram depois do turno."}));

    const auto r2 = desfazer(c, {.escolhas = {{repo + "/a.txt", caso.escolha}}});
    EXPECT_TRUE(r2.concluiu());
    EXPECT_EQ(lerTudo(repo + "/a.txt"), caso.aDepois);
    EXPECT_EQ(lerTudo(repo + "/b.bin"), std::string("\0\x01\xff\r\n", 5));
    EXPECT_FALSE(fs::exists(repo + "/novo.txt"));
    EXPECT_EQ(r2.mantidos.size(), caso.mantidos.size());
    j = execucaoGravada(c.id());
    EXPECT_EQ(j["etapa"], "desfeita");
    EXPECT_EQ(j["pendencias"], Json::array());
    EXPECT_EQ(gitNoRepo(repo, "rev-parse HEAD"), cabecaAntes);
  }
}

TEST_F(DesfazerTurno, RefusalsTouchNoFileAndStoreNothing) {
  struct Caso {
    const char* nome;
    std::function<void(zerezi::Conversation&)> preparar;
    std::string mensagem;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"busy conversation", [&](zerezi::Conversation& c) { motorDeTurnos(*estado)._preparando.insert(c.id()); }, "a1",
       zerezi::t("Aguarde a resposta terminar antes de revisar alterações.")},
      {"no such answer", [](zerezi::Conversation&) {}, "a9", "Esta resposta não tem alterações protegidas."},
      {"an answer without a checkpoint", [](zerezi::Conversation&) {}, "q1",
       "Esta resposta não tem alterações protegidas."},
      {"project not on this device",
       [&](zerezi::Conversation& c) {
         c.projeto = "sumido";
         base::rodar(db->upsertConversation(c));
         for (auto& x : estado->conversations)
           if (x.id() == c.id()) x.projeto = "sumido";
         if (estado->current) estado->current->projeto = "sumido";
       },
       "a1", "O projeto \"sumido\" não está disponível neste aparelho."},
      {"files door closed",
       [](zerezi::Conversation&) {
         base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::negar));
       },
       "a1", zerezi::t("Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões.")},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TearDown();
    SetUp();
    auto c = turnoQueEditou();
    caso.preparar(c);
    const Json antes = execucaoGravada(c.id());
    try {
      base::rodar(zerezi::desfazerTurno(*estado, c.id(), caso.mensagem, {.cofre = cofre.get()}));
      ADD_FAILURE() << "not refused";
    } catch (const zerezi::ErroDeEstado& e) {
      EXPECT_EQ(e.what(), caso.erro);
    }
    EXPECT_EQ(lerTudo(repo + "/a.txt"), "um\ndois\n");
    EXPECT_EQ(execucaoGravada(c.id()), antes);
    motorDeTurnos(*estado)._preparando.clear();
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::permitir));
  }
}

TEST_F(DesfazerTurno, OneFileAtATimeEndsTheTurnWhenTheLastGoesBack) {
  auto c = turnoQueEditou();
  auto um = [&](const std::string& nome) {
    return base::rodar(zerezi::desfazerArquivo(*estado, c.id(), "a1", repo + "/" + nome, {.cofre = cofre.get()}));
  };
  EXPECT_THROW(um("meu.txt"), zerezi::ErroDeEstado) << "a path outside the checkpoint";
  EXPECT_EQ(lerTudo(repo + "/meu.txt"), "da pessoa, sem commit\n");

  EXPECT_TRUE(um("a.txt").concluiu());
  EXPECT_EQ(lerTudo(repo + "/a.txt"), "um\n");
  EXPECT_EQ(lerTudo(repo + "/b.bin"), "trocado");
  Json j = execucaoGravada(c.id());
  EXPECT_EQ(j["etapa"], "concluida");
  EXPECT_EQ(j["evidencias"].back(), "Alteração rejeitada pela pessoa: " + repo + "/a.txt");

  gravarTudo(repo + "/b.bin", "da pessoa");
  EXPECT_FALSE(um("b.bin").concluiu());
  EXPECT_EQ(lerTudo(repo + "/b.bin"), "da pessoa");
  j = execucaoGravada(c.id());
  EXPECT_EQ(j["pendencias"].back(), "Não restaurei " + repo + "/b.bin porque ele mudou depois do turno.");

  gravarTudo(repo + "/b.bin", "trocado");
  EXPECT_TRUE(um("b.bin").concluiu());
  EXPECT_TRUE(um("novo.txt").concluiu());
  esperarOsBytesDeAntes();
  EXPECT_EQ(execucaoGravada(c.id())["etapa"], "desfeita");
}

TEST_F(DesfazerTurno, TheConversationsCheckpointsAreItsAnswersWithChangesNewestFirst) {
  auto c = turnoQueEditou();
  auto semMudanca = CheckpointDoTurno::fromJson(Json{{"id", "a2"}, {"arquivos", {{{"caminho", repo + "/a.txt"},
                                                                                  {"existia", true},
                                                                                  {"hash_antes", "x"}}}}});
  ASSERT_TRUE(semMudanca);
  zerezi::Message a2("a2", c.id(), "assistant", {zerezi::ContentPart::text("li")}, 1200, 1200);
  a2.execucao = zerezi::ExecucaoDaTarefa::fromJson(Json{{"checkpoint", semMudanca->toJson()}}.dump());
  zerezi::Message a3("a3", c.id(), "assistant", {zerezi::ContentPart::text("de novo")}, 1300, 1300);
  a3.execucao = zerezi::ExecucaoDaTarefa::fromJson(Json{{"checkpoint", turno->toJson()}}.dump());
  base::rodar(db->upsertMessage(a2));
  base::rodar(db->upsertMessage(a3));
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
  // It reads during a turn too.
  motorDeTurnos(*estado)._preparando.insert(c.id());
  const auto ms = base::rodar(zerezi::checkpointsDaConversa(*estado, c.id()));
  motorDeTurnos(*estado)._preparando.clear();
  std::vector<std::string> ids;
  for (const auto& m : ms) ids.push_back(m.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"a3", "a1"}));
}

TEST_F(DesfazerTurno, TheGitStateOfTheReviewIsThatOfALocalRepository) {
  auto c = turnoQueEditou();
  EXPECT_EQ(base::rodar(zerezi::pastaGitDaRevisao(*estado, c.id())), repo);
  const auto estadoGit = base::rodar(zerezi::contextoGitDaRevisao(*estado, c.id()));
  ASSERT_TRUE(estadoGit);
  EXPECT_EQ(estadoGit->substr(0, 12), "## principal");
  EXPECT_NE(estadoGit->find(" M meu.txt"), std::string::npos);

  auto semProjeto = gravarConversa("Sem projeto", 1000);
  EXPECT_FALSE(base::rodar(zerezi::contextoGitDaRevisao(*estado, semProjeto.id())));

  // A git that does not answer is given up after 3 seconds.
  const std::string falso = raiz_ + "/git-parado";
  fs::create_directories(falso);
  gravarTudo(falso + "/git", "#!/bin/sh\nexec sleep 30\n");
  fs::permissions(falso + "/git", fs::perms::owner_all);
  const std::string caminhoAntes = g_getenv("PATH");
  g_setenv("PATH", (falso + ":" + caminhoAntes).c_str(), TRUE);
  const auto inicio = std::chrono::steady_clock::now();
  const auto parado = base::rodar(zerezi::contextoGitDaRevisao(*estado, c.id()));
  const auto levou = std::chrono::steady_clock::now() - inicio;
  g_setenv("PATH", caminhoAntes.c_str(), TRUE);
  EXPECT_FALSE(parado);
  EXPECT_GE(levou, std::chrono::milliseconds(2900));
  EXPECT_LT(levou, std::chrono::seconds(10));

  fs::remove_all(repo + "/.git");
  EXPECT_FALSE(base::rodar(zerezi::contextoGitDaRevisao(*estado, c.id()))) << "not a repository";
}

} // namespace

namespace {

// The conversation changing hands while the vault works stops the undo at
// its next step: no file is written and the answer is left as it was.
TEST_F(DesfazerTurno, AnOwnerChangeMidwayStopsItBeforeAnyWrite) {
  auto c = turnoQueEditou();
  const Json antes = execucaoGravada(c.id());
  cofre->conferirCaminhoSemLinks = [&](const std::string&) {
    for (auto& x : estado->conversations)
      if (x.id() == c.id()) x.conta = "outra@conta";
  };
  if (std::none_of(estado->conversations.begin(), estado->conversations.end(),
                   [&](const zerezi::Conversation& x) { return x.id() == c.id(); }))
    estado->conversations.push_back(c);
  try {
    desfazer(c);
    ADD_FAILURE() << "not stopped";
  } catch (const zerezi::ErroDeFormato& e) {
    EXPECT_STREQ(e.what(), "account_changed");
  }
  EXPECT_EQ(lerTudo(repo + "/a.txt"), "um\ndois\n");
  EXPECT_EQ(lerTudo(repo + "/b.bin"), "trocado");
  EXPECT_TRUE(fs::exists(repo + "/novo.txt"));
  EXPECT_EQ(execucaoGravada(c.id()), antes);
}

} // namespace

namespace {

// A turn killed mid-edit: the answer was last saved after its first edit,
// and the last edit never recorded its after state. After a restart the undo
// still puts every file back, from the vault's journal.
TEST_F(DesfazerTurno, ATurnKilledMidEditIsUndoneWholeAfterARestart) {
  editar("a.txt", "um\ndois\n");
  const CheckpointDoTurno salvoNaResposta = *turno;
  editar("b.bin", "trocado");
  const std::string c = repo + "/novo.txt";
  turno = base::rodar(cofre->guardarAntes(turno, Bytes{}, c, false, "a1"));
  gravarTudo(c, "meio escrito\n"); // killed here, before the after state

  auto conversa = gravarConversa("Conversa", 1000, "proj");
  zerezi::Message a("a1", conversa.id(), "assistant", {zerezi::ContentPart::text("edit")}, 1100, 1100);
  a.status = "failed";
  a.execucao = zerezi::ExecucaoDaTarefa::fromJson(
      Json{{"etapa", "executando"}, {"checkpoint", salvoNaResposta.toJson()}}.dump());
  base::rodar(db->upsertMessage(a));
  cofre = std::make_unique<zerezi::Checkpoints>(raiz_ + "/cofre"); // the next run's vault

  const auto r = desfazer(conversa);
  EXPECT_TRUE(r.concluiu());
  EXPECT_EQ(r.restaurados.size(), 3u);
  esperarOsBytesDeAntes();
  EXPECT_EQ(lerTudo(repo + "/meu.txt"), "da pessoa, sem commit\n");
  EXPECT_EQ(gitNoRepo(repo, "rev-parse HEAD"), cabecaAntes);
  const Json j = execucaoGravada(conversa.id());
  EXPECT_EQ(j["etapa"], "desfeita");
  EXPECT_EQ(CheckpointDoTurno::fromJson(j["checkpoint"])->arquivos.size(), 3u) << "the answer now names every file";
}


// The review of the turn's edits from its answer: one hunk, one file or the
// whole turn at a time, each decision recorded in the answer's task run.
class RevisaoDeEdicoes : public DesfazerTurno {
protected:
  static std::string vinte(const std::string& segunda, const std::string& decimaSetima) {
    std::string r;
    for (int i = 1; i <= 20; ++i)
      r += i == 2 ? segunda : i == 17 ? decimaSetima : "linha " + std::to_string(i) + "\n";
    return r;
  }
  // a.txt with two hunks (old starts 1 and 16) beside the other edits.
  zerezi::Conversation turnoDeDoisTrechos() {
    gravarTudo(repo + "/longo.txt", vinte("linha 2\n", "linha 17\n"));
    editar("longo.txt", vinte("segunda da IA\n", "décima sétima da IA\n"));
    return turnoQueEditou();
  }
  zerezi::OpcoesDaRevisao comCofre() { return {.cofre = cofre.get()}; }
  std::string longo() const { return repo + "/longo.txt"; }
};

TEST_F(RevisaoDeEdicoes, AcceptOneHunkUndoTheOtherAndTheFileHoldsExactlyTheAcceptedChange) {
  auto c = turnoDeDoisTrechos();
  const auto rev = base::rodar(zerezi::revisarArquivo(*estado, c.id(), "a1", longo(), comCofre()));
  ASSERT_TRUE(rev.diff);
  ASSERT_EQ(rev.diff->hunks.size(), 2u);
  EXPECT_EQ(rev.diff->hunks[0].id, 1);
  EXPECT_EQ(rev.diff->hunks[1].id, 16);

  base::rodar(zerezi::aceitarHunk(*estado, c.id(), "a1", longo(), 1, comCofre()));
  const auto r = base::rodar(zerezi::desfazerHunk(*estado, c.id(), "a1", longo(), 16, comCofre()));
  ASSERT_TRUE(r.concluiu()) << (r.falhas.empty() ? "" : r.falhas[0]);
  EXPECT_EQ(lerTudo(longo()), vinte("segunda da IA\n", "linha 17\n"));
  EXPECT_EQ(lerTudo(repo + "/meu.txt"), "da pessoa, sem commit\n");
  EXPECT_EQ(gitNoRepo(repo, "rev-parse HEAD"), cabecaAntes);

  const Json j = execucaoGravada(c.id());
  EXPECT_EQ(j["evidencias"].back(), "Trecho rejeitado pela pessoa em " + longo() + ".");
  EXPECT_EQ(j["etapa"], "concluida");
  const auto turnoGravado = CheckpointDoTurno::fromJson(j["checkpoint"]);
  const auto& entrada = turnoGravado->arquivos.front();
  ASSERT_EQ(entrada.caminho, longo());
  EXPECT_EQ(entrada.revisao, "parcial");
  EXPECT_EQ(entrada.trechosAceitos.size(), 1u) << "the accepted hunk is remembered with the answer";
  // The next review starts from what was stored: the accepted hunk is left.
  const auto depois = base::rodar(zerezi::revisarArquivo(*estado, c.id(), "a1", longo(), comCofre()));
  ASSERT_EQ(depois.diff->hunks.size(), 1u);
  EXPECT_TRUE(zerezi::Checkpoints::trechoAceito(depois.arquivo, depois.diff->hunks[0]));
}

TEST_F(RevisaoDeEdicoes, AHunkThePersonChangedAfterTheTurnIsNotUndone) {
  auto c = turnoDeDoisTrechos();
  const std::string daPessoa = vinte("segunda da pessoa\n", "décima sétima da IA\n");
  gravarTudo(longo(), daPessoa);
  const auto r = base::rodar(zerezi::desfazerHunk(*estado, c.id(), "a1", longo(), 1, comCofre()));
  EXPECT_FALSE(r.concluiu());
  EXPECT_EQ(r.conflitos, std::vector<std::string>{longo()});
  EXPECT_EQ(lerTudo(longo()), daPessoa);
  EXPECT_EQ(execucaoGravada(c.id())["pendencias"].back(),
            "Não restaurei " + longo() + " porque ele mudou depois do turno.");
  EXPECT_THROW(base::rodar(zerezi::aceitarArquivo(*estado, c.id(), "a1", longo(), comCofre())), std::runtime_error);
  EXPECT_EQ(lerTudo(longo()), daPessoa);
}

TEST_F(RevisaoDeEdicoes, AcceptingAFileOrTheWholeTurnIsRecordedWithTheAnswer) {
  auto c = turnoDeDoisTrechos();
  base::rodar(zerezi::aceitarArquivo(*estado, c.id(), "a1", longo(), comCofre()));
  Json j = execucaoGravada(c.id());
  EXPECT_EQ(j["evidencias"].back(), "Alteração aceita e persistida pela pessoa: " + longo());
  EXPECT_EQ(CheckpointDoTurno::fromJson(j["checkpoint"])->arquivos.front().revisao, "aceita");

  base::rodar(zerezi::aceitarTodasAsAlteracoes(*estado, c.id(), "a1", comCofre()));
  const auto checkpoint = CheckpointDoTurno::fromJson(execucaoGravada(c.id())["checkpoint"]);
  ASSERT_TRUE(checkpoint);
  for (const auto& a : checkpoint->arquivos) EXPECT_EQ(a.revisao, "aceita") << a.caminho;
  EXPECT_EQ(lerTudo(longo()), vinte("segunda da IA\n", "décima sétima da IA\n")) << "accepting in place writes nothing";
}

TEST_F(RevisaoDeEdicoes, UndoingTheLastChangedHunkEndsTheTurn) {
  editar("so.txt", "só isto\n");
  auto c = gravarConversa("Conversa", 1000, "proj");
  zerezi::Message a("a1", c.id(), "assistant", {zerezi::ContentPart::text("feito")}, 1100, 1100);
  a.status = "completed";
  a.execucao = zerezi::ExecucaoDaTarefa::fromJson(Json{{"etapa", "concluida"}, {"checkpoint", turno->toJson()}}.dump());
  base::rodar(db->upsertMessage(a));
  const auto r = base::rodar(zerezi::desfazerHunk(*estado, c.id(), "a1", repo + "/so.txt", 0, comCofre()));
  ASSERT_TRUE(r.concluiu());
  EXPECT_FALSE(fs::exists(repo + "/so.txt"));
  EXPECT_EQ(execucaoGravada(c.id())["etapa"], "desfeita");
}

TEST_F(RevisaoDeEdicoes, WhileTheConversationAnswersOnlyReviewingWorks) {
  auto c = turnoDeDoisTrechos();
  motorDeTurnos(*estado)._preparando.insert(c.id());
  const std::string aguarde = zerezi::t("Aguarde a resposta terminar antes de revisar alterações.");
  const std::vector<std::pair<const char*, std::function<void()>>> mudancas = {
      {"aceitarHunk", [&] { base::rodar(zerezi::aceitarHunk(*estado, c.id(), "a1", longo(), 1, comCofre())); }},
      {"desfazerHunk", [&] { base::rodar(zerezi::desfazerHunk(*estado, c.id(), "a1", longo(), 1, comCofre())); }},
      {"aceitarArquivo", [&] { base::rodar(zerezi::aceitarArquivo(*estado, c.id(), "a1", longo(), comCofre())); }},
      {"aceitarTodas", [&] { base::rodar(zerezi::aceitarTodasAsAlteracoes(*estado, c.id(), "a1", comCofre())); }},
  };
  const Json antes = execucaoGravada(c.id());
  for (const auto& [nome, mudar] : mudancas) {
    SCOPED_TRACE(nome);
    try {
      mudar();
      ADD_FAILURE() << "not refused";
    } catch (const zerezi::ErroDeEstado& e) {
      EXPECT_EQ(e.what(), aguarde);
    }
  }
  EXPECT_EQ(lerTudo(longo()), vinte("segunda da IA\n", "décima sétima da IA\n"));
  EXPECT_EQ(execucaoGravada(c.id()), antes);
  EXPECT_TRUE(base::rodar(zerezi::revisarArquivo(*estado, c.id(), "a1", longo(), comCofre())).diff);
  motorDeTurnos(*estado)._preparando.clear();
}

} // namespace

TEST_F(DesfazerTurno, AProvedTurnUndoneNoLongerReadsAsDone) {
  auto c = turnoQueEditou("proj", true);
  ASSERT_EQ(carregada("a1").execucao->etapaEfetiva(), "concluida");
  ASSERT_TRUE(desfazer(c).concluiu());
  EXPECT_EQ(carregada("a1").execucao->etapaEfetiva(), "desfeita");
  EXPECT_FALSE(zerezi::ExecucaoDaTarefa::fromJson(execucaoGravada(c.id()).dump())->comprovante->valido());
}
