// Parallel tasks driven by a paired device, end to end: the request creates
// a task whose worker, over the fake provider, writes in its own work tree;
// the git operations run on real repositories; a writing request runs once
// and only after the person here said yes; pairing, device and account
// mismatches are refused.
#include <glib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/paralelas_no_app.hpp"
#include "app/janela/perguntas_na_tela.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/git/git_credenciais.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/app/ferramentas_do_turno/apoio_ferramentas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

namespace fs = std::filesystem;
using J = nlohmann::ordered_json;
using zerezi::EstadoTarefa;
using zerezi::Tarefas;

const std::string kCanal = "pair-0123456789abcdef0123456789abcdef";
const std::string kSegredo = "segredo-do-pareamento-com-mais-de-32-letras";

class ParalelasNoCanal : public teste::FerramentasTeste {
protected:
  void SetUp() override {
    FerramentasTeste::SetUp();
    zerezi::boot::darGanchosDeTrabalhadores(*estado);
    auto& tarefas = Tarefas::instance();
    tarefas.visivel = [this](const std::string& id) { return !invisiveis.contains(id); };
    pasta = fs::weakly_canonical(raiz_ + "/projeto").string();
    fs::create_directories(pasta);
    git("init -q -b main");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
    teste::escreverArquivo(pasta + "/a.txt", "um\n");
    git("add -A");
    git("commit -q -m inicial");
    zerezi::Projetos::instance().usar(*store);
    base::rodar(store->setRaizWorktrees(raiz_ + "/areas"));
    zerezi::Projeto p;
    p.nome = "projeto";
    p.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().abrir(p));
    projeto = *zerezi::Projetos::instance().porNome("projeto");
    conversa.projeto = "projeto";
    conversa.codigo = true;
    base::rodar(db->upsertConversation(conversa));
    zerezi::registrarFerramentasDeArquivo();
    zerezi::ligarVizinhosDasFerramentasDeArquivo();
    for (auto c : {zerezi::Capacidade::arquivos, zerezi::Capacidade::terminalLocal, zerezi::Capacidade::agentes,
                   zerezi::Capacidade::redeExterna})
      base::rodar(zerezi::Permissoes::instance().definir(c, zerezi::Permissao::permitir));
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };

    base::rodar(store->setIdAparelho("aparelho-1"));
    base::rodar(store->salvarCanalExecutor(kCanal, kSegredo, agora() + 3600));
    estadoDoPareamento = {{"id", kCanal},
                          {"state", "accepted"},
                          {"conversation_id", conversa.id()},
                          {"device", {{"aparelho_id", "aparelho-1"}}}};
    servico.responder("GET", "/zu/executor-pairings/" + kCanal, [this](const fakes::PedidoAoServico&) {
      // Another account signs in while the service is being asked.
      if (trocarConta) base::disparar(store->setContaLocal("outra@exemplo.com"), "troca de conta");
      const auto atraso = std::chrono::milliseconds(trocarConta ? 100 : 0);
      return fakes::RespostaDoServico{200, estadoDoPareamento.dump(), {}, atraso};
    });
    // Reversible and visible, in place of the channel's cipher.
    cifraDoCanal_ = zerezi::cifraDoCanalParalelo();
    zerezi::cifraDoCanalParalelo().selo = [](const std::string& segredo) {
      return zerezi::SeloDoRecibo{
          [segredo](const J& r) { return zerezi::SeloDoRecibo::Selado{segredo, r.dump()}; },
          [segredo](const std::string& nonce, const std::string& c) {
            if (nonce != segredo) throw std::runtime_error("selo");
            return J::parse(c);
          }};
    };
    zerezi::cifraDoCanalParalelo().digest = [](const std::string& c) { return zerezi::Store::hash(c); };
    zerezi::perguntasNaTela().pedidoParalelo = [this](GtkWindow*, std::string texto) -> base::Tarefa<bool> {
      perguntas.push_back(texto);
      co_return responderSim;
    };
  }
  zerezi::CifraDoCanalParalelo cifraDoCanal_;
  void TearDown() override {
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<zerezi::Tarefa>(t.lista))
      if (x.ativa()) base::rodar(t.parar(x.id));
    zerezi::perguntasNaTela().pedidoParalelo = {};
    zerezi::cifraDoCanalParalelo() = cifraDoCanal_;
    zerezi::Permissoes::instance().aoPerguntar = {};
    FerramentasTeste::TearDown();
    t.lista.clear();
    t.visivel = nullptr;
    t.executarTrabalhador = nullptr;
    t.orientarTrabalhador = nullptr;
    t.retomarTrabalhador = nullptr;
    t.pausarTrabalhador = nullptr;
    t.cancelarTrabalhador = nullptr;
    t.fotografarDelegacao = nullptr;
    t.validarAreaParalela = nullptr;
  }

  static std::int64_t agora() { return g_get_real_time() / 1000000; }
  std::string git(const std::string& args, const std::string& onde = {}) {
    auto s = teste::saidaDoGit(onde.empty() ? pasta : onde, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  // The answer to a delivery, or the code it failed with.
  J atender(J pedido, const std::string& operacaoId, std::string ciphertext = {},
           std::optional<std::int64_t> expira = std::nullopt) {
    if (ciphertext.empty()) ciphertext = operacaoId + pedido.dump();
    zerezi::ZiVidu cliente(servico.endereco(), "k");
    zerezi::Canal canal{agora() + 3600, kCanal, kSegredo};
    try {
      return base::rodar(zerezi::paralelasNoApp(*estado)._atenderParalelaUmaVez(
          cliente, canal, expira.value_or(agora() + 600), operacaoId, ciphertext, projeto, conversa.id(),
          std::move(pedido), store->chaveDoDonoDasTarefas()));
    } catch (const std::exception& e) {
      return J{{"falhou", e.what()}};
    }
  }
  J tarefaGit(const std::string& op, const std::string& id, J mais = J::object()) {
    J j = {{"operation", op}, {"taskId", id}};
    for (auto& [k, v] : mais.items()) j[k] = v;
    return j;
  }
  const zerezi::Tarefa* tarefa(const std::string& id) { return Tarefas::instance().porId(id); }
  void definirEstado(const std::string& id, EstadoTarefa estado) {
    for (auto& x : Tarefas::instance().lista)
      if (x.id == id) x.estado = estado;
  }
  zerezi::AreaGitParalela areaDe(const std::string& id) {
    return *zerezi::AreaGitParalela::deJson(J::parse(tarefa(id)->areaParalela));
  }
  std::size_t recibos() {
    const std::string p = raiz_ + "/.zerezi/executor-receipts";
    if (!fs::exists(p)) return 0;
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(p)) n += e.path().extension() == ".json";
    return n;
  }

  // Creates a task whose worker writes `arquivo` in its tree and ends.
  std::string criarTarefa(const std::string& arquivo, const std::string& conteudo) {
    int rodada = 0;
    provedor.responder("POST", "/v1/chat/completions", [&rodada, arquivo, conteudo](const fakes::PedidoAoProvedor&) {
      if (rodada++ == 0) return chamadas({{"c1", "escrever_arquivo", {{"caminho", arquivo}, {"conteudo", conteudo}}}});
      return resposta({"Feito."});
    });
    const J r = atender({{"operation", "parallel.create"}, {"title", "Novo arquivo"}, {"instruction", "crie"}},
                        "op-criar-" + arquivo);
    EXPECT_EQ(r.value("ok", false), true) << r.dump();
    const std::string id = r.value("taskId", "");
    EXPECT_TRUE(teste::esperarAte([&] { return tarefa(id) && tarefa(id)->estado == EstadoTarefa::terminou; },
                                  std::chrono::seconds(20)))
        << (tarefa(id) ? tarefa(id)->saida : "sem tarefa");
    return id;
  }

  fakes::ServicoDeConta servico;
  zerezi::Projeto projeto;
  std::string pasta;
  J estadoDoPareamento;
  std::set<std::string> invisiveis;
  std::vector<std::string> perguntas;
  bool responderSim = true;
  bool trocarConta = false;
};

