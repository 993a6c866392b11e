// A stand-in for the local inference server, for the tests and the bench:
// the same command line, log lines, health states and OpenAI-compatible
// endpoints, driven by a script file beside the model
// (<model>.roteiro.json) instead of a real model.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using nlohmann::json;

struct Argumentos {
  std::string modelo;
  std::string alias;
  std::string host = "127.0.0.1";
  int porta = 8080;
  bool embedding = false;
};

struct Roteiro {
  long cargaMs = 0;
  std::string falha;
  int codigoSaida = 3;
  std::optional<long> pararAposMs;
  bool ignorarTerm = false;
  std::string resposta = "Olá do modelo local.";
  long atrasoTokenMs = 0;
  double tokensPorSegundo = 42.5;
  std::vector<std::string> buffers = {
      "load_tensors:   CPU_Mapped model buffer size =  4096.00 MiB",
      "llama_kv_cache:        CPU KV buffer size =   512.00 MiB",
      "llama_context:        CPU compute buffer size =    16.50 MiB",
  };
  std::string gravarAmbiente;
  std::string gravarPedidos;
};

enum class Fase { Carregando, Pronto, Parado };

struct Servidor {
  Argumentos args;
  Roteiro roteiro;
  std::string chave;
  Fase fase = Fase::Carregando;
  GMainLoop* laco = nullptr;
  SoupServer* soup = nullptr;
  int saida = 0;
  unsigned long sequencia = 0;
};

Servidor* g_servidor = nullptr;

void linha(const std::string& texto) {
  std::fprintf(stderr, "%s\n", texto.c_str());
  std::fflush(stderr);
}

[[noreturn]] void falharArgumento(const std::string& arg) {
  linha("error: invalid argument: " + arg);
  std::exit(1);
}

Argumentos lerArgumentos(int argc, char** argv) {
  Argumentos a;
  // Options with a value, and bare flags; anything else is refused as the
  // real server refuses it.
  auto valor = [&](int& i) -> std::string {
    if (i + 1 >= argc) {
      linha(std::string("error: expected value for argument: ") + argv[i]);
      std::exit(1);
    }
    return argv[++i];
  };
  auto inteiro = [&](int& i) -> int {
    std::string nome = argv[i];
    std::string v = valor(i);
    char* fim = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &fim, 10);
    if (v.empty() || *fim != '\0' || errno != 0) falharArgumento(nome);
    return static_cast<int>(n);
  };
  for (int i = 1; i < argc; ++i) {
    std::string o = argv[i];
    if (o == "--model") a.modelo = valor(i);
    else if (o == "--alias") a.alias = valor(i);
    else if (o == "--host") a.host = valor(i);
    else if (o == "--port") a.porta = inteiro(i);
    else if (o == "--ctx-size" || o == "--n-gpu-layers" || o == "--parallel" || o == "--threads") (void)inteiro(i);
    else if (o == "--jinja" || o == "--no-webui") continue;
    else if (o == "--embedding") a.embedding = true;
    else falharArgumento(o);
  }
  if (a.alias.empty()) a.alias = a.modelo;
  return a;
}

Roteiro lerRoteiro(const std::string& modelo) {
  Roteiro r;
  std::ifstream f(modelo + ".roteiro.json");
  if (!f) return r;
  json j;
  try {
    j = json::parse(f);
  } catch (const std::exception& e) {
    linha(std::string("stand-in: bad script: ") + e.what());
    std::exit(2);
  }
  r.cargaMs = j.value("carga_ms", r.cargaMs);
  r.falha = j.value("falha", r.falha);
  r.codigoSaida = j.value("codigo_saida", r.codigoSaida);
  if (j.contains("parar_apos_ms")) r.pararAposMs = j["parar_apos_ms"].get<long>();
  r.ignorarTerm = j.value("ignorar_term", r.ignorarTerm);
  r.resposta = j.value("resposta", r.resposta);
  r.atrasoTokenMs = j.value("atraso_token_ms", r.atrasoTokenMs);
  r.tokensPorSegundo = j.value("tokens_por_segundo", r.tokensPorSegundo);
  if (j.contains("buffers")) r.buffers = j["buffers"].get<std::vector<std::string>>();
  r.gravarAmbiente = j.value("gravar_ambiente", r.gravarAmbiente);
  r.gravarPedidos = j.value("gravar_pedidos", r.gravarPedidos);
  return r;
}

