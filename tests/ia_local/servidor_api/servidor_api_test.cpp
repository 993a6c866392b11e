// The local API server on real loopback sockets: screening, relaying plain
// and streamed answers byte for byte, limits, and the exposure to the home
// network over a namespace pair.
#include "ia_local/servidor_local/servidor_api.hpp"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/cliente_cru.hpp"
#include "tests/comum/portas.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/comum/laco.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace servidor_api_teste {

// An engine of our own: answers as told, streams chunk by chunk, and tells
// whether a stream's reader went away before the end.
struct MotorDeTeste {
  SoupServer* soup = soup_server_new(nullptr, nullptr);
  int porta = 0;
  std::string chave = "chave-do-motor";
  // What to answer: "json", "sse", "redirect" or "segurar" (never answer).
  std::string modo = "json";
  int status = 200;
  std::string corpo = R"({"id":"x","usage":{"completion_tokens":5}})";
  std::vector<std::string> eventos;
  guint intervaloMs = 1;
  std::vector<std::string> pedidos;       // bodies received
  std::vector<std::string> autorizacoes;  // Authorization headers received
  int enviados = 0;                       // stream chunks written
  int interrompidos = 0;                  // streams whose reader hung up
  std::vector<SoupServerMessage*> segurados;

  struct Fluxo {
    MotorDeTeste* m;
    SoupServerMessage* msg;
    std::size_t i = 0;
    bool fim = false;
    guint fonte = 0;
    ~Fluxo() {
      if (fonte != 0) g_source_remove(fonte);
    }
  };

  MotorDeTeste() {
    soup_server_add_handler(soup, nullptr, &MotorDeTeste::atender, this, nullptr);
    GError* e = nullptr;
    soup_server_listen_local(soup, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &e);
    GSList* uris = soup_server_get_uris(soup);
    porta = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~MotorDeTeste() {
    soup_server_disconnect(soup);
    g_object_unref(soup);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(porta) + "/v1"; }

  static gboolean proximo(gpointer p) {
    auto* f = static_cast<Fluxo*>(p);
    if (f->fim) {
      f->fonte = 0;
      return G_SOURCE_REMOVE;
    }
    auto* corpo = soup_server_message_get_response_body(f->msg);
    if (f->i < f->m->eventos.size()) {
      const std::string& ev = f->m->eventos[f->i++];
      soup_message_body_append(corpo, SOUP_MEMORY_COPY, ev.data(), ev.size());
      ++f->m->enviados;
    } else {
      soup_message_body_complete(corpo);
    }
    soup_server_message_unpause(f->msg);
    if (f->i <= f->m->eventos.size()) return G_SOURCE_CONTINUE;
    f->fonte = 0;
    return G_SOURCE_REMOVE;
  }

  static void atender(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer d) {
    auto* m = static_cast<MotorDeTeste*>(d);
    auto* corpo = soup_server_message_get_request_body(msg);
    m->pedidos.emplace_back(corpo->data != nullptr ? corpo->data : "", static_cast<std::size_t>(corpo->length));
    const char* a = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
    m->autorizacoes.emplace_back(a != nullptr ? a : "");
    auto* h = soup_server_message_get_response_headers(msg);
    if (m->modo == "redirect") {
      soup_server_message_set_redirect(msg, 302, "http://example.invalid/");
      return;
    }
    if (m->modo == "segurar") {
      m->segurados.push_back(msg);
      soup_server_message_pause(msg);
      return;
    }
    if (m->modo == "sse") {
      soup_server_message_set_status(msg, 200, nullptr);
      soup_message_headers_replace(h, "Content-Type", "text/event-stream");
      soup_message_headers_replace(h, "X-Do-Motor", "nao-passa");
      soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
      soup_message_body_set_accumulate(soup_server_message_get_response_body(msg), FALSE);
      auto* f = new Fluxo{m, msg};
      g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer p) {
        auto* f = static_cast<Fluxo*>(p);
        if (f->i <= f->m->eventos.size() && !f->fim) ++f->m->interrompidos;
        f->fim = true;
        if (f->fonte != 0) g_source_remove(std::exchange(f->fonte, 0));
      }), f);
      g_signal_connect(msg, "wrote-body", G_CALLBACK(+[](SoupServerMessage*, gpointer p) {
        static_cast<Fluxo*>(p)->fim = true;
      }), f);
      g_object_set_data_full(G_OBJECT(msg), "fluxo", f, [](gpointer p) { delete static_cast<Fluxo*>(p); });
      f->fonte = g_timeout_add(m->intervaloMs, proximo, f);
      return;
    }
    soup_server_message_set_status(msg, static_cast<guint>(m->status), nullptr);
    soup_message_headers_replace(h, "X-Do-Motor", "nao-passa");
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, m->corpo.data(), m->corpo.size());
  }

  void soltarSegurados() {
    for (auto* msg : segurados) {
      soup_server_message_set_status(msg, 200, nullptr);
      soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_STATIC, "{}", 2);
      soup_server_message_unpause(msg);
    }
    segurados.clear();
  }
};

