// A paired device reviews a real turn's edits on a real git repository, with
// the process's vault filled the way the file tools fill it.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/canal_do_executor.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/avisos_gravados.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class RevisaoPeloCanal : public teste::OperacoesTeste {
protected:
  void SetUp() override {
    OperacoesTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    repo = raiz_ + "/repo";
    fs::create_directories(repo);
    teste::saidaDoGit(repo, "init -q -b principal");
    teste::saidaDoGit(repo, "config user.email t@t");
    teste::saidaDoGit(repo, "config user.name t");
    teste::escreverArquivo(repo + "/a.txt", "um\ndois\ntres\n");
    teste::escreverArquivo(repo + "/b.bin", std::string("\0\x01\xff", 3));
    teste::saidaDoGit(repo, "add -A");
    teste::saidaDoGit(repo, "commit -q -m inicio");
    projeto.nome = "proj";
    projeto.caminho = repo;
    base::rodar(zerezi::Projetos::instance().abrir(projeto));
    conversa = turnoQueEditou();
  }
  void TearDown() override {
    motorDeTurnos(*estado)._preparando.clear();
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::permitir));
    OperacoesTeste::TearDown();
  }

  void editar(std::optional<zerezi::CheckpointDoTurno>& turno, const std::string& nome, const std::string& novo) {
    auto& cofre = zerezi::Checkpoints::instance();
    const std::string c = repo + "/" + nome;
    const bool existia = fs::exists(c);
    const std::string antes = existia ? teste::lerArquivo(c) : "";
    turno = base::rodar(cofre.guardarAntes(turno, zerezi::Bytes(antes.begin(), antes.end()), c, existia, "a1"));
    teste::escreverArquivo(c, novo);
    cofre.guardarDepois(*turno, c, zerezi::Bytes(novo.begin(), novo.end()));
  }

  // Answer "a1" changed the second line of a.txt, the binary and made novo.txt.
  zerezi::Conversation turnoQueEditou() {
    std::optional<zerezi::CheckpointDoTurno> turno;
    editar(turno, "a.txt", "um\nDOIS\ntres\n");
    editar(turno, "b.bin", std::string("\0\x02", 2));
    editar(turno, "novo.txt", "criado\n");
    auto c = gravarConversa("Conversa", 1000, "proj");
    zerezi::Message q("q1", c.id(), "user", {zerezi::ContentPart::text("mude")}, 1000, 1000);
    zerezi::Message a("a1", c.id(), "assistant", {zerezi::ContentPart::text("feito")}, 1100, 1100);
    q.status = a.status = "completed";
    const Json j = {{"etapa", "concluida"}, {"pedido", "mude"}, {"checkpoint", turno->toJson()}};
    a.execucao = zerezi::ExecucaoDaTarefa::fromJson(j.dump());
    base::rodar(db->upsertMessage(q));
    base::rodar(db->upsertMessage(a));
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return c;
  }

  Json revisar(Json payload, std::function<bool()> viva = [] { return true; }) {
    return base::rodar(canalDoExecutor(*estado)._revisarPeloCanal(projeto, conversa->id(), std::move(payload), viva));
  }
  std::string recusa(Json payload, std::function<bool()> viva = [] { return true; }) {
    try {
      revisar(std::move(payload), std::move(viva));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  Json doArquivo(const std::string& caminho) {
    return revisar({{"operation", "review.file"}, {"messageId", "a1"}, {"path", caminho}});
  }

  std::string repo;
  zerezi::Projeto projeto;
  std::optional<zerezi::Conversation> conversa;
};

TEST_F(RevisaoPeloCanal, TheTurnIsListedAndItsFilesReadHunkByHunk) {
  const Json lista = revisar({{"operation", "review.checkpoints"}});
  ASSERT_EQ(lista["checkpoints"].size(), 1u);
  const Json& turno = lista["checkpoints"][0];
  EXPECT_EQ(turno["messageId"], "a1");
  EXPECT_TRUE(turno["canUndo"]);
  std::vector<std::string> caminhos;
  for (const auto& f : turno["files"]) {
    caminhos.push_back(f["path"]);
    EXPECT_EQ(f["status"], "pending");
    EXPECT_TRUE(f["changed"]);
  }
  EXPECT_EQ(caminhos, (std::vector<std::string>{"a.txt", "b.bin", "novo.txt"}));
  EXPECT_FALSE(lista["truncated"]);

  const Json a = doArquivo("a.txt");
  EXPECT_EQ(a["path"], "a.txt");
  EXPECT_FALSE(a["binary"]);
  EXPECT_FALSE(a["conflict"]);
  EXPECT_EQ(a["reason"], "");
  EXPECT_EQ(a["beforeBytes"], 13);
  EXPECT_EQ(a["afterBytes"], 13);
  ASSERT_EQ(a["hunks"].size(), 1u);
  EXPECT_EQ(a["hunks"][0]["header"], "@@ -2,1 +2,1 @@");
  EXPECT_FALSE(a["hunks"][0]["accepted"]);
  std::vector<std::string> linhas;
  for (const auto& l : a["hunks"][0]["lines"])
    linhas.push_back(l["kind"].get<std::string>() + " " + l["text"].get<std::string>());
  EXPECT_EQ(linhas, (std::vector<std::string>{"context um", "remove dois", "add DOIS", "context tres"}));

  const Json b = doArquivo("b.bin");
  EXPECT_TRUE(b["binary"]);
  EXPECT_TRUE(b["hunks"].empty());
}

TEST_F(RevisaoPeloCanal, AcceptingAndRefusingAHunkOrTheTurnReachTheFiles) {
  const int hunk = doArquivo("novo.txt")["hunks"][0]["id"];
  EXPECT_EQ(revisar({{"operation", "review.acceptHunk"}, {"messageId", "a1"}, {"path", "novo.txt"}, {"hunkId", hunk}}),
            (Json{{"ok", true}, {"operation", "review.acceptHunk"}}));
  EXPECT_TRUE(doArquivo("novo.txt")["hunks"][0]["accepted"]);

  const int doA = doArquivo("a.txt")["hunks"][0]["id"];
  revisar({{"operation", "review.rejectHunk"}, {"messageId", "a1"}, {"path", "a.txt"}, {"hunkId", doA}});
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "um\ndois\ntres\n");

  revisar({{"operation", "review.rejectAll"}, {"messageId", "a1"}});
  EXPECT_EQ(teste::lerArquivo(repo + "/b.bin"), std::string("\0\x01\xff", 3));
  EXPECT_FALSE(fs::exists(repo + "/novo.txt"));
  EXPECT_FALSE(revisar({{"operation", "review.checkpoints"}})["checkpoints"][0]["canUndo"]);
}