void gravarAmbiente(const std::string& caminho, int argc, char** argv) {
  json j;
  j["argv"] = json::array();
  for (int i = 0; i < argc; ++i) j["argv"].push_back(argv[i]);
  j["env"] = json::object();
  for (char** e = environ; e && *e; ++e) {
    std::string par = *e;
    auto igual = par.find('=');
    if (igual == std::string::npos) continue;
    j["env"][par.substr(0, igual)] = par.substr(igual + 1);
  }
  char* cwd = g_get_current_dir();
  j["cwd"] = cwd;
  g_free(cwd);
  std::ofstream f(caminho, std::ios::trunc);
  f << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

// The answer as it is streamed: a word per chunk, keeping the blanks after it.
std::vector<std::string> palavras(const std::string& texto) {
  std::vector<std::string> v;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = i;
    while (j < texto.size() && texto[j] == ' ') ++j; // leading blanks join the first word
    while (j < texto.size() && texto[j] != ' ') ++j;
    while (j < texto.size() && texto[j] == ' ') ++j;
    v.push_back(texto.substr(i, j - i));
    i = j;
  }
  return v;
}

void responderJson(SoupServerMessage* msg, unsigned status, const json& corpo) {
  std::string s = corpo.dump();
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, s.data(), s.size());
}

json erro(int codigo, const std::string& mensagem, const std::string& tipo) {
  return json{{"error", {{"code", codigo}, {"message", mensagem}, {"type", tipo}}}};
}

void imprimirTempos(int tokens) {
  const double tps = g_servidor->roteiro.tokensPorSegundo > 0 ? g_servidor->roteiro.tokensPorSegundo : 1.0;
  const double ms = tokens * 1000.0 / tps;
  const double porToken = tokens > 0 ? ms / tokens : 0.0;
  std::fprintf(stderr,
               "prompt eval time =      12.34 ms /    10 tokens (    1.23 ms per token,   810.37 tokens per second)\n");
  std::fprintf(stderr, "       eval time = %10.2f ms / %5d tokens (%8.2f ms per token, %8.2f tokens per second)\n", ms,
               tokens, porToken, tps);
  std::fflush(stderr);
}

json uso(int completos) {
  const int prompt = 10;
  return json{{"prompt_tokens", prompt}, {"completion_tokens", completos}, {"total_tokens", prompt + completos}};
}

// One streamed answer on its way: the message stays paused between chunks.
struct Fluxo {
  SoupServerMessage* msg = nullptr;
  std::vector<std::string> pedacos;
  std::size_t proximo = 0;
  std::string id;
  gint64 criado = 0;
  guint fonte = 0;
  bool acabou = false;
};

std::string evento(const json& j) { return "data: " + j.dump() + "\n\n"; }

json pedacoDoFluxo(const Fluxo& f, const json& delta, const json& fim) {
  return json{{"id", f.id},
              {"object", "chat.completion.chunk"},
              {"created", f.criado},
              {"model", g_servidor->args.alias},
              {"choices", json::array({{{"index", 0}, {"delta", delta}, {"finish_reason", fim}}})}};
}

void soltarFluxo(Fluxo* f) {
  if (f->fonte) g_source_remove(f->fonte);
  f->fonte = 0;
  g_signal_handlers_disconnect_by_data(f->msg, f);
  g_object_unref(f->msg);
  delete f;
}

void enviar(Fluxo* f, const std::string& bytes) {
  soup_message_body_append(soup_server_message_get_response_body(f->msg), SOUP_MEMORY_COPY, bytes.data(), bytes.size());
}