// A curl run on the side, with the loop turning meanwhile.
struct Curl {
  GSubprocess* p = nullptr;
  std::string saida;
  bool terminou = false;

  explicit Curl(const std::vector<std::string>& args, bool curl = true) {
    std::vector<const char*> argv;
    if (curl) argv = {"curl", "-s", "--noproxy", "*"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    GError* e = nullptr;
    p = g_subprocess_newv(argv.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                                      G_SUBPROCESS_FLAGS_STDERR_SILENCE), &e);
    if (p == nullptr) throw std::runtime_error(e->message);
    g_subprocess_communicate_async(p, nullptr, nullptr, [](GObject* o, GAsyncResult* r, gpointer d) {
      auto* c = static_cast<Curl*>(d);
      GBytes* out = nullptr;
      g_subprocess_communicate_finish(G_SUBPROCESS(o), r, &out, nullptr, nullptr);
      if (out != nullptr) {
        gsize n = 0;
        const auto* b = static_cast<const char*>(g_bytes_get_data(out, &n));
        c->saida.assign(b != nullptr ? b : "", n);
        g_bytes_unref(out);
      }
      c->terminou = true;
    }, this);
  }
  ~Curl() {
    if (!terminou) {
      g_subprocess_force_exit(p);
      teste::esperarAte([&] { return terminou; });
    }
    g_object_unref(p);
  }
  std::string esperar() {
    EXPECT_TRUE(teste::esperarAte([&] { return terminou; }, 30s));
    return saida;
  }
};

std::string codigoDoErro(const std::string& corpo) {
  auto j = json::parse(corpo, nullptr, false);
  if (j.is_discarded() || !j.contains("error")) return "<" + corpo.substr(0, 200) + ">";
  return j["error"]["code"].get<std::string>();
}

class ServidorApi : public ::testing::Test {
protected:
  MotorDeTeste motor;
  std::shared_ptr<ModelosApiLocal> pool;
  std::unique_ptr<ServidorApiLocal> servidor;
  int paradas = 0;
  fs::path pasta = pastaNova();

  static fs::path pastaNova() {
    gchar* p = g_dir_make_tmp("servidor_api_XXXXXX", nullptr);
    fs::path r = p;
    g_free(p);
    return r;
  }

  void SetUp() override {
    auto iniciar = [this](ModeloApiLocal) -> base::Tarefa<DestinoApiLocal> {
      DestinoApiLocal d;
      d.base = motor.base();
      d.chave = motor.chave;
      if (modeloDoMotor) d.modelo = modeloDoMotor;
      d.fechar = []() -> base::Tarefa<void> { co_return; };
      co_return d;
    };
    std::vector<ModeloApiLocal> perfis = {{"gen"}, {"emb", 0, 0, false, true}, {"g1"}, {"g2"}, {"g3"}, {"g4"}};
    pool = std::make_shared<ModelosApiLocal>(iniciar, perfis, 1 << 30, 1 << 30);
    servidor = std::make_unique<ServidorApiLocal>(
        [this]() -> base::Tarefa<void> {
          ++paradas;
          co_return;
        },
        pool);
    base::rodar(servidor->ligar(ConfigServidorApi({}, 0, false)));
  }
  void TearDown() override {
    base::rodar(servidor->desligar());
    teste::esvaziar();
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }

  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(servidor->porta()) + caminho;
  }
  std::string bearer() const { return "Authorization: Bearer " + servidor->chave(); }

  // Status and body of one request.
  std::pair<int, std::string> pedir(const std::string& metodo, const std::string& caminho,
                                    const std::vector<std::string>& extra = {}, bool comChave = true) {
    std::vector<std::string> a = {"-X", metodo, "-o", "-", "-w", "\n%{http_code}"};
    if (comChave) a.insert(a.end(), {"-H", bearer()});
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back(url(caminho));
    Curl c(a);
    const std::string s = c.esperar();
    const auto nl = s.rfind('\n');
    return {std::atoi(s.c_str() + nl + 1), s.substr(0, nl)};
  }
  std::pair<int, std::string> postar(const std::string& caminho, const std::string& corpo,
                                     std::vector<std::string> extra = {}) {
    const fs::path arq = pasta / "corpo.json";
    std::ofstream(arq, std::ios::binary | std::ios::trunc) << corpo;
    extra.insert(extra.end(), {"--data-binary", "@" + arq.string()});
    if (std::none_of(extra.begin(), extra.end(), [](const std::string& s) { return s.rfind("Content-Type", 0) == 0; })) {
      extra.insert(extra.end(), {"-H", "Content-Type: application/json"});
    }
    return pedir("POST", caminho, extra);
  }

  std::optional<std::string> modeloDoMotor;
};

