// Whole turns of an installed coding-agent tool on an SSH project, against a
// real OpenSSH server of the test's own. The "host" has a stand-in `codex`
// on its PATH that prints recorded lines of that tool's `exec --json` format,
// edits the project, and calls the lent tool through the bridge with the
// token its environment got: the text streams back over the connection, the
// edit reaches the turn's checkpoint and is undone, and a stopped turn leaves
// nothing of the tool's process group.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_runtime_do_turno.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/oficial/turno/ponte_remota_runtime.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/oficial/turno/turno_runtime_remoto.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/terminal/shell_de_teste.hpp"
#include "tests/fakes/provedor_de_ia.hpp"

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

// Approval before writing holds only where the tool can write through the
// lent file tools: the same check as a turn on this computer.
TEST_F(TurnoRemoto, AprovarAntesDeGravarSoComAsFerramentasDeArquivoDaPonte) {
  ferramenta(R"X(url=$(sed -n 's/^mcp_servers\.zerezi_zerezi_arquivos\.url="\(.*\)"$/\1/p' ')X" + base_ + R"(/args')
curl -s -H "Authorization: Bearer $ZEREZI_PONTE_MCP_TOKEN" -H 'Content-Type: application/json' \
  --data '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"escrever_arquivo","arguments":{"caminho":"c.txt"}}}' \
  "$url" > ')" + base_ + R"(/resposta'
echo '{"type":"item.completed","item":{"id":"i0","type":"agent_message","text":"Pedi para gravar."}}'
)");
  permitir(Capacidade::redeExterna, Permissao::permitir);
  const FerramentaSpec escrever{"escrever_arquivo", "Grava um arquivo.", ValorJson()};
  const FerramentaSpec hora{"mcp__relogio__ver_hora", "A hora de agora.", ValorJson()};
  std::vector<std::string> gravacoes, outras;
  auto executor = [](std::vector<std::string>& onde) {
    return [&onde](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
      onde.push_back(p.nome);
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = p.nome;
      r.ok = true;
      r.texto = "gravado";
      r.rotulo = "Criou c.txt";
      co_return r;
    };
  };
  const std::string recusa =
      "Este cliente não oferece aprovação de arquivos pelo aplicativo. Escolha um cliente compatível antes de gravar.";
  struct Caso {
    const char* nome;
    bool comArquivos;
    bool comServidor;
    bool aceito;
  };
  const Caso casos[] = {
      {"só as ferramentas de um servidor", false, true, false},
      {"as ferramentas de arquivo, sem servidor", true, false, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    gravacoes.clear();
    outras.clear();
    fs::remove(base_ + "/args");
    ChatOptions o = opcoesDeCodigo();
    o.aprovarAntesDeGravar = true;
    o.executor = executor(outras);
    if (c.comServidor) o.ferramentasEmprestadas = {hora};
    if (c.comArquivos) {
      o.ferramentasDeGravacao = {escrever};
      o.executarGravacao = executor(gravacoes);
    }
    const auto eventos = base::rodar(drenarTurnoRemoto(turno(std::move(o))));
    ASSERT_FALSE(eventos.empty());
    if (!c.aceito) {
      ASSERT_EQ(eventos.size(), 1u);
      EXPECT_EQ(eventos[0].erro.value_or(""), recusa);
      EXPECT_FALSE(fs::exists(base_ + "/args")) << "the tool never ran";
      continue;
    }
    EXPECT_EQ(eventos.back().tipo, "done") << eventos.back().erro.value_or("");
    EXPECT_EQ(gravacoes, std::vector<std::string>{"escrever_arquivo"}) << "the write went to the approving executor";
    EXPECT_TRUE(outras.empty());
    EXPECT_NE(ler(base_ + "/resposta").find("gravado"), std::string::npos);
  }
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
    bool calado = false; // the command's silence limit made short
  };
  const Caso casos[] = {
      {"sem ferramenta no servidor", std::nullopt, "codex"},
      {"saída vazia", std::string("exit 0\n"), "O cliente remoto não retornou uma resposta legível."},
      {"código de erro", std::string("echo 'cota esgotada' >&2\nexit 3\n"), "cota esgotada"},
      {"calado além do limite",
       std::string("echo '{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"oi\"}}'\n"
                   "echo $$ > '") + base_ + "/pai'\nsleep 300\n",
       "O cliente remoto ultrapassou o tempo seguro.", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove(bin_ + "/codex");
    if (c.corpo) ferramenta(*c.corpo);
    terminal_->limites.silencio = nullptr;
    if (c.calado) terminal_->limites.silencio = [](std::string_view) { return std::chrono::milliseconds(1500); };
    const auto eventos = base::rodar(drenarTurnoRemoto(turno(opcoesDeCodigo())));
    if (c.calado) {
      EXPECT_FALSE(processoVivo(numeroDoArquivo(base_ + "/pai"))) << "the silent tool was ended";
    }
    ASSERT_FALSE(eventos.empty());
    EXPECT_EQ(eventos.back().tipo, "error");
    EXPECT_NE(eventos.back().erro.value_or("").find(c.esperado), std::string::npos) << eventos.back().erro.value_or("");
    int erros = 0;
    for (const auto& e : eventos) erros += e.tipo == "error";
    EXPECT_EQ(erros, 1);
  }
  EXPECT_EQ(ler(repo_ + "/a.txt"), "alfa\n");
}

// A new connection is not the one the turn started on: the run cannot be
// checked any more, so the turn says its checkpoint is incomplete and
// records nothing from the new connection.
TEST_F(TurnoRemoto, UmaReconexaoNoMeioDoTurnoNaoVale) {
  ferramenta("echo $$ > '" + base_ + R"(/pai'
echo '{"type":"item.completed","item":{"type":"agent_message","text":"trabalhando"}}'
sleep 300
)");
  std::optional<base::Fluxo<LlmEvent>> f(turno(opcoesDeCodigo()));
  auto primeiro = base::rodar([&]() -> base::Tarefa<std::optional<LlmEvent>> { co_return co_await f->proximo(); }());
  ASSERT_TRUE(primeiro);
  terminal_->desconectar();
  base::rodar(terminal_->conectar(
      Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), servidor_->novaChave("ed25519")}));
  ASSERT_TRUE(terminal_->conectado());
  const auto resto = base::rodar(drenarTurnoRemoto(std::move(*f)));
  ASSERT_FALSE(resto.empty());
  EXPECT_EQ(resto.back().tipo, "error");
  EXPECT_EQ(resto.back().erro.value_or("").rfind("checkpoint_incompleto: ", 0), 0u) << resto.back().erro.value_or("");
  for (const auto& e : resto) EXPECT_FALSE(e.resposta);
  EXPECT_FALSE(guardado_ && guardado_->podeDesfazer());
  const std::string origem = base::aparar(ler(base_ + "/origem"));
  EXPECT_FALSE(fs::exists(fs::path(origem).parent_path())) << "the request folder goes by the new connection";
  if (const int pai = numeroDoArquivo(base_ + "/pai"); pai > 0) kill(pai, SIGKILL);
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

