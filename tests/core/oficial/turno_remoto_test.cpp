// Whole turns of an installed coding-agent tool on an SSH project, against a
// real OpenSSH server of the test's own. The "host" has a stand-in `codex`
// on its PATH that prints recorded lines of that tool's `exec --json` format,
// edits the project, and calls the lent tool through the bridge with the
// token its environment got: the text streams back over the connection, the
// edit reaches the turn's checkpoint and is undone, and a stopped turn leaves
// nothing of the tool's process group.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/oficial/ponte_remota_runtime.hpp"
#include "core/oficial/turno_runtime_oficial.hpp"
#include "core/oficial/turno_runtime_remoto.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/cache_sftp_da_conversa.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;
using namespace std::chrono_literals;

base::Tarefa<std::vector<LlmEvent>> drenarTurnoRemoto(base::Fluxo<LlmEvent> f) {
  std::vector<LlmEvent> r;
  while (auto e = co_await f.proximo()) r.push_back(std::move(*e));
  co_return r;
}

// Running and not a zombie that this sandbox's init has not reaped yet.
bool processoVivo(int pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string linha;
  std::getline(f, linha);
  const auto fim = linha.rfind(')');
  return fim != std::string::npos && fim + 2 < linha.size() && linha[fim + 2] != 'Z';
}

int numeroDoArquivo(const std::string& caminho) {
  std::ifstream f(caminho);
  int n = 0;
  f >> n;
  return n;
}

class TurnoRemoto : public teste_terminal::ComShell {
protected:
  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    ComShell::SetUp();
    permitir(Capacidade::terminalSsh, Permissao::permitir);
    base_ = pastaTemporaria("turno_remoto_");
    repo_ = base_ + "/repo";
    bin_ = base_ + "/bin";
    fs::create_directories(repo_);
    fs::create_directories(bin_);
    escrever(repo_ + "/a.txt", "alfa\n");
    servidor_ = std::make_unique<teste::ServidorSshDeTeste>();
    // The host's own PATH: the stand-in is found there, not on this process's.
    servidor_->definirAmbiente({"PATH=" + bin_ + ":/usr/bin:/bin"});
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    terminal_ = &Terminais::instance().de("conversa-remota");
    base::rodar(terminal_->conectar(
        Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), servidor_->novaChave("ed25519")}));
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    runtime_oficial::instalarTurnoDoRuntimeOficial();
  }
  void TearDown() override {
    if (!servidor_) return;
    perguntaDeIdentidade() = nullptr;
    ComShell::TearDown();
    Terminal::definirAbridor(nullptr);
    CacheSftpDaConversa::instance().abrirCanal = nullptr;
    servidor_.reset();
    fs::remove_all(base_);
  }

  // The stand-in on the host: saves its arguments, its standard input and
  // where that came from, then runs `corpo` in the project folder.
  void ferramenta(const std::string& corpo) {
    escrever(bin_ + "/codex",
             "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + base_ + "/args'\nreadlink /proc/$$/fd/0 > '" + base_ +
                 "/origem'\nstat -c %a \"$(dirname \"$(cat '" + base_ + "/origem')\")\" > '" + base_ +
                 "/modo'\ncat > '" + base_ + "/stdin'\n" + corpo,
             0755);
  }

  ProviderProfile perfil() const {
    ProviderProfile p("oficial-codex");
    p.access = ProviderAccess::contaOficial;
    p.runtimeId = "codex";
    return p;
  }

  // Code mode on the SSH project, its checkpoint kept in the vault.
  ChatOptions opcoesDeCodigo() {
    auto runtime = std::make_shared<CheckpointRuntimeDoTurno>(
        "turno-remoto", [] {}, [this] { return guardado_; },
        [this](CheckpointDoTurno c) -> base::Tarefa<void> {
          guardado_ = std::move(c);
          co_return;
        },
        cofre_.get());
    ChatOptions o;
    o.conversationId = "conversa-remota";
    o.modoCodigo = true;
    o.projeto = repo_;
    o.projetoRemoto = true;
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

  base::Fluxo<LlmEvent> turno(ChatOptions o) {
    std::vector<OutMessage> m;
    m.emplace_back("user", "mude a.txt");
    return registry::transportFor(perfil())->chat("", std::move(m), "auto", std::move(o), perfil());
  }

  std::unique_ptr<teste::ServidorSshDeTeste> servidor_;
  Terminal* terminal_ = nullptr;
  std::string base_, repo_, bin_;
  std::unique_ptr<Checkpoints> cofre_;
  std::optional<CheckpointDoTurno> guardado_;
  Projeto projeto_;
};

