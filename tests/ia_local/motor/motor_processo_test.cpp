// The engine against the stand-in llama-server: real processes, real ports.
#include "ia_local/motor_local.hpp"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "base/tarefa.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/llama_server_falso.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace motor_processo_teste {

bool vivo(int pid) {
  // A zombie has ended; only its parent's reaping is left.
  std::string stat = teste::lerArquivo("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  auto fecha = stat.rfind(')');
  return fecha == std::string::npos || stat.compare(fecha + 2, 1, "Z") != 0;
}

// Processes whose command line names a path under `pasta`.
std::vector<int> processosEm(const std::string& pasta) {
  std::vector<int> r;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string nome = e.path().filename().string();
    if (nome.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmd = teste::lerArquivo(e.path().string() + "/cmdline");
    if (cmd.find(pasta) != std::string::npos && vivo(std::stoi(nome))) r.push_back(std::stoi(nome));
  }
  return r;
}

int lerPid(const fs::path& arquivo) { return std::atoi(teste::lerArquivo(arquivo.string()).c_str()); }

struct Resposta {
  int status = 0;
  std::string corpo;
};

Resposta pedir(const std::string& metodo, const std::string& url, const std::string& chave,
               const std::string& corpo = {}) {
  base::ObjetoG<SoupSession> s(soup_session_new_with_options("timeout", 5, nullptr));
  base::ObjetoG<SoupMessage> m(soup_message_new(metodo.c_str(), url.c_str()));
  if (!chave.empty()) {
    std::string a = "Bearer " + chave;
    soup_message_headers_replace(soup_message_get_request_headers(m.get()), "Authorization", a.c_str());
  }
  if (!corpo.empty()) {
    GBytes* b = g_bytes_new(corpo.data(), corpo.size());
    soup_message_set_request_body_from_bytes(m.get(), "application/json", b);
    g_bytes_unref(b);
  }
  Resposta r;
  GBytes* lido = soup_session_send_and_read(s.get(), m.get(), nullptr, nullptr);
  r.status = static_cast<int>(soup_message_get_status(m.get()));
  if (lido) {
    gsize n = 0;
    auto* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
    r.corpo.assign(p ? p : "", n);
    g_bytes_unref(lido);
  }
  return r;
}

// A stranger on a loopback port that records the requests it gets.
struct Estranho {
  base::ObjetoG<SoupServer> servidor;
  std::vector<std::string> autorizacoes;
  int pedidos = 0;

  bool escutar(int porta) {
    servidor = base::ObjetoG<SoupServer>(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr)));
    soup_server_add_handler(
        servidor.get(), nullptr,
        [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer self) {
          auto* e = static_cast<Estranho*>(self);
          ++e->pedidos;
          if (const char* a = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Authorization"))
            e->autorizacoes.push_back(a);
          soup_server_message_set_status(m, 200, nullptr);
        },
        this, nullptr);
    return soup_server_listen_local(servidor.get(), static_cast<guint>(porta), SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  }
};

class MotorProcesso : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = fs::temp_directory_path() /
            ("motor-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    trabalho = pasta / "trabalho";
    modelo = (pasta / "modelo.gguf").string();
    teste::escreverArquivo(modelo, "GGUF");
    opcoes.executavelForcado = fakes::caminhoDoLlamaServer();
    opcoes.pastaDeTrabalho = trabalho.string();
    opcoes.passoDaCarga = 50ms;
    // A slow machine starts the stand-in late; the limit only stops a start
    // that never comes from holding the test past its own (the test about a
    // hang at load shortens it).
    opcoes.prazoDeCarga = 90s;
    opcoes.portaPreferida = 0;
    pedido.caminhoDoModelo = modelo;
    pedido.apelido = "local-teste";
    pedido.contexto = 4096;
  }
  void TearDown() override {
    // Whatever a test started must be gone by now.
    auto restos = processosEm(pasta.string());
    EXPECT_TRUE(restos.empty()) << restos.size() << " process(es) left running";
    for (int pid : restos) ::kill(pid, SIGKILL);
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }
  void roteiro(const std::string& json) { fakes::escreverRoteiroDoLlama(modelo, json); }
  std::unique_ptr<MotorLocal> novo() { return std::make_unique<MotorLocal>(opcoes); }

  fs::path pasta, trabalho;
  std::string modelo;
  MotorLocal::Opcoes opcoes;
  PedidoDoMotor pedido;
};