// gemini reads images by @paths inside its folder: they go to a private
// folder in the project, named for the request, which the photographs leave
// out and the turn removes.
TEST_F(TurnoRemoto, AsImagensDoGeminiVaoParaUmaPastaDoProjetoQueSomeNoFim) {
  escrever(bin_ + "/gemini",
           "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + base_ + "/args'\nfor f in .zerezi-anexos-*/*; do "
           "printf '%s %s %s\\n' \"$f\" \"$(stat -c %a \"$f\")\" \"$(cat \"$f\")\"; done > '" + base_ +
               "/anexos'\nstat -c %a .zerezi-anexos-* > '" + base_ + "/modo'\n"
               "echo '{\"type\":\"message\",\"role\":\"assistant\",\"content\":\"vi as duas\"}'\n",
           0755);
  ProviderProfile gemini("oficial-gemini");
  gemini.access = ProviderAccess::contaOficial;
  gemini.runtimeId = "gemini";
  std::vector<OutMessage> m;
  m.emplace_back("user", "veja", std::vector<ImagemAnexada>{{"dW0=", "image/png"}, {"ZG9pcw==", "image/jpeg"}});
  const auto eventos =
      base::rodar(drenarTurnoRemoto(registry::transportFor(gemini)->chat("", m, "auto", opcoesDeCodigo(), gemini)));
  ASSERT_FALSE(eventos.empty());
  EXPECT_EQ(eventos.back().tipo, "done") << eventos.back().erro.value_or("");
  for (const auto& e : eventos) EXPECT_FALSE(e.resposta) << "the images are no change of the project: " << e.resposta->rotulo;

  const std::string anexos = ler(base_ + "/anexos");
  const auto fim = anexos.find('/');
  ASSERT_NE(fim, std::string::npos) << anexos;
  const std::string pasta = anexos.substr(0, fim);
  EXPECT_EQ(pasta.size(), std::string(".zerezi-anexos-").size() + 48) << "named for the request key";
  EXPECT_EQ(anexos, pasta + "/imagem-0.png 600 um\n" + pasta + "/imagem-1.jpg 600 dois\n");
  EXPECT_EQ(base::aparar(ler(base_ + "/modo")), "700");
  EXPECT_NE(ler(base_ + "/args").find("\n\n@" + pasta + "/imagem-0.png\n@" + pasta + "/imagem-1.jpg\n"),
            std::string::npos)
      << ler(base_ + "/args");
  EXPECT_FALSE(fs::exists(repo_ + "/" + pasta)) << "the folder goes with the turn";
}