TEST_F(ServidorApi, TriagemNaOrdemCerta) {
  struct Caso {
    const char* nome;
    std::string metodo, caminho;
    std::vector<std::string> extra;
    bool comChave;
    int status;
    const char* codigo;
  };
  const std::string porta = std::to_string(servidor->porta());
  const std::vector<Caso> casos = {
      {"origin even from loopback with the key", "GET", "/v1/models", {"-H", "Origin: http://127.0.0.1"}, true, 403,
       "origin_denied"},
      {"host without port counts as 80", "GET", "/v1/models", {"-H", "Host: 127.0.0.1"}, true, 403, "origin_denied"},
      {"private host while not exposed", "GET", "/v1/models", {"-H", "Host: 192.168.1.5:" + porta}, true, 403,
       "origin_denied"},
      {"a name other than localhost", "GET", "/v1/models", {"-H", "Host: evil.example:" + porta}, true, 403,
       "origin_denied"},
      {"user info in host", "GET", "/v1/models", {"-H", "Host: a@localhost:" + porta}, true, 403, "origin_denied"},
      {"origin before the key", "GET", "/v1/nada", {"-H", "Origin: null"}, false, 403, "origin_denied"},
      {"no key on an unknown path", "GET", "/v1/nada", {}, false, 401, "invalid_api_key"},
      {"lower-case scheme", "GET", "/v1/models", {"-H", "Authorization: bearer " + servidor->chave()}, false, 401,
       "invalid_api_key"},
      {"two spaces after the scheme", "GET", "/v1/models", {"-H", "Authorization: Bearer  " + servidor->chave()},
       false, 401, "invalid_api_key"},
      {"key with one more character", "GET", "/v1/models", {"-H", "Authorization: Bearer " + servidor->chave() + "x"},
       false, 401, "invalid_api_key"},
      {"key one character short", "GET", "/v1/models",
       {"-H", "Authorization: Bearer " + servidor->chave().substr(0, 43)}, false, 401, "invalid_api_key"},
      {"key on an unknown path", "GET", "/v1/nada", {}, true, 404, "not_found"},
      {"empty query", "GET", "/v1/models?", {}, true, 404, "not_found"},
      {"query", "GET", "/v1/models?x=1", {}, true, 404, "not_found"},
      {"post to the list", "POST", "/v1/models", {}, true, 405, "method_not_allowed"},
      {"get a chat", "GET", "/v1/chat/completions", {}, true, 405, "method_not_allowed"},
      {"options", "OPTIONS", "/v1/chat/completions", {}, true, 405, "method_not_allowed"},
      {"text body", "POST", "/v1/chat/completions", {"-H", "Content-Type: text/plain", "--data", "{}"}, true, 415,
       "invalid_content_type"},
  };
  for (const auto& c : casos) {
    auto [status, corpo] = pedir(c.metodo, c.caminho, c.extra, c.comChave);
    EXPECT_EQ(status, c.status) << c.nome;
    EXPECT_EQ(codigoDoErro(corpo), c.codigo) << c.nome;
  }
  EXPECT_TRUE(motor.pedidos.empty());
  // Accepted host forms.
  for (const std::string& host : {"localhost:" + porta, "LocalHost:" + porta, "[::1]:" + porta, "127.0.0.1:" + porta}) {
    EXPECT_EQ(pedir("GET", "/v1/models", {"-H", "Host: " + host}).first, 200) << host;
  }
  // The error body shape.
  auto [s, corpo] = pedir("GET", "/v1/nada");
  EXPECT_EQ(corpo, R"({"error":{"message":"Unknown endpoint.","type":"invalid_request_error","param":null,"code":"not_found"}})");
}