TEST_F(ParalelasNoCanal, ARequestMakesATaskWhoseWorkerWritesOnItsBranchAndItsWorkIsReviewedCommittedOnceAndMerged) {
  const std::string id = criarTarefa("novo.txt", "do agente\n");
  ASSERT_NE(tarefa(id), nullptr);
  const auto area = areaDe(id);
  EXPECT_EQ(teste::lerArquivo(area.caminho + "/novo.txt"), "do agente\n") << "the worker wrote in its work tree";
  EXPECT_FALSE(fs::exists(pasta + "/novo.txt")) << "the project folder stays as it was";
  EXPECT_EQ(git("rev-parse --abbrev-ref HEAD", area.caminho), area.branch);
  ASSERT_EQ(perguntas.size(), 1u);
  EXPECT_NE(perguntas[0].find("parallel.create"), std::string::npos) << perguntas[0];

  const J lista = atender({{"operation", "parallel.list"}}, "op-lista");
  ASSERT_EQ(lista["tasks"].size(), 1u) << lista.dump();
  EXPECT_EQ(lista["tasks"][0]["id"], id);
  EXPECT_EQ(lista["tasks"][0]["branch"], area.branch);
  EXPECT_EQ(lista["tasks"][0]["state"], "terminou");
  EXPECT_EQ(lista["tasks"][0]["queuePosition"], 0);

  // Reading twice runs twice, asks nobody and leaves no receipt.
  const std::size_t antes = recibos();
  for (int i = 0; i < 2; ++i) {
    const J status = atender(tarefaGit("parallel.git.status", id), "op-status");
    EXPECT_EQ(status["ok"], true) << status.dump();
    EXPECT_NE(status["output"].get<std::string>().find("novo.txt"), std::string::npos) << status.dump();
    EXPECT_EQ(status["suggestedMessage"], "Atualiza novo.txt");
  }
  EXPECT_EQ(recibos(), antes);
  EXPECT_EQ(perguntas.size(), 1u);

  const std::string base = git("rev-list --count HEAD", area.caminho);
  const J pedido = tarefaGit("parallel.git.commit", id, {{"message", "Adiciona novo"}});
  const J commit = atender(pedido, "op-commit", "selado-1");
  EXPECT_EQ(commit["ok"], true) << commit.dump();
  EXPECT_EQ(commit["operation"], "parallel.git.commit");
  EXPECT_EQ(atender(pedido, "op-commit", "selado-1"), commit) << "a repeated delivery gets the stored answer";
  EXPECT_EQ(std::stoi(git("rev-list --count HEAD", area.caminho)), std::stoi(base) + 1) << "and no second commit";
  EXPECT_EQ(perguntas.size(), 2u);
  EXPECT_NE(perguntas[1].find("O commit inclui todas as alterações da área."), std::string::npos);
  EXPECT_EQ(atender(pedido, "op-commit", "outro-selado")["falhou"], "previous_execution_uncertain");

  const J diff = atender(tarefaGit("parallel.git.diff", id), "op-diff");
  EXPECT_EQ(diff["ok"], true);
  EXPECT_EQ(diff["output"], "") << "nothing left to commit";

  const J merge = atender(tarefaGit("parallel.git.merge", id), "op-merge");
  EXPECT_EQ(merge["ok"], true) << merge.dump();
  EXPECT_EQ(merge["conflicts"], false);
  EXPECT_EQ(teste::lerArquivo(pasta + "/novo.txt"), "do agente\n") << "merged into the project's branch";
}