TEST_F(MotorProcesso, StartsWithAFreshKeyItKeepsOutOfFilesAndACleanEnvironment) {
  const std::string ambiente = (pasta / "ambiente.json").string();
  roteiro(nlohmann::json{{"gravar_ambiente", ambiente}}.dump());
  ::setenv("LLAMA_ARG_HOST", "0.0.0.0", 1);
  ::setenv("llama_cache", "x", 1);
  ::setenv("Llama_Foo", "y", 1);
  ::setenv("LLAMA_API_KEY", "herdada", 1);
  auto m = novo();
  int avisos = 0;
  m->adicionarOuvinte([&] { ++avisos; });
  base::rodar(m->ligar(pedido));
  for (const char* v : {"LLAMA_ARG_HOST", "llama_cache", "Llama_Foo", "LLAMA_API_KEY"}) ::unsetenv(v);

  ASSERT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_GE(avisos, 2);
  ASSERT_TRUE(m->porta());
  EXPECT_EQ(m->baseUrl(), "http://127.0.0.1:" + std::to_string(*m->porta()) + "/v1");
  const std::string chave = m->chave();
  EXPECT_TRUE(std::all_of(chave.begin(), chave.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
  EXPECT_EQ(chave.size(), 32u);

  EXPECT_EQ(pedir("GET", m->baseUrl() + "/models", chave).status, 200);
  EXPECT_EQ(pedir("GET", m->baseUrl() + "/models", "").status, 401);
  // The stand-in's timing line after a completion gives the speed.
  auto r = pedir("POST", m->baseUrl() + "/chat/completions", chave,
                 R"({"model":"local-teste","messages":[{"role":"user","content":"oi"}]})");
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(teste::esperarAte([&] { return m->tokensPorSegundo().has_value(); }));
  EXPECT_DOUBLE_EQ(m->tokensPorSegundo().value_or(0), 42.5);
  // The default buffers: CPU KV 512 MiB and compute 16.5 MiB; the mapped model counts nothing.
  EXPECT_EQ(m->memoriaRamAlocada(), std::optional<std::int64_t>(536870912 + 17301504));
  EXPECT_EQ(m->memoriaGpuAlocada(), std::optional<std::int64_t>(0));

  auto env = nlohmann::json::parse(teste::lerArquivo(ambiente));
  const std::string pastaDoExe = fs::path(fakes::caminhoDoLlamaServer()).parent_path().string();
  EXPECT_EQ(env["cwd"], pastaDoExe);
  EXPECT_EQ(env["env"]["LLAMA_API_KEY"], chave);
  EXPECT_TRUE(env["env"]["LD_LIBRARY_PATH"].get<std::string>().starts_with(pastaDoExe));
  for (const auto& [nome, _] : env["env"].items()) {
    std::string maior = nome;
    for (auto& c : maior) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (maior.starts_with("LLAMA_")) {
      EXPECT_EQ(nome, "LLAMA_API_KEY");
    }
  }
  std::vector<std::string> argv = env["argv"];
  EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()),
            MotorLocal::argumentosDoServidor(pedido, *m->porta()));

  int pid = lerPid(trabalho / "motor.pid");
  ASSERT_GT(pid, 0);
  auto identidade = nlohmann::json::parse(teste::lerArquivo((trabalho / "motor.identidade.json").string()));
  EXPECT_EQ(identidade["pid"], pid);
  EXPECT_EQ(identidade["inicio"], MotorLocal::identidadeDoMotor(pid).value_or("?"));
  std::string log = teste::lerArquivo((trabalho / "motor.log").string());
  EXPECT_NE(log.find("\n=== "), std::string::npos);
  EXPECT_NE(log.find(" llama-server --model " + modelo + " --alias local-teste --host 127.0.0.1"), std::string::npos);
  EXPECT_NE(log.find("main: model loaded"), std::string::npos);
  for (const auto& arquivo : {teste::lerArquivo("/proc/" + std::to_string(pid) + "/cmdline"), log,
                              teste::lerArquivo((trabalho / "motor.pid").string()), identidade.dump()})
    EXPECT_EQ(arquivo.find(chave), std::string::npos);

  base::rodar(m->ligar(pedido));
  EXPECT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_NE(m->chave(), chave);
  EXPECT_FALSE(vivo(pid));

  base::rodar(m->desligar());
  EXPECT_EQ(m->estado(), EstadoDoMotor::desligado);
  EXPECT_EQ(m->chave(), "");
  EXPECT_EQ(m->porta(), std::nullopt);
  EXPECT_EQ(m->pedido(), nullptr);
  EXPECT_FALSE(fs::exists(trabalho / "motor.pid"));
  EXPECT_FALSE(fs::exists(trabalho / "motor.identidade.json"));
}

