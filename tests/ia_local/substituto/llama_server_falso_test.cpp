// The stand-in inference server the engine and service tests start: its
// start-up states, key, stream, log lines and failures, seen from outside as
// the engine sees the real one.

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const char* const kChave = "chave-do-teste";

struct Resposta {
  unsigned status = 0;
  std::string corpo;
};

// A plain blocking request: the server is another process.
std::optional<Resposta> pedir(const std::string& metodo, const std::string& url, const std::string& chave = "",
                              const std::string& corpo = "", unsigned limiteS = 5) {
  SoupSession* s = soup_session_new_with_options("timeout", limiteS, nullptr);
  SoupMessage* m = soup_message_new(metodo.c_str(), url.c_str());
  if (!chave.empty()) {
    soup_message_headers_replace(soup_message_get_request_headers(m), "Authorization", ("Bearer " + chave).c_str());
  }
  if (!corpo.empty()) {
    GBytes* b = g_bytes_new(corpo.data(), corpo.size());
    soup_message_set_request_body_from_bytes(m, "application/json", b);
    g_bytes_unref(b);
  }
  GError* erro = nullptr;
  GBytes* lido = soup_session_send_and_read(s, m, nullptr, &erro);
  std::optional<Resposta> r;
  if (lido) {
    gsize n = 0;
    const auto* d = static_cast<const char*>(g_bytes_get_data(lido, &n));
    r = Resposta{soup_message_get_status(m), std::string(d ? d : "", n)};
    g_bytes_unref(lido);
  }
  if (erro) g_error_free(erro);
  g_object_unref(m);
  g_object_unref(s);
  return r;
}

class Substituto : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("llama-falso-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    modelo_ = pasta_ + "/modelo.gguf";
    teste::escreverArquivo(modelo_, "GGUF");
    porta_ = teste::portaTcpLivre();
  }

  void TearDown() override {
    if (proc_ && !terminou_) {
      g_subprocess_force_exit(proc_);
      teste::esperarAte([&] { return terminou_; });
    }
    if (proc_) g_object_unref(proc_);
    g_autofree char* cmd = g_strdup_printf("rm -rf '%s'", pasta_.c_str());
    (void)system(cmd);
  }

  void roteiro(const json& j) { fakes::escreverRoteiroDoLlama(modelo_, j.dump()); }

  std::vector<std::string> argumentos(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> a = {fakes::caminhoDoLlamaServer(),
                                  "--model", modelo_, "--alias", "local", "--host", "127.0.0.1",
                                  "--port", std::to_string(porta_), "--ctx-size", "4096", "--n-gpu-layers", "0",
                                  "--parallel", "1", "--jinja", "--no-webui"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  void iniciar(const std::vector<std::string>& args) {
    GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(l, "LLAMA_API_KEY", kChave, TRUE);
    g_subprocess_launcher_set_stderr_file_path(l, (pasta_ + "/stderr.log").c_str());
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* erro = nullptr;
    proc_ = g_subprocess_launcher_spawnv(l, argv.data(), &erro);
    g_object_unref(l);
    ASSERT_NE(proc_, nullptr) << (erro ? erro->message : "");
    g_subprocess_wait_async(proc_, nullptr, [](GObject*, GAsyncResult*, gpointer d) {
      *static_cast<bool*>(d) = true;
    }, &terminou_);
  }

  std::string log() const {
    gchar* c = nullptr;
    std::string s;
    if (g_file_get_contents((pasta_ + "/stderr.log").c_str(), &c, nullptr, nullptr)) s = c;
    g_free(c);
    return s;
  }

  bool esperarNoLog(const std::string& linha, std::chrono::milliseconds limite = 5000ms) {
    return teste::esperarAte([&] { return log().find(linha + "\n") != std::string::npos; }, limite);
  }

  // The exit status, once the process has ended.
  std::optional<int> saida(std::chrono::milliseconds limite = 5000ms) {
    if (!teste::esperarAte([&] { return terminou_; }, limite)) return std::nullopt;
    if (!g_subprocess_get_if_exited(proc_)) return -1;
    return g_subprocess_get_exit_status(proc_);
  }

  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta_) + caminho;
  }

  std::string pasta_, modelo_;
  int porta_ = 0;
  GSubprocess* proc_ = nullptr;
  bool terminou_ = false;
};

constexpr const char* kEscutando = " - starting the main loop";