gboolean avancarFluxo(gpointer dado) {
  auto* f = static_cast<Fluxo*>(dado);
  f->fonte = 0;
  const int n = static_cast<int>(f->pedacos.size());
  if (f->proximo < f->pedacos.size()) {
    enviar(f, evento(pedacoDoFluxo(*f, json{{"content", f->pedacos[f->proximo]}}, nullptr)));
    ++f->proximo;
  }
  if (f->proximo < f->pedacos.size()) {
    f->fonte = g_timeout_add(static_cast<guint>(g_servidor->roteiro.atrasoTokenMs), avancarFluxo, f);
    soup_server_message_unpause(f->msg);
    return G_SOURCE_REMOVE;
  }
  json ultimo = pedacoDoFluxo(*f, json::object(), "stop");
  ultimo["usage"] = uso(n);
  enviar(f, evento(ultimo));
  enviar(f, "data: [DONE]\n\n");
  soup_message_body_complete(soup_server_message_get_response_body(f->msg));
  f->acabou = true;
  soup_server_message_unpause(f->msg);
  imprimirTempos(n);
  return G_SOURCE_REMOVE;
}

void comecarFluxo(SoupServerMessage* msg, const std::string& id) {
  auto* f = new Fluxo;
  f->msg = SOUP_SERVER_MESSAGE(g_object_ref(msg));
  f->pedacos = palavras(g_servidor->roteiro.resposta);
  f->id = id;
  f->criado = g_get_real_time() / G_USEC_PER_SEC;
  // The client hanging up ends the message; its timers go with it.
  g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
    soltarFluxo(static_cast<Fluxo*>(d));
  }), f);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "Content-Type", "text/event-stream");
  soup_message_headers_replace(h, "Cache-Control", "no-cache");
  soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
  soup_server_message_set_status(msg, 200, nullptr);
  // The head and the role chunk go out when the handler returns; the server
  // then waits for the next chunk by itself.
  enviar(f, evento(pedacoDoFluxo(*f, json{{"role", "assistant"}, {"content", ""}}, nullptr)));
  if (f->pedacos.empty() || g_servidor->roteiro.atrasoTokenMs <= 0) {
    f->fonte = g_idle_add(avancarFluxo, f);
  } else {
    f->fonte = g_timeout_add(static_cast<guint>(g_servidor->roteiro.atrasoTokenMs), avancarFluxo, f);
  }
}

void conversar(SoupServerMessage* msg, const json& pedido) {
  Servidor& s = *g_servidor;
  if (!pedido.is_object() || !pedido.contains("messages") || !pedido["messages"].is_array()) {
    responderJson(msg, 400, erro(400, "'messages' is required", "invalid_request_error"));
    return;
  }
  const std::string id = "chatcmpl-" + std::to_string(++s.sequencia);
  if (pedido.value("stream", false)) {
    comecarFluxo(msg, id);
    return;
  }
  const int n = static_cast<int>(palavras(s.roteiro.resposta).size());
  json r{{"id", id},
         {"object", "chat.completion"},
         {"created", g_get_real_time() / G_USEC_PER_SEC},
         {"model", s.args.alias},
         {"choices", json::array({{{"index", 0},
                                   {"message", {{"role", "assistant"}, {"content", s.roteiro.resposta}}},
                                   {"finish_reason", "stop"}}})},
         {"usage", uso(n)}};
  responderJson(msg, 200, r);
  imprimirTempos(n);
}

// A fixed, unit-length vector that depends only on the text.
json vetorDe(const std::string& texto) {
  guint32 h = 2166136261u;
  json v = json::array();
  std::vector<double> x;
  double soma = 0;
  for (int i = 0; i < 8; ++i) {
    for (unsigned char c : texto) h = (h ^ c) * 16777619u;
    h = (h ^ static_cast<guint32>(i)) * 16777619u;
    double d = (static_cast<double>(h % 2001) - 1000.0) / 1000.0;
    x.push_back(d);
    soma += d * d;
  }
  const double norma = soma > 0 ? std::sqrt(soma) : 1.0;
  for (double d : x) v.push_back(d / norma);
  return v;
}