TEST_F(ParalelasNoCanal, APullRequestGoesThroughTheHostingToolWithTheStoredTokenForAPushedBranch) {
  const std::string id = criarTarefa("novo.txt", "x\n");
  const auto area = areaDe(id);
  ASSERT_EQ(atender(tarefaGit("parallel.git.commit", id, {{"message", "Adiciona novo"}}), "op-c")["ok"], true);
  git("remote add origin https://github.com/pessoa/projeto.git");
  // What a push leaves behind: the branch's upstream at its head.
  git("update-ref refs/remotes/origin/" + area.branch + " HEAD", area.caminho);
  git("branch --set-upstream-to=origin/" + area.branch, area.caminho);
  zerezi::CredenciaisGit credenciais(store->chaveDoDonoDasTarefas(), [] { return std::string(); }, {}, {});
  base::rodar(store->gravarSegredo(credenciais.chave(zerezi::CredenciaisGit::kHostGithub), "ghp_tokenDeTeste123"));
  // A gh that records how it was called and what token it was given.
  const std::string bin = raiz_ + "/bin";
  fs::create_directories(bin);
  teste::escreverArquivo(bin + "/gh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + raiz_ +
                                          "/gh-args\"\nprintf '%s' \"$GH_TOKEN\" > \"" + raiz_ +
                                          "/gh-token\"\necho https://github.com/pessoa/projeto/pull/7\n");
  fs::permissions(bin + "/gh", fs::perms::owner_all);
  const std::string path = g_getenv("PATH");
  g_setenv("PATH", (bin + ":" + path).c_str(), TRUE);
  const J pr =
      atender(tarefaGit("parallel.git.pr.create", id, {{"title", "Novo arquivo"}, {"body", "Corpo"}}), "op-pr");
  g_setenv("PATH", path.c_str(), TRUE);
  EXPECT_EQ(pr["ok"], true) << pr.dump();
  EXPECT_NE(pr["output"].get<std::string>().find("pull/7"), std::string::npos) << pr.dump();
  EXPECT_EQ(teste::lerArquivo(raiz_ + "/gh-args"),
            "pr\ncreate\n--head=" + area.branch +
                "\n--title=Novo arquivo\n--body=Corpo\n--repo\nhttps://github.com/pessoa/projeto.git\n");
  EXPECT_EQ(teste::lerArquivo(raiz_ + "/gh-token"), "ghp_tokenDeTeste123") << "the token goes in the environment";
  EXPECT_EQ(pr["output"].get<std::string>().find("ghp_"), std::string::npos);
}