TEST_F(Substituto, CarregaNoTempoDoRoteiroExigeAChaveEGravaOQueRecebe) {
  const std::string pedidos = pasta_ + "/pedidos.txt";
  const std::string ambiente = pasta_ + "/ambiente.json";
  roteiro({{"carga_ms", 400}, {"gravar_pedidos", pedidos}, {"gravar_ambiente", ambiente}});
  iniciar(argumentos({"--threads", "3"}));
  ASSERT_TRUE(esperarNoLog("main: server is listening on http://127.0.0.1:" + std::to_string(porta_) + kEscutando))
      << log();
  EXPECT_NE(log().find("llama_kv_cache:        CPU KV buffer size =   512.00 MiB\n"), std::string::npos);

  auto carregando = pedir("GET", url("/health"));
  ASSERT_TRUE(carregando);
  EXPECT_EQ(carregando->status, 503u);
  EXPECT_EQ(json::parse(carregando->corpo)["error"]["message"], "Loading model");
  EXPECT_EQ(log().find("main: model loaded"), std::string::npos);

  ASSERT_TRUE(esperarNoLog("srv  update_slots: all slots are idle")) << log();
  EXPECT_LT(log().find("main: model loaded\n"), log().find("srv  update_slots: all slots are idle\n"));
  auto pronto = pedir("GET", url("/health"));
  ASSERT_TRUE(pronto);
  EXPECT_EQ(pronto->status, 200u);
  EXPECT_EQ(json::parse(pronto->corpo), json({{"status", "ok"}}));

  struct Caso {
    std::string chave;
    unsigned status;
  };
  for (const Caso& c : {Caso{"", 401}, Caso{"outra", 401}, Caso{kChave, 200}}) {
    auto r = pedir("GET", url("/v1/models"), c.chave);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.chave;
    if (c.status == 401) EXPECT_EQ(json::parse(r->corpo)["error"]["message"], "Invalid API Key");
    else EXPECT_EQ(json::parse(r->corpo)["data"][0]["id"], "local");
  }
  auto inexistente = pedir("GET", url("/v1/nada"), kChave);
  ASSERT_TRUE(inexistente);
  EXPECT_EQ(inexistente->status, 404u);
  auto semEmbeddings = pedir("POST", url("/v1/embeddings"), kChave, R"({"input":"x"})");
  ASSERT_TRUE(semEmbeddings);
  EXPECT_EQ(semEmbeddings->status, 501u);

  const std::string gravados = teste::lerArquivo(pedidos);
  EXPECT_NE(gravados.find("GET /health\nGET /health\nGET /v1/models\n"), std::string::npos) << gravados;
  EXPECT_NE(gravados.find("POST /v1/embeddings\n"), std::string::npos) << gravados;
  const json amb = json::parse(teste::lerArquivo(ambiente));
  EXPECT_EQ(amb["argv"], json(argumentos({"--threads", "3"})));
  EXPECT_EQ(amb["env"]["LLAMA_API_KEY"], kChave);
  EXPECT_FALSE(amb["cwd"].get<std::string>().empty());

  g_subprocess_send_signal(proc_, SIGTERM);
  EXPECT_EQ(saida(), 0);
}

TEST_F(Substituto, TransmiteARespostaPalavraAPalavraEImprimeOsTempos) {
  roteiro({{"resposta", "Uma resposta  em cinco palavras."}, {"atraso_token_ms", 40}, {"tokens_por_segundo", 20}});
  iniciar(argumentos({"--embedding"}));
  ASSERT_TRUE(esperarNoLog("srv  update_slots: all slots are idle")) << log();

  const json pedido = {{"model", "local"}, {"stream", true}, {"messages", {{{"role", "user"}, {"content", "oi"}}}}};
  const auto antes = std::chrono::steady_clock::now();
  auto r = pedir("POST", url("/v1/chat/completions"), kChave, pedido.dump());
  const auto passou = std::chrono::steady_clock::now() - antes;
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200u) << r->corpo;
  // Five chunks, each after its delay.
  EXPECT_GE(passou, 190ms);

  std::vector<std::string> eventos;
  for (std::size_t i = 0; (i = r->corpo.find("data: ", i)) != std::string::npos;) {
    const auto fim = r->corpo.find("\n\n", i);
    ASSERT_NE(fim, std::string::npos) << r->corpo;
    eventos.push_back(r->corpo.substr(i + 6, fim - i - 6));
    i = fim;
  }
  ASSERT_GE(eventos.size(), 3u);
  EXPECT_EQ(eventos.back(), "[DONE]");
  const json primeiro = json::parse(eventos.front());
  EXPECT_EQ(primeiro["choices"][0]["delta"], json({{"role", "assistant"}, {"content", ""}}));
  const json ultimo = json::parse(eventos[eventos.size() - 2]);
  EXPECT_EQ(ultimo["choices"][0]["finish_reason"], "stop");
  EXPECT_EQ(ultimo["choices"][0]["delta"], json::object());
  EXPECT_EQ(ultimo["usage"]["completion_tokens"], 5);
  std::vector<std::string> palavras;
  for (std::size_t i = 1; i + 2 < eventos.size(); ++i) {
    const json e = json::parse(eventos[i]);
    EXPECT_EQ(e["object"], "chat.completion.chunk");
    palavras.push_back(e["choices"][0]["delta"]["content"]);
  }
  EXPECT_EQ(palavras, (std::vector<std::string>{"Uma ", "resposta  ", "em ", "cinco ", "palavras."}));

  ASSERT_TRUE(esperarNoLog(
      "       eval time =     250.00 ms /     5 tokens (   50.00 ms per token,    20.00 tokens per second)"))
      << log();
  EXPECT_NE(log().find("prompt eval time =      12.34 ms /    10 tokens (    1.23 ms per token,   810.37 tokens per "
                       "second)\n"),
            std::string::npos);

  const json semFluxo = {{"messages", {{{"role", "user"}, {"content", "oi"}}}}};
  auto inteira = pedir("POST", url("/v1/chat/completions"), kChave, semFluxo.dump());
  ASSERT_TRUE(inteira);
  const json c = json::parse(inteira->corpo);
  EXPECT_EQ(c["object"], "chat.completion");
  EXPECT_EQ(c["choices"][0]["message"]["content"], "Uma resposta  em cinco palavras.");

  auto vetores = pedir("POST", url("/v1/embeddings"), kChave, R"({"input":["a","b"]})");
  ASSERT_TRUE(vetores);
  ASSERT_EQ(vetores->status, 200u) << vetores->corpo;
  const json v = json::parse(vetores->corpo);
  ASSERT_EQ(v["data"].size(), 2u);
  EXPECT_EQ(v["data"][1]["index"], 1);
  EXPECT_EQ(v["data"][0]["embedding"].size(), 8u);
  EXPECT_NE(v["data"][0]["embedding"], v["data"][1]["embedding"]);
}