TEST_F(ServidorApi, ListaDeModelosECorpoRepassadoComAChaveDoMotor) {
  auto [s, lista] = pedir("GET", "/v1/models");
  ASSERT_EQ(s, 200);
  auto j = json::parse(lista);
  EXPECT_EQ(lista.substr(0, 25), R"({"object":"list","data":[)");
  EXPECT_EQ(j["data"][0], json::parse(R"({"id":"gen","object":"model","created":0,"owned_by":"zerezi-local"})"));
  EXPECT_EQ(j["data"].size(), 6u);

  motor.corpo = R"({"id":"r","usage":{"completion_tokens":42},"timings":{"predicted_per_second":7.5}})";
  auto [s2, corpo] = postar("/v1/chat/completions", R"({"z":1,"model":"gen","messages":[]})",
                            {"-H", "Content-Type: application/json; charset=utf-8"});
  EXPECT_EQ(s2, 200);
  EXPECT_EQ(corpo, motor.corpo);
  ASSERT_EQ(motor.pedidos.size(), 1u);
  EXPECT_EQ(motor.pedidos[0], R"({"z":1,"model":"gen","messages":[]})"); // member order kept
  EXPECT_EQ(motor.autorizacoes[0], "Bearer chave-do-motor");
  const auto regs = servidor->registros();
  ASSERT_EQ(regs.size(), 2u);
  EXPECT_EQ(regs[1].rota, "/v1/chat/completions");
  EXPECT_EQ(regs[1].status, 200);
  EXPECT_EQ(regs[1].tokens, 42);
  EXPECT_EQ(regs[1].tokensPorSegundo, 7.5);

  // Engine errors pass through with their status and body; headers do not.
  motor.status = 500;
  motor.corpo = R"({"error":{"message":"boom"}})";
  Curl c({"-i", "-H", bearer(), "-H", "Content-Type: application/json", "--data", R"({"model":"gen"})",
          url("/v1/chat/completions")});
  const std::string cru = c.esperar();
  EXPECT_EQ(cru.substr(0, 12), "HTTP/1.1 500");
  EXPECT_NE(cru.find("\r\n\r\n" + motor.corpo), std::string::npos) << cru;
  EXPECT_EQ(cru.find("X-Do-Motor"), std::string::npos);
  EXPECT_NE(cru.find("application/json; charset=utf-8"), std::string::npos);
}

TEST_F(ServidorApi, ModeloDoMotorCompartilhadoSubstituiODoCliente) {
  modeloDoMotor = "apelido-principal";
  auto [s, _] = postar("/v1/chat/completions", R"({"model":"gen","stream":false})");
  EXPECT_EQ(s, 200);
  ASSERT_EQ(motor.pedidos.size(), 1u);
  EXPECT_EQ(motor.pedidos[0], R"({"model":"apelido-principal","stream":false})");
}

TEST_F(ServidorApi, CorposRecusados) {
  struct Caso {
    const char* nome;
    std::string corpo;
    std::string rota;
    int status;
    const char* codigo;
  };
  const std::vector<Caso> casos = {
      {"array", "[1]", "/v1/chat/completions", 400, "invalid_json"},
      {"null", "null", "/v1/chat/completions", 400, "invalid_json"},
      {"bad json", "{\"model\":", "/v1/chat/completions", 400, "invalid_json"},
      {"bad utf-8", "{\"model\":\"gen\",\"x\":\"\xC3\x28\"}", "/v1/chat/completions", 400, "invalid_json"},
      {"empty model", R"({"model":""})", "/v1/chat/completions", 400, "invalid_model"},
      {"number model", R"({"model":7})", "/v1/completions", 400, "invalid_model"},
      {"embedding profile on chat", R"({"model":"emb"})", "/v1/chat/completions", 400, "model_endpoint_mismatch"},
      {"generation profile on embeddings", R"({"model":"gen"})", "/v1/embeddings", 400, "model_endpoint_mismatch"},
      {"unknown model", R"({"model":"nenhum"})", "/v1/embeddings", 404, "model_not_found"},
  };
  for (const auto& c : casos) {
    auto [status, corpo] = postar(c.rota, c.corpo);
    EXPECT_EQ(status, c.status) << c.nome;
    EXPECT_EQ(codigoDoErro(corpo), c.codigo) << c.nome;
  }
  EXPECT_TRUE(motor.pedidos.empty());
  motor.modo = "redirect";
  auto [s, corpo] = postar("/v1/chat/completions", R"({"model":"gen"})");
  EXPECT_EQ(s, 502);
  EXPECT_EQ(codigoDoErro(corpo), "backend_redirect");
}