void embutir(SoupServerMessage* msg, const json& pedido) {
  Servidor& s = *g_servidor;
  if (!s.args.embedding) {
    responderJson(msg, 501,
                  erro(501, "This server does not support embeddings. Start it with `--embeddings`",
                       "not_supported_error"));
    return;
  }
  std::vector<std::string> entradas;
  const json* entrada = pedido.is_object() && pedido.contains("input") ? &pedido["input"] : nullptr;
  if (entrada && entrada->is_string()) {
    entradas.push_back(entrada->get<std::string>());
  } else if (entrada && entrada->is_array() && !entrada->empty()) {
    for (const auto& e : *entrada) {
      if (!e.is_string()) {
        responderJson(msg, 400, erro(400, "\"input\" must be a string or an array of strings", "invalid_request_error"));
        return;
      }
      entradas.push_back(e.get<std::string>());
    }
  } else {
    responderJson(msg, 400, erro(400, "\"input\" must be provided", "invalid_request_error"));
    return;
  }
  json dados = json::array();
  int tokens = 0;
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    dados.push_back({{"object", "embedding"}, {"index", i}, {"embedding", vetorDe(entradas[i])}});
    tokens += static_cast<int>(palavras(entradas[i]).size());
  }
  responderJson(msg, 200,
                json{{"object", "list"},
                     {"data", dados},
                     {"model", s.args.alias},
                     {"usage", {{"prompt_tokens", tokens}, {"total_tokens", tokens}}}});
}

void anotarPedido(const std::string& metodo, const std::string& caminho) {
  const std::string& arquivo = g_servidor->roteiro.gravarPedidos;
  if (arquivo.empty()) return;
  if (FILE* f = std::fopen(arquivo.c_str(), "a")) {
    std::fprintf(f, "%s %s\n", metodo.c_str(), caminho.c_str());
    std::fclose(f);
  }
}

void aoPedir(SoupServer*, SoupServerMessage* msg, const char* caminhoC, GHashTable*, gpointer) {
  Servidor& s = *g_servidor;
  const std::string metodo = soup_server_message_get_method(msg);
  const std::string caminho = caminhoC ? caminhoC : "";
  anotarPedido(metodo, caminho);

  if (s.fase == Fase::Parado) {
    // Stalled: the request is held open and never answered.
    soup_server_message_pause(msg);
    return;
  }
  if (caminho == "/health" && metodo == "GET") {
    if (s.fase == Fase::Pronto) responderJson(msg, 200, json{{"status", "ok"}});
    else responderJson(msg, 503, erro(503, "Loading model", "unavailable_error"));
    return;
  }
  const bool daApi = caminho.rfind("/v1/", 0) == 0;
  if (daApi && !s.chave.empty()) {
    const char* aut = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
    if (!aut || std::string(aut) != "Bearer " + s.chave) {
      responderJson(msg, 401, erro(401, "Invalid API Key", "authentication_error"));
      return;
    }
  }
  if (s.fase == Fase::Carregando) {
    responderJson(msg, 503, erro(503, "Loading model", "unavailable_error"));
    return;
  }
  if (caminho == "/v1/models" && metodo == "GET") {
    responderJson(msg, 200,
                  json{{"object", "list"},
                       {"data", json::array({{{"id", s.args.alias}, {"object", "model"}, {"owned_by", "llamacpp"}}})}});
    return;
  }
  const bool conversa = caminho == "/v1/chat/completions" && metodo == "POST";
  const bool embeddings = caminho == "/v1/embeddings" && metodo == "POST";
  if (!conversa && !embeddings) {
    responderJson(msg, 404, erro(404, "File Not Found", "not_found_error"));
    return;
  }
  SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
  json pedido;
  try {
    pedido = json::parse(std::string(corpo && corpo->data ? corpo->data : "", corpo ? corpo->length : 0));
  } catch (const std::exception& e) {
    responderJson(msg, 400, erro(400, std::string("Failed to parse the request body: ") + e.what(),
                                 "invalid_request_error"));
    return;
  }
  if (conversa) conversar(msg, pedido);
  else embutir(msg, pedido);
}