TEST_F(Substituto, ParadoDeixaOsPedidosSemRespostaEIgnorarTermSobreviveAoSinal) {
  roteiro({{"parar_apos_ms", 300}, {"ignorar_term", true}});
  iniciar(argumentos());
  ASSERT_TRUE(esperarNoLog("srv  update_slots: all slots are idle")) << log();
  auto vivo = pedir("GET", url("/health"));
  ASSERT_TRUE(vivo);
  EXPECT_EQ(vivo->status, 200u);
  teste::girar(400ms);
  EXPECT_FALSE(pedir("GET", url("/health"), "", "", 1)) << "a stalled server answered";
  g_subprocess_send_signal(proc_, SIGTERM);
  EXPECT_EQ(saida(500ms), std::nullopt) << "SIGTERM was to be ignored";
  g_subprocess_force_exit(proc_);
  EXPECT_EQ(saida(), -1);
}

TEST_F(Substituto, FalhasDeArranqueSaemComAsLinhasCertas) {
  struct Caso {
    const char* nome;
    json roteiro;
    std::vector<std::string> extra;
    bool semModelo;
    bool portaTomada;
    int codigo;
    std::vector<std::string> linhas;
  };
  const std::vector<Caso> casos = {
      {"carregar", {{"falha", "carregar"}, {"carga_ms", 100}}, {}, false, false, 1,
       {"llama_model_load: error loading model: tensor 'blk.0.attn_q.weight' data is not within the file bounds",
        "main: exiting due to model loading error"}},
      {"memoria", {{"falha", "memoria"}}, {}, false, false, 1,
       {"ggml_backend_cuda_buffer_type_alloc_buffer: allocating 9000.00 MiB on device 0: cudaMalloc failed: out of "
        "memory",
        "llama_model_load: error loading model: failed to allocate buffer"}},
      {"sair", {{"falha", "sair"}, {"codigo_saida", 7}}, {}, false, false, 7, {}},
      {"sair sem codigo", {{"falha", "sair"}}, {}, false, false, 3, {}},
      {"opcao desconhecida", nullptr, {"--flash-attn"}, false, false, 1, {"error: invalid argument: --flash-attn"}},
      {"modelo ausente", nullptr, {}, true, false, 1, {"llama_model_load: error loading model: failed to open "}},
      {"porta tomada", nullptr, {}, false, true, 1, {"couldn't bind HTTP server socket, hostname: 127.0.0.1, port: "}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TearDown();
    proc_ = nullptr;
    terminou_ = false;
    SetUp();
    if (!c.roteiro.is_null()) roteiro(c.roteiro);
    if (c.semModelo) g_unlink(modelo_.c_str());

    GSocketService* ocupante = nullptr;
    if (c.portaTomada) {
      ocupante = g_socket_service_new();
      GInetAddress* ip = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
      GSocketAddress* a = g_inet_socket_address_new(ip, static_cast<guint16>(porta_));
      ASSERT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(ocupante), a, G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_TCP, nullptr, nullptr, nullptr));
      g_object_unref(a);
      g_object_unref(ip);
    }
    iniciar(argumentos(c.extra));
    EXPECT_EQ(saida(), c.codigo) << log();
    const std::string l = log();
    for (const auto& esperada : c.linhas) {
      EXPECT_NE(l.find(esperada), std::string::npos) << esperada << "\n" << l;
    }
    EXPECT_EQ(l.find("main: model loaded"), std::string::npos) << l;
    if (ocupante) {
      g_socket_service_stop(ocupante);
      g_socket_listener_close(G_SOCKET_LISTENER(ocupante));
      g_object_unref(ocupante);
    }
  }
}

} // namespace