TEST_F(TurnoRemoto, OTurnoRodaNoServidorMostraOTextoChamaAPonteERegistraAEdicao) {
  ferramenta(R"X(url=$(sed -n 's/^mcp_servers\.zerezi_zerezi\.url="\(.*\)"$/\1/p' ')X" + base_ + R"(/args')
echo '{"type":"item.completed","item":{"id":"i0","type":"agent_message","text":"Vou editar."}}'
printf 'alfa\nbeta\n' > a.txt
echo novo > b.txt
curl -s -H "Authorization: Bearer $ZEREZI_PONTE_MCP_TOKEN" -H 'Content-Type: application/json' \
  --data '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ver_hora","arguments":{"fuso":"UTC"}}}' \
  "$url" > ')" + base_ + R"(/resposta'
echo '{"type":"item.completed","item":{"id":"i2","type":"agent_message","text":"Pronto."}}'
echo '{"type":"turn.completed","usage":{"input_tokens":1}}'
)");
  // The bridge's address stands on the line: the gate asks for network, and the person allowed it.
  permitir(Capacidade::redeExterna, Permissao::permitir);
  std::vector<PedidoFerramenta> chamadas;
  ChatOptions o = opcoesDeCodigo();
  o.ferramentasEmprestadas = {{"ver_hora", "A hora de agora.",
                               ValorJson(nlohmann::ordered_json::parse(
                                   R"({"type":"object","properties":{"fuso":{"type":"string"}}})"))}};
  o.executor = [&](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
    chamadas.push_back(p);
    RespostaFerramenta r;
    r.id = p.id;
    r.nome = p.nome;
    r.ok = true;
    r.texto = "12:00 em " + p.argumentos.json().value("fuso", std::string("?"));
    r.rotulo = "Viu a hora";
    co_return r;
  };
  const auto eventos = base::rodar(drenarTurnoRemoto(turno(std::move(o))));

  std::vector<std::string> ordem;
  for (const auto& e : eventos) {
    if (e.tipo == "delta") ordem.push_back("texto:" + e.texto);
    if (e.resposta) ordem.push_back(e.resposta->nome + ":" + e.resposta->rotulo);
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"texto:Vou editar.", "ver_hora:Viu a hora", "texto:Pronto.",
                                             "editar_arquivo:Editou a.txt", "escrever_arquivo:Criou b.txt"}))
      << "the lent tool's result shows before the text written after it; the edits after the run";
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done");

  ASSERT_EQ(chamadas.size(), 1u) << "the tool on the host reached the bridge through the connection";
  EXPECT_NE(ler(base_ + "/resposta").find("12:00 em UTC"), std::string::npos);
  const std::string args = ler(base_ + "/args");
  EXPECT_NE(args.find("--sandbox\nworkspace-write\n-C\n" + repo_), std::string::npos) << args;
  EXPECT_EQ(args.find("Bearer"), std::string::npos) << "the token is never on the command line";
  EXPECT_EQ(ler(base_ + "/stdin"), "[USER]\nmude a.txt");
  const std::string origem = base::aparar(ler(base_ + "/origem"));
  EXPECT_EQ(origem.rfind("/tmp/zerezi-runtime-", 0), 0u) << origem;
  EXPECT_EQ(base::aparar(ler(base_ + "/modo")), "700") << "the request folder is private";
  EXPECT_FALSE(fs::exists(fs::path(origem).parent_path())) << "nothing the turn wrote stays on the host";

  ASSERT_TRUE(guardado_ && guardado_->podeDesfazer());
  // The host is this machine: the vault puts the files back at the same paths.
  EXPECT_TRUE(base::rodar(cofre_->restaurar(*guardado_, &projeto_)).concluiu());
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
  EXPECT_FALSE(fs::exists(repo_ + "/b.txt"));
}