TEST_F(MotorProcesso, KeepsTheLast200LinesAndTheGpuBuffersTheServerReports) {
  nlohmann::json buffers = nlohmann::json::array();
  buffers.push_back("llama_kv_cache:      CUDA0 KV buffer size =   512.00 MiB");
  buffers.push_back("llama_context:  CUDA_Host compute buffer size =    16.50 MiB");
  buffers.push_back("load_tensors:   CPU_Mapped model buffer size =  4096.00 MiB");
  for (int i = 0; i < 250; ++i) buffers.push_back("linha " + std::to_string(i));
  roteiro(nlohmann::json{{"buffers", buffers}}.dump());
  // A log past 4 MiB starts again; a smaller one is appended to.
  fs::create_directories(trabalho);
  teste::escreverArquivo((trabalho / "motor.log").string(), std::string(4194305, 'x'));
  auto m = novo();
  base::rodar(m->ligar(pedido));
  ASSERT_TRUE(teste::esperarAte([&] {
    return !m->linhasRecentes().empty() && m->linhasRecentes().back() == "srv  update_slots: all slots are idle";
  }));
  EXPECT_EQ(m->linhasRecentes().size(), 200u);
  EXPECT_EQ(m->memoriaGpuAlocada(), std::optional<std::int64_t>(536870912));
  EXPECT_EQ(m->memoriaRamAlocada(), std::optional<std::int64_t>(17301504));
  auto tamanho = fs::file_size(trabalho / "motor.log");
  EXPECT_LT(tamanho, 100000u);
  EXPECT_EQ(teste::lerArquivo((trabalho / "motor.log").string()).find("xxx"), std::string::npos);

  // Suspended output is neither logged nor kept until the next start.
  m->suspenderRegistroAteReiniciar();
  EXPECT_TRUE(m->linhasRecentes().empty());
  pedir("POST", m->baseUrl() + "/chat/completions", m->chave(), R"({"messages":[{"role":"user","content":"oi"}]})");
  EXPECT_TRUE(teste::esperarAte([&] { return m->tokensPorSegundo().has_value(); }));
  EXPECT_TRUE(m->linhasRecentes().empty());
  EXPECT_EQ(teste::lerArquivo((trabalho / "motor.log").string()).find("eval time"), std::string::npos);

  // Without registrar nothing is kept, but the log of an earlier start stays and grows no start line.
  PedidoDoMotor calado = pedido;
  calado.registrar = false;
  base::rodar(m->ligar(calado));
  teste::girar(100ms);
  EXPECT_TRUE(m->linhasRecentes().empty());
  EXPECT_EQ(m->memoriaGpuAlocada(), std::optional<std::int64_t>(536870912));
  EXPECT_EQ(fs::file_size(trabalho / "motor.log"), tamanho);
  base::rodar(m->desligar());
}

TEST_F(MotorProcesso, PreferredPortTakenGivesASystemPort) {
  opcoes.portaPreferida = 39281;
  Estranho ocupante;
  ocupante.escutar(39281); // when someone else holds it already, just as well
  auto m = novo();
  base::rodar(m->ligar(pedido));
  ASSERT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_NE(m->porta(), 39281);
  EXPECT_EQ(m->baseUrl(), "http://127.0.0.1:" + std::to_string(*m->porta()) + "/v1");
  EXPECT_EQ(ocupante.pedidos, 0);
  base::rodar(m->desligar());
}

TEST_F(MotorProcesso, APortTakenAfterTheSearchNeverReceivesTheKey) {
  Estranho estranho;
  int tomada = 0;
  opcoes.depoisDeEscolherAPorta = [&](int porta) {
    if (tomada == 0 && estranho.escutar(porta)) tomada = porta;
  };
  auto m = novo();
  base::rodar(m->ligar(pedido));
  ASSERT_NE(tomada, 0);
  ASSERT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_NE(m->porta(), tomada);
  EXPECT_EQ(m->erro(), "");
  teste::girar(100ms);
  EXPECT_EQ(estranho.pedidos, 0);
  EXPECT_TRUE(estranho.autorizacoes.empty());
  EXPECT_EQ(pedir("GET", m->baseUrl() + "/models", m->chave()).status, 200);
  base::rodar(m->desligar());
}