// A plain TCP connection to a port of this machine's loopback (the host's
// loopback: the test server runs here).
int ligarNoLoopback(int porta) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// Whether the peer closed the connection (a read answers end of stream).
bool fechadaPeloOutroLado(int s) {
  pollfd p{s, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char c;
  return recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// An echo service standing in for the local bridge.
gboolean ecoarNaPonte(GSocketService*, GSocketConnection* conexao, GObject*, gpointer) {
  g_object_ref(conexao);
  auto* in = g_io_stream_get_input_stream(G_IO_STREAM(conexao));
  struct Eco {
    GSocketConnection* c;
    char buf[256];
  };
  auto* eco = new Eco{conexao, {}};
  static GAsyncReadyCallback ler = [](GObject* o, GAsyncResult* r, gpointer d) {
    auto* e = static_cast<Eco*>(d);
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(o), r, nullptr);
    if (n <= 0) {
      g_object_unref(e->c);
      delete e;
      return;
    }
    g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(e->c)), e->buf, static_cast<gsize>(n),
                              nullptr, nullptr, nullptr);
    g_input_stream_read_async(G_INPUT_STREAM(o), e->buf, sizeof e->buf, G_PRIORITY_DEFAULT, nullptr, ler, e);
  };
  g_input_stream_read_async(in, eco->buf, sizeof eco->buf, G_PRIORITY_DEFAULT, nullptr, ler, eco);
  return TRUE;
}

TEST_F(TurnoRemoto, APonteRemotaServeDezesseisLigacoesEFechaDeVez) {
  GSocketService* servico = g_socket_service_new();
  const guint16 portaLocal = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(servico), nullptr, nullptr);
  g_signal_connect(servico, "incoming", G_CALLBACK(ecoarNaPonte), nullptr);
  g_socket_service_start(servico);

  auto ponte = base::rodar(PonteRemotaRuntime::abrir(*terminal_->clienteSsh(), portaLocal));
  const int porta = ponte->portaRemota();
  ASSERT_GT(porta, 0);
  ASSERT_NE(porta, portaLocal);
  for (const char* slug : {"zerezi", "arquivos"}) {
    EXPECT_EQ(ponte->urlDe("http://127.0.0.1:" + std::to_string(portaLocal) + "/mcp/" + slug),
              "http://127.0.0.1:" + std::to_string(porta) + "/mcp/" + slug)
        << "every group shares the server-side port and differs only in its slug";
  }

  std::vector<int> ligacoes;
  for (std::size_t i = 0; i < PonteRemotaRuntime::kMaximoDeLigacoes; ++i) ligacoes.push_back(ligarNoLoopback(porta));
  ASSERT_TRUE(teste::esperarAte([&] { return ponte->ligacoes() == PonteRemotaRuntime::kMaximoDeLigacoes; }, 10s));
  ASSERT_EQ(send(ligacoes[0], "oi", 2, 0), 2);
  std::string eco;
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        char b[8];
        const ssize_t n = recv(ligacoes[0], b, sizeof b, MSG_DONTWAIT);
        if (n > 0) eco.append(b, static_cast<std::size_t>(n));
        return eco == "oi";
      },
      10s))
      << "bytes go to the local bridge and its answer comes back over the connection";

  const int demais = ligarNoLoopback(porta);
  EXPECT_TRUE(teste::esperarAte([&] { return fechadaPeloOutroLado(demais); }, 10s)) << "a 17th is refused at once";
  close(demais);
  close(ligacoes.back());
  ligacoes.pop_back();
  ASSERT_TRUE(teste::esperarAte([&] { return ponte->ligacoes() == PonteRemotaRuntime::kMaximoDeLigacoes - 1; }, 10s));
  ligacoes.push_back(ligarNoLoopback(porta));
  EXPECT_TRUE(teste::esperarAte([&] { return ponte->ligacoes() == PonteRemotaRuntime::kMaximoDeLigacoes; }, 10s))
      << "once one ended, the next is served";

  ponte->fechar();
  ponte->fechar();
  EXPECT_EQ(ponte->ligacoes(), 0u);
  EXPECT_TRUE(teste::esperarAte([&] { return fechadaPeloOutroLado(ligacoes[0]); }, 10s)) << "closing ends every connection";
  EXPECT_TRUE(teste::esperarAte([&] { return ligarNoLoopback(porta) < 0; }, 10s)) << "and the server stops listening";
  for (int s : ligacoes) close(s);
  g_socket_service_stop(servico);
  g_object_unref(servico);
}

