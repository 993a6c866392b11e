// Whole turns of an installed coding-agent tool through the provider
// transport, with a stand-in `codex` on PATH that prints recorded lines of
// that tool's `exec --json` format and really edits the project: the text is
// streamed, the edit reaches the checkpoint and is undone, and the tool's
// whole process group is gone when the turn ends or is stopped.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/oficial/processo/app_server_codex.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/oficial/apoio_do_plano.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

base::Tarefa<std::vector<LlmEvent>> drenarTurno(base::Fluxo<LlmEvent> f) {
  std::vector<LlmEvent> r;
  while (auto e = co_await f.proximo()) r.push_back(std::move(*e));
  co_return r;
}

// Running: a zombie this sandbox's init has not reaped yet is no survivor.
bool vivo(int pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  std::getline(f, linha);
  const auto fim = linha.rfind(')');
  return fim != std::string::npos && fim + 2 < linha.size() && linha[fim + 2] != 'Z';
}

int pidDoArquivo(const std::string& caminho) {
  std::ifstream f(caminho);
  int pid = 0;
  f >> pid;
  return pid;
}

class TurnoDoRuntime : public ::testing::Test {
protected:
  void SetUp() override {
    base_ = pastaTemporaria("turno_runtime_");
    repo_ = base_ + "/repo";
    bin_ = base_ + "/bin";
    fs::create_directories(repo_);
    fs::create_directories(bin_);
    escrever(repo_ + "/a.txt", "alfa\n");
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    caminhoAntes_ = std::getenv("PATH");
    homeAntes_ = std::getenv("HOME");
    // Only the stand-ins of this test can be found.
    setenv("PATH", (bin_ + ":/usr/bin:/bin").c_str(), 1);
    setenv("HOME", base_.c_str(), 1);
    runtime_oficial::instalarTurnoDoRuntimeOficial();
  }
  void TearDown() override {
    setenv("PATH", caminhoAntes_.c_str(), 1);
    setenv("HOME", homeAntes_.c_str(), 1);
    fs::remove_all(base_);
  }