TEST_F(MotorProcesso, LoadFailuresEndInErroWithTheirExplanation) {
  struct Caso {
    const char* roteiro;
    const char* texto;
  } casos[] = {
      {R"({"falha":"carregar","carga_ms":100})",
       "O motor não conseguiu abrir este modelo (arquivo incompatível ou corrompido)."},
      {R"({"falha":"memoria"})", "Faltou memória para este modelo. Escolha um menor ou diminua o contexto."},
      {R"({"falha":"sair","codigo_saida":7,"carga_ms":50})", "O motor parou (código 7). Veja o registro do motor."},
  };
  for (const auto& c : casos) {
    roteiro(c.roteiro);
    auto m = novo();
    try {
      base::rodar(m->ligar(pedido));
      ADD_FAILURE() << c.roteiro << " started";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.texto) << c.roteiro;
    }
    EXPECT_EQ(m->estado(), EstadoDoMotor::erro) << c.roteiro;
    EXPECT_EQ(m->erro(), c.texto) << c.roteiro;
    EXPECT_EQ(m->porta(), std::nullopt);
    EXPECT_FALSE(fs::exists(trabalho / "motor.pid")) << c.roteiro;
    EXPECT_TRUE(processosEm(pasta.string()).empty()) << c.roteiro;
  }
  EXPECT_NE(teste::lerArquivo((trabalho / "motor.log").string()).find("=== saiu com 7"), std::string::npos);
}

TEST_F(MotorProcesso, MissingModelAndAHangAtLoad) {
  auto m = novo();
  PedidoDoMotor semArquivo = pedido;
  semArquivo.caminhoDoModelo = (pasta / "nao-existe.gguf").string();
  EXPECT_THROW(base::rodar(m->ligar(semArquivo)), std::exception);
  EXPECT_EQ(m->erro(), "O arquivo do modelo não foi encontrado.");

  roteiro(R"({"falha":"travar"})");
  opcoes.prazoDeCarga = 800ms;
  m = novo();
  EXPECT_THROW(base::rodar(m->ligar(pedido)), std::exception);
  EXPECT_EQ(m->estado(), EstadoDoMotor::erro);
  EXPECT_EQ(m->erro(), "O modelo demorou demais para carregar. Veja o registro do motor.");
}

TEST_F(MotorProcesso, TheReevaluatedRequestIsTheOneStartedAndItsFailureIsReported) {
  std::string outro = (pasta / "outro.gguf").string();
  teste::escreverArquivo(outro, "GGUF");
  auto m = novo();
  MotorLocal::Reavaliar trocar = [&]() -> base::Tarefa<PedidoDoMotor> {
    PedidoDoMotor p = pedido;
    p.caminhoDoModelo = outro;
    p.apelido = "outro";
    co_return p;
  };
  base::rodar(m->ligar(pedido, false, trocar));
  EXPECT_EQ(m->pedido()->apelido, "outro");
  auto modelos = pedir("GET", m->baseUrl() + "/models", m->chave());
  EXPECT_NE(modelos.corpo.find("\"outro\""), std::string::npos);

  MotorLocal::Reavaliar falhar = []() -> base::Tarefa<PedidoDoMotor> {
    throw std::runtime_error("sem modelo ativo");
    co_return PedidoDoMotor{};
  };
  EXPECT_THROW(base::rodar(m->ligar(pedido, false, falhar)), std::exception);
  EXPECT_EQ(m->estado(), EstadoDoMotor::erro);
  EXPECT_EQ(m->erro(), "sem modelo ativo");
  EXPECT_EQ(m->porta(), std::nullopt);
}