TEST_F(ParalelasNoCanal, ARebaseOrMergeThatStopsOnAConflictAnswersItsPathsAndCanBeAborted) {
  const std::string id = criarTarefa("a.txt", "do agente\n");
  const auto area = areaDe(id);
  ASSERT_EQ(atender(tarefaGit("parallel.git.commit", id, {{"message", "Muda a"}}), "op-c1")["ok"], true);
  teste::escreverArquivo(pasta + "/a.txt", "da pessoa\n");
  git("commit -qam pessoa");

  const J rebase = atender(tarefaGit("parallel.git.rebase", id), "op-rebase");
  EXPECT_EQ(rebase["ok"], true) << rebase.dump();
  EXPECT_EQ(rebase["conflicts"], true);
  EXPECT_EQ(atender(tarefaGit("parallel.git.conflicts", id), "op-lc")["files"], J::array({"a.txt"}));
  const J lido = atender(tarefaGit("parallel.git.conflict.read", id, {{"path", "a.txt"}}), "op-lido");
  EXPECT_EQ(lido["base"], "um\n") << lido.dump();
  EXPECT_EQ(lido["ours"], "da pessoa\n") << "a rebase replays the task onto the project's head";
  EXPECT_EQ(lido["theirs"], "do agente\n");
  const J abortar = atender(tarefaGit("parallel.git.abort", id), "op-abort");
  EXPECT_EQ(abortar["ok"], true) << abortar.dump();
  EXPECT_EQ(git("rev-parse --abbrev-ref HEAD", area.caminho), area.branch);
  EXPECT_EQ(teste::lerArquivo(area.caminho + "/a.txt"), "do agente\n");

  // A merge into the project stops the same way, in the repository folder.
  const J merge = atender(tarefaGit("parallel.git.merge", id), "op-merge");
  EXPECT_EQ(merge["ok"], true) << merge.dump();
  EXPECT_EQ(merge["conflicts"], true);
  const J noProjeto = atender(tarefaGit("parallel.git.conflicts", id, {{"destination", true}}), "op-lp");
  EXPECT_EQ(noProjeto["files"], J::array({"a.txt"})) << noProjeto.dump();
  EXPECT_EQ(atender(tarefaGit("parallel.git.conflicts", id), "op-lt")["files"], J::array());
  const J desfazer = atender(tarefaGit("parallel.git.abort", id, {{"destination", true}}), "op-abort-p");
  EXPECT_EQ(desfazer["ok"], true) << desfazer.dump();
  EXPECT_EQ(teste::lerArquivo(pasta + "/a.txt"), "da pessoa\n");
}