TEST_F(RevisaoPeloCanal, AFileChangedAfterTheTurnIsAConflictAndIsNotTouched) {
  const int hunk = doArquivo("a.txt")["hunks"][0]["id"];
  teste::escreverArquivo(repo + "/a.txt", "um\nDOIS\ntres\ne meu\n");
  const Json a = doArquivo("a.txt");
  EXPECT_TRUE(a["conflict"]);
  EXPECT_EQ(a["reason"], "review_conflict");
  EXPECT_EQ(recusa({{"operation", "review.rejectHunk"}, {"messageId", "a1"}, {"path", "a.txt"}, {"hunkId", hunk}}),
            "review_conflict");
  EXPECT_EQ(recusa({{"operation", "review.rejectAll"}, {"messageId", "a1"}}), "review_conflict");
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "um\nDOIS\ntres\ne meu\n");
}

TEST_F(RevisaoPeloCanal, AFileGrownPastTheVaultsReadLimitIsTooLargeToReview) {
  // Bytes that are no text: without the limit they would review as a small binary answer.
  teste::escreverArquivo(repo + "/b.bin", std::string(zerezi::kLimiteDoCheckpoint + 1, '\xff'));
  EXPECT_EQ(recusa({{"operation", "review.file"}, {"messageId", "a1"}, {"path", "b.bin"}}), "review_too_large");
}