  // A stand-in tool: `corpo` is the shell script after it saved its
  // arguments and standard input.
  void ferramenta(const std::string& nome, const std::string& corpo) {
    escrever(bin_ + "/" + nome,
             "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + base_ + "/args'\ncat > '" + base_ + "/stdin'\n" + corpo, 0755);
  }

  ProviderProfile perfil(const std::string& id) const {
    ProviderProfile p("oficial-" + id);
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = id;
    return p;
  }

  // Code mode on the project, its checkpoint kept in the vault.
  ChatOptions opcoesDeCodigo() {
    auto runtime = std::make_shared<CheckpointRuntimeDoTurno>(
        "turno-runtime", [] {}, [this] { return guardado_; },
        [this](CheckpointDoTurno c) -> base::Tarefa<void> {
          guardado_ = std::move(c);
          co_return;
        },
        cofre_.get());
    ChatOptions o;
    o.modoCodigo = true;
    o.projeto = repo_;
    o.prepararCheckpoint = [runtime](std::vector<std::pair<std::string, std::string>> c) {
      return runtime->preparar(std::move(c));
    };
    o.concluirCheckpoint = [runtime](std::vector<ArquivoAlteradoPeloRuntime> lista) {
      std::vector<AlteracaoArquivoRuntime> a;
      for (auto& x : lista) a.push_back({x.caminho, x.antes, x.depois});
      return runtime->concluir(std::move(a));
    };
    return o;
  }

  base::Fluxo<LlmEvent> turno(const std::string& id, ChatOptions o, std::string pedidoDaPessoa = "mude a.txt",
                              std::string modelo = "auto") {
    std::vector<OutMessage> m;
    m.emplace_back("user", std::move(pedidoDaPessoa));
    PedidoDeChat p;
    p.system = "seja breve";
    return registry::transportFor(perfil(id))->chat("", std::move(m), std::move(modelo), std::move(o), perfil(id), p);
  }

  std::string base_, repo_, bin_, caminhoAntes_, homeAntes_;
  std::unique_ptr<Checkpoints> cofre_;
  std::optional<CheckpointDoTurno> guardado_;
  Projeto projeto_;
};

TEST_F(TurnoDoRuntime, UmTurnoDeCodigoMostraOTextoRegistraAEdicaoEODesfazerAVolta) {
  ferramenta("codex", R"(echo '{"type":"thread.started","thread_id":"t1"}'
echo 'barulho que não é JSON'
echo '{"type":"item.completed","item":{"id":"i0","type":"agent_message","text":"Vou editar."}}'
echo '{"type":"item.started","item":{"id":"i1","type":"command_execution","command":"sh -c edit","exit_code":null}}'
printf 'alfa\nbeta\n' > a.txt
echo novo > b.txt
echo '{"type":"item.completed","item":{"id":"i1","type":"command_execution","command":"sh -c edit","aggregated_output":"ok","exit_code":0}}'
echo '{"type":"item.completed","item":{"id":"i2","type":"agent_message","text":"Pronto."}}'
echo '{"type":"turn.completed","usage":{"input_tokens":1}}'
)");
  const auto eventos = base::rodar(drenarTurno(turno("codex", opcoesDeCodigo())));

  std::string texto;
  std::vector<std::string> acoes;
  for (const auto& e : eventos) {
    if (e.tipo == "delta") texto += e.texto;
    if (e.resposta) acoes.push_back(e.resposta->nome + " " + e.resposta->rotulo);
    ASSERT_NE(e.tipo, "error") << *e.erro;
  }
  EXPECT_EQ(texto, "Vou editar.Pronto.");
  EXPECT_EQ(acoes, (std::vector<std::string>{"editar_arquivo Editou a.txt", "escrever_arquivo Criou b.txt",
                                             "rodar_comando Comando concluído"}));
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");

  const std::string args = ler(base_ + "/args");
  EXPECT_NE(args.find("exec\n--json\n--ephemeral\n--skip-git-repo-check\n--sandbox\nworkspace-write\n-C\n" + repo_),
            std::string::npos)
      << args;
  EXPECT_EQ(ler(base_ + "/stdin"), "[INSTRUÇÃO DO ZEREZI]\nseja breve\n\n[USER]\nmude a.txt");

  ASSERT_TRUE(guardado_);
  ASSERT_TRUE(guardado_->podeDesfazer());
  const auto desfeito = base::rodar(cofre_->restaurar(*guardado_, &projeto_));
  EXPECT_TRUE(desfeito.concluiu());
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
  EXPECT_FALSE(fs::exists(repo_ + "/b.txt"));
}

TEST_F(TurnoDoRuntime, UmTurnoDePlanoSoLe) {
  teste_plano::entradaCodexFalsa(base_ + "/.codex");
  teste_plano::pacoteCodexFalso(base_, bin_,
                                "if [ \"$1\" = --version ]; then echo 'codex-cli 0.177.3'; exit 0; fi\n"
                                "printf '%s\\n' \"$@\" > '" + base_ + "/args'\n"
                                "echo '{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"plano\"}}'\n");
  ChatOptions o = opcoesDeCodigo();
  o.modoPlano = true;
  for (const char* n : {"ler_arquivo", "listar_pasta", "encontrar_arquivos", "buscar_arquivos", "editar_arquivo"})
    o.ferramentasEmprestadas.push_back({n, "", {}});
  o.executor = [](PedidoFerramenta) -> base::Tarefa<RespostaFerramenta> { co_return RespostaFerramenta{}; };
  const auto eventos = base::rodar(drenarTurno(turno("codex", o, "mude a.txt", "gpt-5")));
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done") << eventos.back().erro.value_or("");
  const std::string args = ler(base_ + "/args");
  EXPECT_NE(args.find("default_permissions=\"zerezi-plano\""), std::string::npos) << args;
  EXPECT_NE(args.find("=\"deny\""), std::string::npos) << args;
  EXPECT_EQ(args.find("workspace-write"), std::string::npos);
  EXPECT_FALSE(guardado_) << "a plan takes no checkpoint";
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
}

TEST_F(TurnoDoRuntime, FalhasViramUmSoEventoDeErro) {
  ferramenta("codex", "pwd > '" + base_ + "/pasta'\nexit 3\n");
  struct Caso {
    const char* nome;
    const char* id;
    bool codigo;
    bool semProjeto;
    const char* erro;
  };
  const Caso casos[] = {
      {"saída 3 sem erros", "codex", false, false, "codex encerrou com código 3."},
      {"ferramenta ausente", "claude", false, false, "Não consegui iniciar claude: Cliente oficial claude não encontrado."},
      {"id desconhecido", "nada", false, false, "Não consegui iniciar nada: Runtime oficial desconhecido: nada"},
      {"código sem projeto", "codex", true, true, "Escolha um projeto antes de usar Code com esta conta."},
  };
  for (const auto& c : casos) {
    ChatOptions o;
    o.modoCodigo = c.codigo;
    if (!c.semProjeto && c.codigo) o.projeto = repo_;
    const auto eventos = base::rodar(drenarTurno(turno(c.id, o)));
    ASSERT_EQ(eventos.size(), 1u) << c.nome;
    EXPECT_EQ(eventos[0].tipo, "error") << c.nome;
    EXPECT_EQ(eventos[0].erro.value_or(""), c.erro) << c.nome;
  }
  // The chat turn ran in a folder of its own, gone afterwards.
  std::string pasta = ler(base_ + "/pasta");
  while (!pasta.empty() && pasta.back() == '\n') pasta.pop_back();
  EXPECT_EQ(fs::path(pasta).filename().string().rfind("zerezi-runtime-chat-", 0), 0u) << pasta;
  EXPECT_FALSE(fs::exists(pasta));
}

TEST_F(TurnoDoRuntime, UmTurnoParadoEncerraOGrupoInteiroERegistraOQueMudou) {
  ferramenta("codex", "sleep 300 &\necho $! > '" + base_ + R"(/neto'
echo $$ > ')" + base_ + R"(/pai'
echo mudou > a.txt
echo '{"type":"item.completed","item":{"type":"agent_message","text":"trabalhando"}}'
sleep 300
)");
  std::optional<base::Fluxo<LlmEvent>> f(turno("codex", opcoesDeCodigo()));
  auto primeiro = base::rodar([&]() -> base::Tarefa<std::optional<LlmEvent>> { co_return co_await f->proximo(); }());
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->texto, "trabalhando");
  const int pai = pidDoArquivo(base_ + "/pai"), neto = pidDoArquivo(base_ + "/neto");
  ASSERT_TRUE(vivo(pai) && vivo(neto));