TEST_F(ParalelasNoCanal, APersonSayingNoOrABusyTaskStopsAWriteBeforeGit) {
  const std::string id = criarTarefa("novo.txt", "x\n");
  const std::string head = git("rev-parse HEAD", areaDe(id).caminho);
  responderSim = false;
  const J recusado = atender(tarefaGit("parallel.git.commit", id, {{"message", "m"}}), "op-nao");
  EXPECT_EQ(recusado["error"], "local_confirmation_required") << recusado.dump();
  EXPECT_EQ(recusado["ok"], false);
  responderSim = true;
  // A running worker may not see its tree change under it.
  definirEstado(id, EstadoTarefa::rodando);
  const J viva = atender(tarefaGit("parallel.git.commit", id, {{"message", "m"}}), "op-viva");
  EXPECT_EQ(viva["error"], "tarefa_viva") << viva.dump();
  EXPECT_EQ(viva["output"], "Pause ou conclua o agente antes de alterar o Git.");
  definirEstado(id, EstadoTarefa::terminou);
  EXPECT_EQ(git("rev-parse HEAD", areaDe(id).caminho), head);
  EXPECT_EQ(atender(tarefaGit("parallel.git.status", "outra"), "op-outra")["error"], "parallel_task_not_found");
}

TEST_F(ParalelasNoCanal, AQueuedTaskIsCancelledByStopAndOneThatNeverStartedGoesBackToTheQueueOnResume) {
  auto& tarefas = Tarefas::instance();
  // No worker can start: the task stays where the registry puts it.
  tarefas.executarTrabalhador = nullptr;
  zerezi::AreaGitParalela area{"1-a", pasta, pasta + "-x", "zerezi/x-1-a", "main", std::string(40, 'a')};
  zerezi::Tarefa t;
  t.id = "p1-a";
  t.agente = true;
  t.conversaId = conversa.id();
  t.dono = store->chaveDoDonoDasTarefas();
  t.areaParalela = area.toJson().dump();
  t.estado = EstadoTarefa::pausada;
  tarefas.lista.push_back(t);
  EXPECT_TRUE(base::rodar(tarefas.retomar("p1-a")));
  EXPECT_TRUE(tarefa("p1-a")->aguardandoVaga);
  const J lista = atender({{"operation", "parallel.list"}}, "op-fila");
  ASSERT_EQ(lista["tasks"].size(), 1u) << lista.dump();
  EXPECT_EQ(lista["tasks"][0]["state"], "waiting");
  EXPECT_EQ(lista["tasks"][0]["queuePosition"], 1);
  EXPECT_TRUE(base::rodar(tarefas.parar("p1-a")));
  EXPECT_FALSE(tarefa("p1-a")->aguardandoVaga) << "it leaves the queue";
  EXPECT_EQ(tarefa("p1-a")->estado, EstadoTarefa::parada);
  EXPECT_TRUE(tarefa("p1-a")->fim.has_value());
  EXPECT_FALSE(base::rodar(tarefas.cancelarParalelaNaFila("p1-a")));
}

TEST_F(ParalelasNoCanal, PairingDeviceAccountAndExpiryMismatchesAreRefused) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::optional<std::int64_t> expira;
    std::string codigo;
  };
  const J certo = estadoDoPareamento;
  const std::vector<Caso> casos = {
      {"expired envelope", [] {}, agora() - 1, "executor_pairing_expired"},
      {"envelope without expires_at", [] {}, 0, "executor_pairing_expired"},
      {"another device at the service", [&] { estadoDoPareamento["device"]["aparelho_id"] = "outro"; }, std::nullopt,
       "executor_pairing_mismatch"},
      {"another conversation", [&] { estadoDoPareamento["conversation_id"] = "outra"; }, std::nullopt,
       "executor_pairing_mismatch"},
      {"pairing not accepted", [&] { estadoDoPareamento["state"] = "revoked"; }, std::nullopt,
       "executor_pairing_mismatch"},
      {"conversation hidden", [&] { invisiveis.insert(conversa.id()); }, std::nullopt, "executor_pairing_expired"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    estadoDoPareamento = certo;
    invisiveis.clear();
    c.preparar();
    const J r = atender({{"operation", "parallel.list"}}, std::string("op-") + c.nome, {}, c.expira);
    EXPECT_EQ(r.value("falhou", r.value("error", "")), c.codigo) << r.dump();
  }
  estadoDoPareamento = certo;
  invisiveis.clear();
  EXPECT_EQ(atender({{"operation", "parallel.list"}, {"foo", 1}}, "op-foo")["falhou"], "operation_not_allowed");
  EXPECT_EQ(atender({{"operation", "parallel.list"}}, "op-ok")["ok"], true);
  trocarConta = true;
  EXPECT_EQ(atender({{"operation", "parallel.list"}}, "op-troca")["falhou"], "account_changed");
}

} // namespace