TEST_F(ServidorApi, LimiteDeDoisMiB) {
  auto corpoDe = [](std::size_t n) {
    std::string s = R"({"model":"gen","x":")";
    s.append(n - s.size() - 2, 'a');
    return s + "\"}";
  };
  const std::string exato = corpoDe(ServidorApiLocal::kMaxCorpo);
  ASSERT_EQ(exato.size(), 2097152u);
  auto [s1, _1] = postar("/v1/chat/completions", exato);
  EXPECT_EQ(s1, 200);
  ASSERT_EQ(motor.pedidos.size(), 1u);
  EXPECT_EQ(motor.pedidos[0], exato);

  const std::string maior = corpoDe(ServidorApiLocal::kMaxCorpo + 1);
  auto [s2, c2] = postar("/v1/chat/completions", maior); // declared length
  EXPECT_EQ(s2, 413);
  EXPECT_EQ(codigoDoErro(c2), "body_too_large");
  auto [s3, c3] = postar("/v1/chat/completions", maior, {"-H", "Transfer-Encoding: chunked"}); // counted
  EXPECT_EQ(s3, 413);
  EXPECT_EQ(codigoDoErro(c3), "body_too_large");
  auto [s4, _4] = postar("/v1/chat/completions", exato, {"-H", "Transfer-Encoding: chunked"});
  EXPECT_EQ(s4, 200);
  EXPECT_EQ(motor.pedidos.size(), 2u);
  const auto regs = servidor->registros();
  ASSERT_EQ(regs.size(), 4u);
  EXPECT_EQ(regs[2].status, 413);
}

std::string corpoDaResposta(const std::string& resposta) {
  const auto fim = resposta.find("\r\n\r\n");
  return fim == std::string::npos ? std::string() : resposta.substr(fim + 4);
}

TEST_F(ServidorApi, RecusaNaCabecaSemLerOCorpo) {
  // 300 MiB declared and sent without a key: refused before it is sent, and
  // this process does not grow by it.
  constexpr std::size_t kGrande = std::size_t(300) << 20;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(servidor->porta()) + "\r\n";
  teste::EnvioGrande grande;
  teste::comLaco([&] {
    grande = teste::enviarCorpoGrande(servidor->porta(),
                                      "POST /v1/chat/completions HTTP/1.1\r\n" + host +
                                          "Content-Type: application/json\r\nContent-Length: " +
                                          std::to_string(kGrande) + "\r\n\r\n",
                                      kGrande);
  });
  EXPECT_TRUE(grande.respondeuAntesDoCorpo);
  EXPECT_EQ(grande.status, 401);
  EXPECT_EQ(codigoDoErro(corpoDaResposta(grande.resposta)), "invalid_api_key");
  EXPECT_LT(grande.enviados, kGrande);
  EXPECT_LT(grande.crescimentoKb, 64 * 1024) << "grew by " << grande.crescimentoKb / 1024 << " MiB";

  struct Caso {
    const char* nome;
    std::string cabecalhos;
    int status;
    const char* codigo;
  };
  const std::vector<Caso> casos = {
      {"key with a trailing space", host + bearer() + " \r\n", 401, "invalid_api_key"},
      {"two Host headers", host + "Host: 127.0.0.1:1\r\n" + bearer() + "\r\n", 400, "duplicate_header"},
      {"two keys", host + bearer() + "\r\n" + bearer() + "\r\n", 400, "duplicate_header"},
  };
  std::vector<std::optional<std::string>> respostas(casos.size());
  teste::comLaco([&] {
    for (std::size_t i = 0; i < casos.size(); ++i) {
      teste::ClienteCru c(servidor->porta());
      c.enviar("GET /v1/models HTTP/1.1\r\n" + casos[i].cabecalhos + "\r\n");
      respostas[i] = c.resposta();
    }
  });
  for (std::size_t i = 0; i < casos.size(); ++i) {
    EXPECT_EQ(teste::statusDe(respostas[i]), casos[i].status) << casos[i].nome;
    EXPECT_EQ(codigoDoErro(corpoDaResposta(respostas[i].value_or(""))), casos[i].codigo) << casos[i].nome;
  }
}

TEST_F(ServidorApi, CorpoQueNaoChegaEmQuinzeSegundos) {
  // A peer that promises 100 bytes, sends 8 and goes silent.
  const fs::path script = pasta / "lento.py";
  std::ofstream(script) << R"(import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(("POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nAuthorization: Bearer %s\r\n"
           "Content-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"model\"" % (sys.argv[1], sys.argv[2])).encode())
data = b""
while True:
    b = s.recv(65536)
    if not b:
        break
    data += b
sys.stdout.write(data.decode())
)";
  Curl lento({"python3", script.string(), std::to_string(servidor->porta()), servidor->chave()}, false);
  const std::string cru = lento.esperar();
  EXPECT_EQ(cru.substr(0, 12), "HTTP/1.1 408") << cru;
  EXPECT_NE(cru.find("\"code\":\"timeout\""), std::string::npos) << cru;
  EXPECT_TRUE(motor.pedidos.empty());
  ASSERT_TRUE(teste::esperarAte([&] { return servidor->registros().size() == 1; }));
  EXPECT_EQ(servidor->registros()[0].status, 408);
  // The slot it held is free again.
  EXPECT_EQ(pedir("GET", "/v1/models").first, 200);
}