  f.reset(); // the person stopped the turn
  EXPECT_TRUE(teste::esperarAte([&] { return !vivo(pai) && !vivo(neto); }, std::chrono::seconds(20)))
      << "the tool and the child it left behind both end";
  EXPECT_TRUE(teste::esperarAte([&] { return guardado_ && guardado_->podeDesfazer(); }, std::chrono::seconds(20)))
      << "the edit made before the stop is still recorded";
  base::rodar(cofre_->restaurar(*guardado_, &projeto_));
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
}

TEST_F(TurnoDoRuntime, UmFilhoQueSeguraASaidaNaoPrendeOTurno) {
  // The tool exits at once but leaves a child holding its output open.
  ferramenta("codex", "sleep 300 &\necho $! > '" + base_ + R"(/neto'
echo '{"type":"item.completed","item":{"type":"agent_message","text":"fim"}}'
exit 0
)");
  const auto eventos = base::rodar(drenarTurno(turno("codex", {})));
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");
  EXPECT_TRUE(teste::esperarAte([&] { return !vivo(pidDoArquivo(base_ + "/neto")); }, std::chrono::seconds(20)));
}

TEST(GrupoRuntimePosix, OFimDoGrupoAlcancaOsNetosEResponde) {
  GrupoRuntimePosix::Inicio i;
  i.programa = "/bin/sh";
  i.argumentos = {"-c", "sleep 300 & echo $!; trap '' TERM; sleep 300"};
  auto g = GrupoRuntimePosix::iniciar(i);
  auto linha = base::rodar(g->proximaLinha());
  ASSERT_TRUE(linha);
  const int neto = std::atoi(linha->c_str());
  ASSERT_TRUE(vivo(neto));
  EXPECT_TRUE(GrupoRuntimePosix::grupoVivo(g->pid()));
  EXPECT_TRUE(base::rodar(g->encerrarEConferir(std::chrono::milliseconds(200))))
      << "one that ignores TERM gets KILL";
  EXPECT_FALSE(vivo(neto));
  EXPECT_FALSE(GrupoRuntimePosix::grupoVivo(g->pid()));
  EXPECT_EQ(base::rodar(g->aguardarSaida()), 128 + SIGKILL);
}

