#include "tests/fakes/servidor_de_pesquisa.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

namespace fakes {

struct ContextoDoServidorDePesquisa {
  ServidorDePesquisa* self;
  ServidorDePesquisa::Tipo tipo;
  std::string chave;
  void segurarSePedido(SoupServerMessage* msg) {
    if (!self->segurar) return;
    soup_server_message_pause(msg);
    self->segurados_.push_back(msg);
  }
};

namespace {

using nlohmann::json;

using Contexto = ContextoDoServidorDePesquisa;

void responder(SoupServerMessage* msg, int status, const json& corpo) {
  const std::string texto = corpo.dump();
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, texto.data(), texto.size());
}

void responderTexto(SoupServerMessage* msg, int status, const std::string& tipo, const std::string& texto) {
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  soup_server_message_set_response(msg, tipo.c_str(), SOUP_MEMORY_COPY, texto.data(), texto.size());
}

std::string cabecalho(const ServidorDePesquisa::Pedido& p, const std::string& nome) {
  auto it = p.cabecalhos.find(nome);
  return it == p.cabecalhos.end() ? "" : it->second;
}

std::string parametro(const ServidorDePesquisa::Pedido& p, const std::string& nome) {
  auto it = p.parametros.find(nome);
  return it == p.parametros.end() ? "" : it->second;
}

std::size_t quantos(const std::vector<ServidorDePesquisa::Achado>& achados, long pedidos) {
  return static_cast<std::size_t>(std::clamp<long>(pedidos, 0, static_cast<long>(achados.size())));
}

long numero(const std::string& texto, long padrao) {
  try {
    return texto.empty() ? padrao : std::stol(texto);
  } catch (...) {
    return padrao;
  }
}

// A self-hosted SearXNG, behind a proxy that asks for a bearer key when one is set.
void searxng(const Contexto& c, const ServidorDePesquisa::Pedido& p, SoupServerMessage* msg) {
  if (p.caminho != "/search") return responderTexto(msg, 404, "text/html", "<h1>Not Found</h1>");
  if (!c.chave.empty() && cabecalho(p, "authorization") != "Bearer " + c.chave)
    return responderTexto(msg, 401, "text/plain", "Unauthorized");
  // SearXNG answers 403 while its JSON output is not enabled.
  if (parametro(p, "format") != "json") return responderTexto(msg, 403, "text/html", "<h1>Forbidden</h1>");
  json resultados = json::array();
  for (const auto& a : c.self->achados)
    resultados.push_back({{"url", a.url}, {"title", a.titulo}, {"content", a.trecho}, {"engine", "duckduckgo"},
                          {"score", 1.0}});
  responder(msg, 200,
            {{"query", parametro(p, "q")},
             {"number_of_results", 0},
             {"results", resultados},
             {"answers", json::array()},
             {"suggestions", json::array()}});
}

void openWebUi(const Contexto& c, const ServidorDePesquisa::Pedido& p, SoupServerMessage* msg) {
  if (p.caminho != "/api/v1/retrieval/process/web/search") return responder(msg, 404, {{"detail", "Not Found"}});
  if (p.metodo != "POST") return responder(msg, 405, {{"detail", "Method Not Allowed"}});
  if (!c.chave.empty() && cabecalho(p, "authorization") != "Bearer " + c.chave)
    return responder(msg, 401, {{"detail", "Not authenticated"}});
  const json corpo = json::parse(p.corpo, nullptr, false);
  if (!corpo.is_object() || !corpo.contains("queries") || !corpo["queries"].is_array() || corpo["queries"].empty())
    return responder(msg, 422, {{"detail", json::array({{{"type", "missing"}, {"loc", {"body", "queries"}}}})}});
  json itens = json::array();
  json arquivos = json::array();
  for (const auto& a : c.self->achados) {
    itens.push_back({{"link", a.url}, {"title", a.titulo}, {"snippet", a.trecho}});
    arquivos.push_back(a.url);
  }
  responder(msg, 200,
            {{"status", true},
             {"collection_names", json::array({"web-search-0"})},
             {"items", itens},
             {"filenames", arquivos},
             {"loaded_count", itens.size()}});
}

void brave(const Contexto& c, const ServidorDePesquisa::Pedido& p, SoupServerMessage* msg) {
  if (p.caminho != "/res/v1/web/search") return responder(msg, 404, {{"type", "ErrorResponse"}});
  if (cabecalho(p, "x-subscription-token") != c.chave)
    return responder(msg, 422,
                     {{"type", "ErrorResponse"},
                      {"error",
                       {{"code", "SUBSCRIPTION_TOKEN_INVALID"},
                        {"detail", "The provided subscription token is invalid."},
                        {"status", 422}}}});
  if (parametro(p, "q").empty()) return responder(msg, 422, {{"type", "ErrorResponse"}});
  json resultados = json::array();
  const std::size_t n = quantos(c.self->achados, std::min(numero(parametro(p, "count"), 20), 20L));
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = c.self->achados[i];
    resultados.push_back(
        {{"title", a.titulo}, {"url", a.url}, {"description", a.trecho}, {"type", "search_result"}});
  }
  responder(msg, 200,
            {{"type", "search"},
             {"query", {{"original", parametro(p, "q")}}},
             {"web", {{"type", "search"}, {"results", resultados}}}});
}