TEST_F(ServidorApi, QuintoPedidoSimultaneoRecusado) {
  motor.modo = "segurar";
  std::vector<std::unique_ptr<Curl>> presos;
  for (const char* m : {"gen", "g1", "g2"}) {
    presos.push_back(std::make_unique<Curl>(std::vector<std::string>{
        "-H", bearer(), "-H", "Content-Type: application/json", "--data", std::string(R"({"model":")") + m + "\"}",
        url("/v1/chat/completions")}));
  }
  ASSERT_TRUE(teste::esperarAte([&] { return motor.segurados.size() == 3; }, 15s));
  presos.push_back(std::make_unique<Curl>(std::vector<std::string>{
      "-H", bearer(), "-H", "Content-Type: application/json", "--data", R"({"model":"g3"})", url("/v1/chat/completions")}));
  ASSERT_TRUE(teste::esperarAte([&] { return motor.segurados.size() == 4; }, 15s));
  auto [s, corpo] = pedir("GET", "/v1/models"); // the list counts too
  EXPECT_EQ(s, 429);
  EXPECT_EQ(codigoDoErro(corpo), "server_busy");
  // The same engine twice is refused by the pool at once.
  motor.soltarSegurados();
  for (auto& c : presos) c->esperar();
  EXPECT_EQ(pedir("GET", "/v1/models").first, 200);
}

TEST_F(ServidorApi, FluxoComBytesExatosEFimDoPedidoQuandoOClienteSai) {
  motor.modo = "sse";
  motor.eventos = {"data: {\"choices\":[{\"delta\":{\"content\":\"Oi\"}}]}\n\n",
                   "data: {\"usage\":{\"completion_tokens\":2},\"timings\":{\"predicted_per_second\":4}}\n\n",
                   "data: [DONE]\n\n"};
  Curl c({"-i", "--raw", "-H", bearer(), "-H", "Content-Type: application/json", "--data",
          R"({"model":"gen","stream":true})", url("/v1/chat/completions")});
  const std::string cru = c.esperar();
  std::string esperado =
      "HTTP/1.1 200 Response\r\nContent-Type: text/event-stream; charset=utf-8\r\nCache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  // The engine's chunks may arrive merged or split; the framing must be
  // valid chunked encoding carrying exactly its bytes, ending in 0.
  ASSERT_EQ(cru.substr(0, esperado.size()), esperado) << cru;
  std::string resto = cru.substr(esperado.size()), dados;
  for (;;) {
    const auto crlf = resto.find("\r\n");
    ASSERT_NE(crlf, std::string::npos) << resto;
    const std::size_t n = std::stoul(resto.substr(0, crlf), nullptr, 16);
    EXPECT_EQ(resto.substr(0, crlf), [&] {
      char b[32];
      std::snprintf(b, sizeof b, "%zx", n);
      return std::string(b);
    }());
    if (n == 0) {
      EXPECT_EQ(resto.substr(crlf), "\r\n\r\n");
      break;
    }
    dados += resto.substr(crlf + 2, n);
    EXPECT_EQ(resto.substr(crlf + 2 + n, 2), "\r\n");
    resto = resto.substr(crlf + 4 + n);
  }
  EXPECT_EQ(dados, motor.eventos[0] + motor.eventos[1] + motor.eventos[2]);
  ASSERT_TRUE(teste::esperarAte([&] { return servidor->registros().size() == 1; }));
  EXPECT_EQ(servidor->registros()[0].tokens, 2);
  EXPECT_EQ(servidor->registros()[0].tokensPorSegundo, 4.0);
  EXPECT_EQ(motor.interrompidos, 0);

  // A long stream the client leaves after the first chunk.
  motor.eventos.assign(500, "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n");
  motor.intervaloMs = 20;
  motor.enviados = 0;
  {
    Curl sai({"-N", "--raw", "-H", bearer(), "-H", "Content-Type: application/json", "--data",
              R"({"model":"gen","stream":true})", url("/v1/chat/completions")});
    ASSERT_TRUE(teste::esperarAte([&] { return motor.enviados >= 2; }, 15s));
  } // curl killed here
  EXPECT_TRUE(teste::esperarAte([&] { return motor.interrompidos == 1; }, 15s));
  EXPECT_LT(motor.enviados, 500);
  EXPECT_TRUE(teste::esperarAte([&] { return servidor->registros().size() == 2; }));
  // The engine is free again for the next request.
  motor.modo = "json";
  EXPECT_EQ(postar("/v1/chat/completions", R"({"model":"gen"})").first, 200);
}