TEST(PonteMcpDoRuntime, SoNoLoopbackESoComOToken) {
  int chamadas = 0;
  auto ponte = PonteMcpDoRuntime::abrir({{"ver_hora", "A hora.", ValorJson()}},
                                        [&](PedidoFerramenta) -> base::Tarefa<RespostaFerramenta> {
                                          ++chamadas;
                                          co_return RespostaFerramenta{};
                                        });
  const std::string endereco = ponte->servidores().at(0).endereco;
  EXPECT_EQ(endereco.rfind("http://127.0.0.1:", 0), 0u) << endereco;
  auto post = [&](const std::string& autorizacao, const std::string& corpo) {
    std::vector<std::string> a = {"curl", "-s", "-o", "-", "-w", "\n%{http_code}", "-X", "POST",
                                  "-H", "Content-Type: application/json", "--data", corpo};
    if (!autorizacao.empty()) {
      a.push_back("-H");
      a.push_back("Authorization: " + autorizacao);
    }
    a.push_back(endereco);
    auto curl = base::executarProcesso(a);
    return base::rodar(std::move(curl)).saida;
  };
  const std::string chamar = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ver_hora"}})";
  struct Caso {
    const char* nome;
    std::string autorizacao;
    const char* status;
  };
  const Caso casos[] = {{"sem token", "", "401"},
                        {"token errado", "Bearer " + std::string(ponte->token().size(), 'a'), "401"},
                        {"token sem Bearer", ponte->token(), "401"}};
  for (const auto& c : casos) {
    const std::string r = post(c.autorizacao, chamar);
    EXPECT_EQ(r.substr(r.size() - 3), c.status) << c.nome;
  }
  EXPECT_EQ(chamadas, 0) << "no tool ran for a request without the token";
  const std::string lista = post("Bearer " + ponte->token(), R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
  EXPECT_NE(lista.find(R"("name":"ver_hora")"), std::string::npos) << lista;
  post("Bearer " + ponte->token(), chamar);
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(ponte->retirarRespostas().size(), 1u);
}

TEST_F(TurnoDoRuntime, OAppServerDoCodexRespondeDepoisDoAperto) {
  // A stand-in service: it answers the handshake, then (or not) the request.
  auto servico = [&](bool respondePedido) {
    escrever(bin_ + "/app-server-falso",
             "#!/bin/sh\nread a; echo \"$a\" > '" + base_ + "/recebido'\n"
             "echo 'ruído'; echo '{\"id\":7}'; echo '{\"id\":1,\"result\":{}}'\n"
             "read b; echo \"$b\" >> '" + base_ + "/recebido'; read c; echo \"$c\" >> '" + base_ + "/recebido'\n" +
                 (respondePedido ? "echo '{\"id\":2,\"result\":{\"account\":null}}'\n" : "") + "sleep 300\n",
             0755);
  };
  servico(true);
  auto r = base::rodar(runtime_oficial::conversarComAppServerCodex(bin_ + "/app-server-falso", "account/read",
                                                                   {{"refreshToken", false}}, std::chrono::seconds(8)));
  ASSERT_TRUE(r);
  EXPECT_TRUE((*r)["result"]["account"].is_null());
  EXPECT_EQ(ler(base_ + "/recebido"),
            R"({"method":"initialize","id":1,"params":{"clientInfo":{"name":"zerezi","title":"Zerezi","version":"1"}}})" "\n"
            R"({"method":"initialized","params":{}})" "\n"
            R"({"method":"account/read","id":2,"params":{"refreshToken":false}})" "\n");

  servico(false);
  EXPECT_FALSE(base::rodar(runtime_oficial::conversarComAppServerCodex(
      bin_ + "/app-server-falso", "model/list", {{"limit", 100}}, std::chrono::milliseconds(300))))
      << "no reply in time counts as none";
  EXPECT_FALSE(base::rodar(runtime_oficial::conversarComAppServerCodex(bin_ + "/nao-existe", "account/read",
                                                                       nlohmann::json::object(), std::chrono::seconds(1))));
}

} // namespace
} // namespace zerezi