void sair(int codigo) {
  g_servidor->saida = codigo;
  g_main_loop_quit(g_servidor->laco);
}

gboolean aoCarregar(gpointer) {
  Servidor& s = *g_servidor;
  const std::string& falha = s.roteiro.falha;
  if (falha == "carregar") {
    linha("llama_model_load: error loading model: tensor 'blk.0.attn_q.weight' data is not within the file bounds");
    linha("main: exiting due to model loading error");
    sair(1);
  } else if (falha == "memoria") {
    linha("ggml_backend_cuda_buffer_type_alloc_buffer: allocating 9000.00 MiB on device 0: cudaMalloc failed: out of "
          "memory");
    linha("llama_model_load: error loading model: failed to allocate buffer");
    sair(1);
  } else if (falha == "sair") {
    sair(s.roteiro.codigoSaida);
  } else if (falha == "travar") {
    // Stays loading for good.
  } else {
    s.fase = Fase::Pronto;
    linha("main: model loaded");
    linha("srv  update_slots: all slots are idle");
    if (s.roteiro.pararAposMs) {
      g_timeout_add(static_cast<guint>(*s.roteiro.pararAposMs), [](gpointer) -> gboolean {
        g_servidor->fase = Fase::Parado;
        return G_SOURCE_REMOVE;
      }, nullptr);
    }
  }
  return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
  setvbuf(stderr, nullptr, _IOLBF, 0);
  Servidor s;
  g_servidor = &s;
  s.args = lerArgumentos(argc, argv);
  if (s.args.modelo.empty()) {
    linha("error: --model is required");
    return 1;
  }
  if (!g_file_test(s.args.modelo.c_str(), G_FILE_TEST_IS_REGULAR)) {
    linha("llama_model_load: error loading model: failed to open " + s.args.modelo);
    return 1;
  }
  s.roteiro = lerRoteiro(s.args.modelo);
  if (!s.roteiro.gravarAmbiente.empty()) gravarAmbiente(s.roteiro.gravarAmbiente, argc, argv);
  if (const char* k = g_getenv("LLAMA_API_KEY")) s.chave = k;

  if (s.roteiro.ignorarTerm) std::signal(SIGTERM, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);

  s.laco = g_main_loop_new(nullptr, FALSE);
  s.soup = soup_server_new("server-header", "llama.cpp", nullptr);
  soup_server_add_handler(s.soup, nullptr, aoPedir, nullptr, nullptr);

  GInetAddress* ip = g_inet_address_new_from_string(s.args.host.c_str());
  bool ouvindo = false;
  if (ip && s.args.porta > 0 && s.args.porta < 65536) {
    GSocketAddress* endereco = g_inet_socket_address_new(ip, static_cast<guint16>(s.args.porta));
    ouvindo = soup_server_listen(s.soup, endereco, static_cast<SoupServerListenOptions>(0), nullptr);
    g_object_unref(endereco);
  }
  if (ip) g_object_unref(ip);
  if (!ouvindo) {
    linha("couldn't bind HTTP server socket, hostname: " + s.args.host + ", port: " + std::to_string(s.args.porta));
    return 1;
  }
  linha("main: server is listening on http://" + s.args.host + ":" + std::to_string(s.args.porta) +
        " - starting the main loop");
  for (const auto& b : s.roteiro.buffers) linha(b);

  if (!s.roteiro.ignorarTerm) {
    g_unix_signal_add(SIGTERM, [](gpointer) -> gboolean {
      sair(0);
      return G_SOURCE_REMOVE;
    }, nullptr);
  }
  g_unix_signal_add(SIGINT, [](gpointer) -> gboolean {
    sair(0);
    return G_SOURCE_REMOVE;
  }, nullptr);
  g_timeout_add(static_cast<guint>(s.roteiro.cargaMs > 0 ? s.roteiro.cargaMs : 0), aoCarregar, nullptr);

  g_main_loop_run(s.laco);
  // Leave at once: a stalled client must not hold the exit.
  std::fflush(stderr);
  _exit(s.saida);
}