TEST_F(ServidorApi, DesligarLimpaEServeUmaSoVez) {
  EXPECT_EQ(servidor->chave().size(), 44u);
  EXPECT_EQ(servidor->chave().back(), '=');
  EXPECT_EQ(servidor->chave().find_first_of("+/"), std::string::npos);
  EXPECT_NE(ServidorApiLocal::gerarChave(), ServidorApiLocal::gerarChave());
  for (int i = 0; i < 101; ++i) pedir("GET", "/v1/nada");
  pedir("GET", "/v1/models");
  auto regs = servidor->registros();
  ASSERT_EQ(regs.size(), 100u);
  EXPECT_EQ(regs.back().rota, "/v1/models");
  EXPECT_EQ(regs.front().rota, "other");
  int avisos = 0;
  servidor->mudancas().adicionarOuvinte([&] { ++avisos; });
  auto a = servidor->desligar();
  auto b = servidor->desligar();
  base::rodar(std::move(a));
  base::rodar(std::move(b));
  EXPECT_EQ(paradas, 1);
  EXPECT_EQ(avisos, 1);
  EXPECT_TRUE(servidor->chave().empty());
  EXPECT_TRUE(servidor->registros().empty());
  EXPECT_EQ(servidor->baseUrl(), "http://127.0.0.1:0/v1");
  EXPECT_THROW(base::rodar(servidor->ligar(ConfigServidorApi({}, 0, false))), std::logic_error);
  EXPECT_THROW(base::rodar(pool->adquirir("gen")), FalhaApiLocal);
}

// The stand-in inference server as the engines, one process per profile.
struct Substitutos {
  fs::path pasta;
  std::vector<GSubprocess*> processos;
  ~Substitutos() {
    for (auto* p : processos) {
      g_subprocess_force_exit(p);
      g_subprocess_wait(p, nullptr, nullptr);
      g_object_unref(p);
    }
  }
  ModelosApiLocal::Iniciar iniciar() {
    return [this](ModeloApiLocal perfil) -> base::Tarefa<DestinoApiLocal> {
      const std::string modelo = (pasta / (perfil.nome + ".gguf")).string();
      teste::escreverArquivo(modelo, "GGUF");
      fakes::escreverRoteiroDoLlama(modelo, R"({"resposta":"Ola do motor local"})");
      const int porta = teste::portaTcpLivre();
      const std::string p = std::to_string(porta);
      std::vector<const char*> argv = {fakes::caminhoDoLlamaServer().c_str(), "--model", modelo.c_str(), "--alias",
                                       perfil.nome.c_str(), "--host", "127.0.0.1", "--port", p.c_str()};
      const std::string caminho = fakes::caminhoDoLlamaServer();
      argv[0] = caminho.c_str();
      if (perfil.embedding) argv.push_back("--embedding");
      argv.push_back(nullptr);
      GSubprocessLauncher* l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
      g_subprocess_launcher_setenv(l, "LLAMA_API_KEY", "chave-do-substituto", TRUE);
      GSubprocess* proc = g_subprocess_launcher_spawnv(l, argv.data(), nullptr);
      g_object_unref(l);
      if (proc == nullptr) throw std::runtime_error("stand-in did not start");
      processos.push_back(proc);
      for (int i = 0; i < 500 && !teste::portaAceita(porta); ++i) {
        auto e = base::esperar(10ms);
        co_await std::move(e);
      }
      DestinoApiLocal d;
      d.base = "http://127.0.0.1:" + p + "/v1";
      d.chave = "chave-do-substituto";
      d.fechar = [proc]() -> base::Tarefa<void> {
        g_subprocess_send_signal(proc, SIGTERM);
        co_return;
      };
      co_return d;
    };
  }
};