void tavily(const Contexto& c, const ServidorDePesquisa::Pedido& p, SoupServerMessage* msg) {
  if (p.caminho != "/search") return responder(msg, 404, {{"detail", "Not Found"}});
  if (p.metodo != "POST") return responder(msg, 405, {{"detail", "Method Not Allowed"}});
  if (cabecalho(p, "authorization") != "Bearer " + c.chave)
    return responder(msg, 401, {{"detail", {{"error", "Unauthorized: missing or invalid API key."}}}});
  const json corpo = json::parse(p.corpo, nullptr, false);
  if (!corpo.is_object() || !corpo.contains("query") || !corpo["query"].is_string())
    return responder(msg, 400, {{"detail", {{"error", "Invalid request: query is required."}}}});
  const long pedidos = corpo.contains("max_results") && corpo["max_results"].is_number_integer()
                           ? corpo["max_results"].get<long>()
                           : 5;
  json resultados = json::array();
  for (std::size_t i = 0; i < quantos(c.self->achados, pedidos); ++i) {
    const auto& a = c.self->achados[i];
    resultados.push_back(
        {{"title", a.titulo}, {"url", a.url}, {"content", a.trecho}, {"score", 0.9}, {"raw_content", nullptr}});
  }
  responder(msg, 200,
            {{"query", corpo["query"]},
             {"answer", nullptr},
             {"images", json::array()},
             {"results", resultados},
             {"response_time", 0.5}});
}

void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable* consulta, gpointer dado) {
  auto* c = static_cast<Contexto*>(dado);
  ServidorDePesquisa::Pedido p;
  p.metodo = soup_server_message_get_method(msg);
  p.caminho = caminho;
  if (consulta) {
    GHashTableIter it;
    gpointer k = nullptr;
    gpointer v = nullptr;
    g_hash_table_iter_init(&it, consulta);
    while (g_hash_table_iter_next(&it, &k, &v))
      p.parametros[static_cast<const char*>(k)] = v ? static_cast<const char*>(v) : "";
  }
  SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
  if (corpo->data) p.corpo.assign(corpo->data, static_cast<std::size_t>(corpo->length));
  SoupMessageHeadersIter hi;
  const char* nome = nullptr;
  const char* valor = nullptr;
  soup_message_headers_iter_init(&hi, soup_server_message_get_request_headers(msg));
  while (soup_message_headers_iter_next(&hi, &nome, &valor)) {
    gchar* baixo = g_ascii_strdown(nome, -1);
    p.cabecalhos[baixo] = valor;
    g_free(baixo);
  }
  c->self->pedidos.push_back(p);
  switch (c->tipo) {
  case ServidorDePesquisa::Tipo::searxng:
    searxng(*c, p, msg);
    break;
  case ServidorDePesquisa::Tipo::openWebUi:
    openWebUi(*c, p, msg);
    break;
  case ServidorDePesquisa::Tipo::brave:
    brave(*c, p, msg);
    break;
  case ServidorDePesquisa::Tipo::tavily:
    tavily(*c, p, msg);
    break;
  }
  c->segurarSePedido(msg);
}

} // namespace

ServidorDePesquisa::ServidorDePesquisa(Tipo tipo, std::string chave)
    : tipo_(tipo), chave_(std::move(chave)), servidor_(soup_server_new(nullptr, nullptr)) {
  auto* contexto = new Contexto{this, tipo_, chave_};
  soup_server_add_handler(servidor_, nullptr, &atender, contexto,
                          [](gpointer d) { delete static_cast<Contexto*>(d); });
  GError* erro = nullptr;
  if (!soup_server_listen_local(servidor_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) {
    const std::string texto = erro ? erro->message : "listen";
    if (erro) g_error_free(erro);
    g_object_unref(servidor_);
    throw std::runtime_error(texto);
  }
  GSList* uris = soup_server_get_uris(servidor_);
  porta_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ServidorDePesquisa::~ServidorDePesquisa() {
  soltar();
  soup_server_disconnect(servidor_);
  g_object_unref(servidor_);
}

void ServidorDePesquisa::soltar() {
  for (void* m : std::exchange(segurados_, {})) soup_server_message_unpause(static_cast<SoupServerMessage*>(m));
}

std::string ServidorDePesquisa::raiz() const { return "http://127.0.0.1:" + std::to_string(porta_); }

std::string ServidorDePesquisa::endereco() const {
  switch (tipo_) {
  case Tipo::searxng:
  case Tipo::openWebUi:
    return raiz() + "/";
  case Tipo::brave:
    return raiz() + "/res/v1/web/search";
  case Tipo::tavily:
    return raiz() + "/search";
  }
  return raiz();
}

} // namespace fakes