// One streamed Anthropic message: a tool call, or the closing text.
fakes::RoteiroDaResposta mensagemAnthropicRemota(const nlohmann::json& bloco, const std::string& delta,
                                                 const char* parada) {
  using nlohmann::json;
  std::vector<std::string> eventos = {
      json{{"type", "message_start"},
           {"message",
            {{"id", "m1"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
             {"content", json::array()}, {"stop_reason", nullptr}, {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}}}
          .dump(),
      json{{"type", "content_block_start"}, {"index", 0}, {"content_block", bloco}}.dump(),
      json{{"type", "content_block_delta"}, {"index", 0},
           {"delta", bloco["type"] == "text" ? json{{"type", "text_delta"}, {"text", delta}}
                                             : json{{"type", "input_json_delta"}, {"partial_json", delta}}}}
          .dump(),
      json{{"type", "content_block_stop"}, {"index", 0}}.dump(),
      json{{"type", "message_delta"}, {"delta", {{"stop_reason", parada}}}, {"usage", {{"output_tokens", 1}}}}.dump(),
      json{{"type", "message_stop"}}.dump(),
  };
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseAnthropic(eventos));
}

// The real `claude` the scripts install, on the host's PATH and pointed by
// the host's environment at the loopback Anthropic-format fake: it writes a
// file and calls the lent tool through the bridge, all over the connection.
TEST_F(TurnoRemoto, OClaudeRealNoServidorEditaEChamaAPonte) {
  using nlohmann::json;
  const std::string clis = ZEREZI_CLIS_DOS_TESTES;
  if (!fs::exists(clis + "/claude")) GTEST_SKIP() << "claude not installed (scripts/install-clis.sh)";
  fakes::ProvedorDeIa provedor;
  provedor.responder("POST", "/v1/messages", [&](const fakes::PedidoAoProvedor& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || !corpo.value("stream", false))
      return fakes::RoteiroDaResposta::inteira(
          200, json{{"id", "m0"}, {"type", "message"}, {"role", "assistant"}, {"model", "claude-falso-1"},
                    {"content", json::array({{{"type", "text"}, {"text", "ok"}}})}, {"stop_reason", "end_turn"},
                    {"usage", {{"input_tokens", 1}, {"output_tokens", 1}}}}
                   .dump());
    if (p.corpo.find("12:00 em UTC") != std::string::npos)
      return mensagemAnthropicRemota({{"type", "text"}, {"text", ""}}, "Criei b.txt às 12:00.", "end_turn");
    if (p.corpo.find("\"tool_result\"") != std::string::npos)
      return mensagemAnthropicRemota(
          {{"type", "tool_use"}, {"id", "tu2"}, {"name", "mcp__zerezi_zerezi__ver_hora"}, {"input", json::object()}},
          json{{"fuso", "UTC"}}.dump(), "tool_use");
    return mensagemAnthropicRemota({{"type", "tool_use"}, {"id", "tu1"}, {"name", "Write"}, {"input", json::object()}},
                                   json{{"file_path", repo_ + "/b.txt"}, {"content", "novo\n"}}.dump(), "tool_use");
  });
  servidor_->definirAmbiente({"PATH=" + clis + ":/usr/local/bin:/usr/bin:/bin",
                              "ANTHROPIC_BASE_URL=" + provedor.endereco(), "ANTHROPIC_API_KEY=sk-teste",
                              "DISABLE_TELEMETRY=1", "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1"});
  base::rodar(terminal_->conectar(
      Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), servidor_->novaChave("ed25519")}));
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
  ProviderProfile claude("oficial-claude");
  claude.access = ProviderAccess::contaOficial;
  claude.runtimeId = "claude";
  std::vector<OutMessage> m;
  m.emplace_back("user", "crie b.txt");
  const auto eventos = base::rodar(drenarTurnoRemoto(registry::transportFor(claude)->chat("", m, "auto", o, claude)));

  std::string texto;
  std::vector<std::string> acoes;
  for (const auto& e : eventos) {
    if (e.tipo == "delta") texto += e.texto;
    if (e.resposta) acoes.push_back(e.resposta->rotulo);
    EXPECT_NE(e.tipo, "error") << e.erro.value_or("");
  }
  EXPECT_EQ(texto, "Criei b.txt às 12:00.");
  EXPECT_EQ(acoes, (std::vector<std::string>{"Viu a hora", "Criou b.txt"}));
  ASSERT_EQ(chamadas.size(), 1u) << "the real tool reached the bridge from the host";
  EXPECT_EQ(ler(repo_ + "/b.txt"), "novo\n");
  ASSERT_TRUE(guardado_ && guardado_->podeDesfazer());
  EXPECT_TRUE(base::rodar(cofre_->restaurar(*guardado_, &projeto_)).concluiu());
  EXPECT_FALSE(fs::exists(repo_ + "/b.txt"));
}

} // namespace
} // namespace zerezi