TEST_F(RevisaoPeloCanal, RequestsOutsideTheRulesAreRefusedWithTheirCodeAndChangeNothing) {
  struct Caso {
    const char* nome;
    Json pedido;
    std::string erro;
    std::function<void()> preparar = [] {};
  };
  const Json rejeitarA = {{"operation", "review.rejectHunk"}, {"messageId", "a1"}, {"path", "a.txt"}, {"hunkId", 0}};
  const std::vector<Caso> casos = {
      {"hunk id as text", {{"operation", "review.rejectHunk"}, {"messageId", "a1"}, {"path", "a.txt"}, {"hunkId", "0"}},
       "invalid_review_request"},
      {"hunk id of no hunk",
       {{"operation", "review.rejectHunk"}, {"messageId", "a1"}, {"path", "a.txt"}, {"hunkId", 99}},
       "invalid_review_request"},
      {"path not text", {{"operation", "review.file"}, {"messageId", "a1"}, {"path", 3}}, "invalid_review_request"},
      {"mode as text", {{"operation", "review.approvalMode"}, {"enabled", "true"}}, "invalid_review_request"},
      {"path leaving the project", {{"operation", "review.file"}, {"messageId", "a1"}, {"path", "../a.txt"}},
       "invalid_relative_path"},
      {"absolute path", {{"operation", "review.file"}, {"messageId", "a1"}, {"path", repo + "/a.txt"}},
       "invalid_relative_path"},
      {"credentials", {{"operation", "review.file"}, {"messageId", "a1"}, {"path", ".git/config"}}, "sensitive_path"},
      {"file not in the turn", {{"operation", "review.file"}, {"messageId", "a1"}, {"path", "outro.txt"}},
       "review_unavailable"},
      {"no such turn", {{"operation", "review.acceptAll"}, {"messageId", "q1"}}, "review_unavailable"},
      {"files door closed", rejeitarA, "files_permission_denied",
       [] {
         base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::negar));
       }},
      {"conversation answering", rejeitarA, "review_busy",
       [&] { motorDeTurnos(*estado)._preparando.insert(conversa->id()); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    caso.preparar();
    EXPECT_EQ(recusa(caso.pedido), caso.erro);
    EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "um\nDOIS\ntres\n");
    motorDeTurnos(*estado)._preparando.clear();
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::permitir));
  }
}

TEST_F(RevisaoPeloCanal, AnAccountLeavingAtAnyStageStopsTheChangeUnmade) {
  // Start, after the listing, after the file read, before the change.
  for (int vivas = 0; vivas < 4; ++vivas) {
    SCOPED_TRACE(vivas);
    auto n = std::make_shared<int>(0);
    const int hunk = doArquivo("a.txt")["hunks"][0]["id"];
    EXPECT_EQ(recusa({{"operation", "review.rejectHunk"}, {"messageId", "a1"}, {"path", "a.txt"}, {"hunkId", hunk}},
                     [n, vivas] { return (*n)++ < vivas; }),
              "account_changed");
    EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "um\nDOIS\ntres\n");
  }
}

TEST_F(RevisaoPeloCanal, SwitchingApprovalOffFromAnotherDeviceIsToldHere) {
  teste::AvisosGravados avisos;
  ASSERT_TRUE(avisos.iniciar());
  base::rodar(store->setAprovarAntesDeGravar(true));

  EXPECT_EQ(revisar({{"operation", "review.approvalMode"}}),
            (Json{{"ok", true}, {"operation", "review.approvalMode"}, {"enabled", true}}));
  EXPECT_TRUE(avisos.avisos.empty()) << "reading the mode tells nobody";

  EXPECT_FALSE(revisar({{"operation", "review.approvalMode"}, {"enabled", false}})["enabled"]);
  EXPECT_FALSE(store->aprovarAntesDeGravar());
  ASSERT_EQ(avisos.avisos.size(), 1u);
  EXPECT_NE(avisos.avisos[0].corpo.find("Outro aparelho da sua conta desligou"), std::string::npos)
      << avisos.avisos[0].corpo;

  revisar({{"operation", "review.approvalMode"}, {"enabled", false}});
  EXPECT_EQ(avisos.avisos.size(), 1u) << "setting what it already is changes nothing to tell";

  revisar({{"operation", "review.approvalMode"}, {"enabled", true}});
  ASSERT_EQ(avisos.avisos.size(), 2u);
  EXPECT_NE(avisos.avisos[1].corpo.find("ligou"), std::string::npos);
  EXPECT_EQ(avisos.avisos[1].id, avisos.avisos[0].id) << "the newer notice replaces the older";
  avisos.parar();
}

} // namespace