TEST_F(MotorProcesso, SixMissedHealthChecksKillTheEngine) {
  // Long enough healthy for a start on a loaded machine to see it answer.
  roteiro(R"({"parar_apos_ms":3000})");
  opcoes.intervaloDoVigia = 100ms;
  opcoes.prazoDaConsulta = 150ms;
  auto m = novo();
  base::rodar(m->ligar(pedido));
  int pid = lerPid(trabalho / "motor.pid");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(teste::esperarAte([&] { return m->estado() == EstadoDoMotor::erro; }, 15s));
  EXPECT_EQ(m->erro(), "O motor da IA local parou de responder.");
  EXPECT_EQ(m->porta(), std::nullopt);
  EXPECT_EQ(m->chave(), "");
  EXPECT_TRUE(teste::esperarAte([&] { return !vivo(pid); }, 5s));
  EXPECT_FALSE(fs::exists(trabalho / "motor.pid"));
  EXPECT_FALSE(fs::exists(trabalho / "motor.identidade.json"));
  std::string log = teste::lerArquivo((trabalho / "motor.log").string());
  EXPECT_NE(log.find("=== parou de responder ao /health"), std::string::npos);
  // The killed process's exit belongs to a finished start: it changes nothing.
  teste::girar(200ms);
  EXPECT_EQ(m->erro(), "O motor da IA local parou de responder.");
}

TEST_F(MotorProcesso, FiveMissesThenAnAnswerStartTheCountAgain) {
  opcoes.intervaloDoVigia = 300ms;
  opcoes.prazoDaConsulta = 250ms;
  auto m = novo();
  base::rodar(m->ligar(pedido));
  int pid = lerPid(trabalho / "motor.pid");
  // A stopped process takes connections but answers none.
  ::kill(pid, SIGSTOP);
  bool cinco = teste::esperarAte([&] { return m->falhasSeguidas() == 5; }, 10s);
  ::kill(pid, SIGCONT);
  ASSERT_TRUE(cinco);
  EXPECT_TRUE(teste::esperarAte([&] { return m->falhasSeguidas() == 0; }, 5s));
  EXPECT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_TRUE(vivo(pid));
  base::rodar(m->desligar());
}

TEST_F(MotorProcesso, AnEngineThatIgnoresTermIsKilled) {
  roteiro(R"({"ignorar_term":true})");
  opcoes.esperaDoTerm = 400ms;
  auto m = novo();
  base::rodar(m->ligar(pedido));
  int pid = lerPid(trabalho / "motor.pid");
  auto antes = std::chrono::steady_clock::now();
  base::rodar(m->desligar());
  EXPECT_GE(std::chrono::steady_clock::now() - antes, 400ms);
  EXPECT_TRUE(teste::esperarAte([&] { return !vivo(pid); }, 2s));
}

TEST_F(MotorProcesso, ASupersededStartEndsQuietlyAndKillsItsProcess) {
  roteiro(R"({"carga_ms":5000})");
  auto m = novo();
  bool terminou = false;
  std::string falha;
  auto primeiro = [&]() -> base::Tarefa<void> {
    try {
      auto t = m->ligar(pedido);
      co_await std::move(t);
    } catch (const std::exception& e) {
      falha = e.what();
    }
    terminou = true;
  };
  base::disparar(primeiro(), "primeiro");
  ASSERT_TRUE(teste::esperarAte([&] { return fs::exists(trabalho / "motor.pid"); }));
  int pidVelho = lerPid(trabalho / "motor.pid");

  std::string outro = (pasta / "outro.gguf").string();
  teste::escreverArquivo(outro, "GGUF");
  PedidoDoMotor segundo = pedido;
  segundo.caminhoDoModelo = outro;
  base::rodar(m->ligar(segundo));
  EXPECT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_EQ(m->pedido()->caminhoDoModelo, outro);
  EXPECT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(falha, "");
  EXPECT_FALSE(vivo(pidVelho));
  EXPECT_EQ(m->estado(), EstadoDoMotor::ligado);
  base::rodar(m->desligar());
}