TEST(ServidorApiComClienteOficial, ListaConversaFluxoEmbeddingsEChaveErrada) {
  const char* cache = g_getenv("XDG_CACHE_HOME");
  const fs::path modulos =
      fs::path(cache != nullptr ? cache : (std::string(g_get_home_dir()) + "/.cache")) / "zerezi/npm-openai/node_modules";
  if (!fs::exists(modulos / "openai") || g_find_program_in_path("node") == nullptr) {
    GTEST_SKIP() << "the npm openai client or node is missing";
  }
  gchar* tmp = g_dir_make_tmp("api_openai_XXXXXX", nullptr);
  Substitutos motores{tmp};
  g_free(tmp);
  auto pool = std::make_shared<ModelosApiLocal>(motores.iniciar(),
                                                std::vector<ModeloApiLocal>{{"gen"}, {"emb", 0, 0, false, true}},
                                                1 << 30, 1 << 30);
  ServidorApiLocal servidor([]() -> base::Tarefa<void> { co_return; }, pool);
  base::rodar(servidor.ligar(ConfigServidorApi({}, 0, false)));
  const std::string script = std::string(ZEREZI_TESTE_API_PASTA) + "/cliente_openai.js";
  GSubprocessLauncher* l = g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE));
  g_subprocess_launcher_setenv(l, "NODE_PATH", modulos.c_str(), TRUE);
  g_subprocess_launcher_setenv(l, "NO_PROXY", "*", TRUE);
  g_subprocess_launcher_unsetenv(l, "HTTP_PROXY");
  g_subprocess_launcher_unsetenv(l, "HTTPS_PROXY");
  const std::string base = servidor.baseUrl();
  const char* argv[] = {"node", script.c_str(), base.c_str(), servidor.chave().c_str(), nullptr};
  GSubprocess* node = g_subprocess_launcher_spawnv(l, argv, nullptr);
  g_object_unref(l);
  ASSERT_NE(node, nullptr);
  std::string saida;
  bool fim = false;
  struct Ctx {
    std::string* saida;
    bool* fim;
  } ctx{&saida, &fim};
  g_subprocess_communicate_utf8_async(node, nullptr, nullptr, [](GObject* o, GAsyncResult* r, gpointer d) {
    auto* c = static_cast<Ctx*>(d);
    gchar* out = nullptr;
    g_subprocess_communicate_utf8_finish(G_SUBPROCESS(o), r, &out, nullptr, nullptr);
    if (out != nullptr) *c->saida = out;
    g_free(out);
    *c->fim = true;
  }, &ctx);
  ASSERT_TRUE(teste::esperarAte([&] { return fim; }, 60s));
  g_object_unref(node);
  const auto inicio = saida.rfind("\n{");
  auto j = json::parse(inicio == std::string::npos ? saida : saida.substr(inicio + 1), nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << saida;
  EXPECT_EQ(j["models"], json::parse(R"(["gen","emb"])")) << saida;
  EXPECT_EQ(j["chat"], "Ola do motor local") << saida;
  EXPECT_EQ(j["stream"], "Ola do motor local") << saida;
  EXPECT_GT(j["embedding"].get<int>(), 0) << saida;
  EXPECT_EQ(j["wrongKey"], "401 invalid_api_key") << saida;
  const auto regs = servidor.registros();
  ASSERT_GE(regs.size(), 5u);
  EXPECT_EQ(regs[2].rota, "/v1/chat/completions");
  EXPECT_TRUE(regs[2].tokens.has_value()); // the stream's usage was read on the way
  base::rodar(servidor.desligar());
}

TEST(ConfigServidorApi, SoIpsPrivadosLiterais) {
  EXPECT_EQ(ConfigServidorApi({" 10.0.0.2 ", "192.168.1.9"}, 8080, true).ipsPermitidos(),
            (std::set<std::string>{"10.0.0.2", "192.168.1.9"}));
  for (const char* ruim : {"8.8.8.8", "127.0.0.1", "fd00::1", "localhost", "172.32.0.1", "10.0.0.0/8"}) {
    try {
      ConfigServidorApi({ruim}, 1, true);
      ADD_FAILURE() << ruim;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Only private literal IPs are allowed") << ruim;
    }
  }
  for (const auto& [ips, porta, expor] : std::vector<std::tuple<std::vector<std::string>, int, bool>>{
           {{}, 1, true}, {{"10.0.0.1"}, 65536, false}, {{}, -1, false}}) {
    EXPECT_THROW(ConfigServidorApi(ips, porta, expor), std::invalid_argument);
  }
  EXPECT_NO_THROW(ConfigServidorApi({}, 0, false));
  EXPECT_TRUE(ServidorApiLocal::ipPrivado("::ffff:192.168.0.1"));
  EXPECT_TRUE(ServidorApiLocal::ipPrivado("fd12::1"));
  EXPECT_FALSE(ServidorApiLocal::ipPrivado("fe80::1"));
  EXPECT_FALSE(ServidorApiLocal::ipPrivado("172.15.0.1"));
  EXPECT_TRUE(ServidorApiLocal::ipPrivado("172.31.255.1"));
  EXPECT_EQ(ServidorApiLocal::normalizarIp("::ffff:10.1.2.3"), "10.1.2.3");
}

} // namespace servidor_api_teste