TEST_F(TurnoRemoto, UmTurnoParadoEncerraOGrupoNoServidorERegistraOQueMudou) {
  ferramenta("sleep 300 &\necho $! > '" + base_ + R"(/neto'
echo $$ > ')" + base_ + R"(/pai'
echo mudou > a.txt
echo '{"type":"item.completed","item":{"type":"agent_message","text":"trabalhando"}}'
sleep 300
)");
  std::optional<base::Fluxo<LlmEvent>> f(turno(opcoesDeCodigo()));
  auto primeiro = base::rodar([&]() -> base::Tarefa<std::optional<LlmEvent>> { co_return co_await f->proximo(); }());
  ASSERT_TRUE(primeiro);
  EXPECT_EQ(primeiro->texto, "trabalhando");
  const int pai = numeroDoArquivo(base_ + "/pai"), neto = numeroDoArquivo(base_ + "/neto");
  ASSERT_TRUE(processoVivo(pai) && processoVivo(neto));

  f.reset(); // the person stopped the turn
  EXPECT_TRUE(teste::esperarAte([&] { return !processoVivo(pai) && !processoVivo(neto); }, 20s))
      << "the tool and the child it left behind on the host both end";
  EXPECT_TRUE(teste::esperarAte([&] { return guardado_ && guardado_->podeDesfazer(); }, 20s))
      << "the edit made before the stop is still recorded";
  base::rodar(cofre_->restaurar(*guardado_, &projeto_));
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
}

TEST_F(TurnoRemoto, FalhasViramUmSoEventoDeErro) {
  struct Caso {
    const char* nome;
    std::optional<std::string> corpo; // none: no tool on the host
    const char* esperado;
  };
  const Caso casos[] = {
      {"sem ferramenta no servidor", std::nullopt, "codex"},
      {"saída vazia", std::string("exit 0\n"), "O cliente remoto não retornou uma resposta legível."},
      {"código de erro", std::string("echo 'cota esgotada' >&2\nexit 3\n"), "cota esgotada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove(bin_ + "/codex");
    if (c.corpo) ferramenta(*c.corpo);
    const auto eventos = base::rodar(drenarTurnoRemoto(turno(opcoesDeCodigo())));
    ASSERT_FALSE(eventos.empty());
    EXPECT_EQ(eventos.back().tipo, "error");
    EXPECT_NE(eventos.back().erro.value_or("").find(c.esperado), std::string::npos) << eventos.back().erro.value_or("");
    int erros = 0;
    for (const auto& e : eventos) erros += e.tipo == "error";
    EXPECT_EQ(erros, 1);
  }
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
}

TEST_F(TurnoRemoto, SemConexaoSoORecadoENenhumCanal) {
  int canais = 0;
  auto abrir = CacheSftpDaConversa::instance().abrirCanal;
  CacheSftpDaConversa::instance().abrirCanal = [&](ClienteSsh& c) {
    ++canais;
    return abrir(c);
  };
  terminal_->desconectar();
  ferramenta("echo '{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"oi\"}}'\n");
  const auto eventos = base::rodar(drenarTurnoRemoto(turno(opcoesDeCodigo())));
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].erro.value_or(""), runtime_oficial::recadoProjetoNoutraMaquina(repo_, "codex"));
  EXPECT_EQ(canais, 0) << "no SFTP channel is opened";
  EXPECT_FALSE(fs::exists(base_ + "/args")) << "nothing ran on the host";
}

} // namespace
} // namespace zerezi