TEST_F(MotorProcesso, AStartMadeWhileAnOldProcessIsStoppingIsNotUndoneByThatStop) {
  roteiro(R"({"ignorar_term":true})");
  opcoes.esperaDoTerm = 600ms;
  auto m = novo();
  base::rodar(m->ligar(pedido));
  int velho = lerPid(trabalho / "motor.pid");

  std::string outro = (pasta / "outro.gguf").string();
  teste::escreverArquivo(outro, "GGUF");
  PedidoDoMotor b = pedido, c = pedido;
  b.caminhoDoModelo = c.caminhoDoModelo = outro;
  b.apelido = "b";
  c.apelido = "c";
  bool bTerminou = false;
  auto ligarB = [&]() -> base::Tarefa<void> {
    auto t = m->ligar(b);
    co_await std::move(t);
    bTerminou = true;
  };
  base::disparar(ligarB(), "b");
  base::rodar(m->ligar(c));
  ASSERT_TRUE(teste::esperarAte([&] { return bTerminou; }));
  EXPECT_FALSE(vivo(velho));
  EXPECT_EQ(m->estado(), EstadoDoMotor::ligado);
  EXPECT_EQ(m->pedido()->apelido, "c");
  int pid = lerPid(trabalho / "motor.pid");
  EXPECT_TRUE(vivo(pid));
  EXPECT_EQ(pedir("GET", m->baseUrl() + "/models", m->chave()).status, 200);
  base::rodar(m->desligar());
}

TEST_F(MotorProcesso, AnOrphanOfAKilledAppIsKilledOnlyWhenItsIdentityMatches) {
  // The app starts an engine and is killed without a chance to stop it.
  const char* argv[] = {ZEREZI_MOTOR_ORFAO_AUXILIAR, opcoes.executavelForcado->c_str(), trabalho.c_str(),
                        modelo.c_str(), nullptr};
  GError* erro = nullptr;
  base::ObjetoG<GSubprocess> app(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &erro));
  ASSERT_TRUE(app) << (erro ? erro->message : "");
  base::ObjetoG<GDataInputStream> saida(g_data_input_stream_new(g_subprocess_get_stdout_pipe(app.get())));
  char* linha = g_data_input_stream_read_line(saida.get(), nullptr, nullptr, nullptr);
  ASSERT_NE(linha, nullptr);
  EXPECT_STREQ(linha, "pronto");
  g_free(linha);
  int orfao = lerPid(trabalho / "motor.pid");
  ASSERT_GT(orfao, 0);
  const std::string identidade = teste::lerArquivo((trabalho / "motor.identidade.json").string());
  g_subprocess_force_exit(app.get());
  g_subprocess_wait(app.get(), nullptr, nullptr);
  ASSERT_TRUE(vivo(orfao));

  // A stored start time that differs (the pid was reused): nothing dies, both files go.
  auto j = nlohmann::json::parse(identidade);
  teste::escreverArquivo((trabalho / "motor.identidade.json").string(),
                         nlohmann::json{{"pid", orfao}, {"inicio", j["inicio"].get<std::string>() + "1"}}.dump());
  MotorLocal depois(opcoes);
  base::rodar(depois.matarOrfao());
  EXPECT_TRUE(vivo(orfao));
  EXPECT_FALSE(fs::exists(trabalho / "motor.pid"));
  EXPECT_FALSE(fs::exists(trabalho / "motor.identidade.json"));

  // A live process that is not llama-server, with a forged identity.
  base::ObjetoG<GSubprocess> sono(g_subprocess_new(G_SUBPROCESS_FLAGS_NONE, nullptr, "sleep", "30", nullptr));
  ASSERT_TRUE(sono);
  int pidDoSono = std::atoi(g_subprocess_get_identifier(sono.get()));
  std::string boot = teste::lerArquivo("/proc/sys/kernel/random/boot_id");
  boot.erase(boot.find_last_not_of(" \n") + 1);
  teste::escreverArquivo((trabalho / "motor.pid").string(), std::to_string(pidDoSono));
  teste::escreverArquivo((trabalho / "motor.identidade.json").string(),
                         nlohmann::json{{"pid", pidDoSono}, {"inicio", "linux:" + boot + ":1"}}.dump());
  base::rodar(depois.matarOrfao());
  EXPECT_TRUE(vivo(pidDoSono));
  EXPECT_FALSE(fs::exists(trabalho / "motor.pid"));
  EXPECT_FALSE(fs::exists(trabalho / "motor.identidade.json"));
  g_subprocess_force_exit(sono.get());
  g_subprocess_wait(sono.get(), nullptr, nullptr);

  // The right identity: the orphan dies.
  teste::escreverArquivo((trabalho / "motor.pid").string(), std::to_string(orfao));
  teste::escreverArquivo((trabalho / "motor.identidade.json").string(), identidade);
  base::rodar(depois.matarOrfao());
  EXPECT_TRUE(teste::esperarAte([&] { return !vivo(orfao); }, 5s));
}

} // namespace motor_processo_teste
