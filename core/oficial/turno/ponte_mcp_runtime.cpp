#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>
#include <stdexcept>
#include <utility>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>
#include <sys/random.h>

#include "base/json_campos.hpp"
#include "data/registros/valor_json.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "rede/guarda_do_servidor.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

// A tool call carries a whole file at most.
constexpr std::size_t kMaiorPedidoDaPonte = 16u << 20;

// `bytes` secure random bytes as lowercase hex pairs.
std::string hexAleatorioDaPonte(std::size_t quantos) {
  std::vector<unsigned char> bytes(quantos);
  std::size_t lidos = 0;
  while (lidos < quantos) {
    const ssize_t n = getrandom(bytes.data() + lidos, quantos - lidos, 0);
    if (n <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(n);
  }
  static const char hex[] = "0123456789abcdef";
  std::string r;
  for (unsigned char b : bytes) {
    r += hex[b >> 4];
    r += hex[b & 15];
  }
  return r;
}

// Compares without stopping at the first difference.
bool mesmoTokenDaPonte(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

void responderJsonDaPonte(SoupServerMessage* msg, unsigned status, const json& corpo) {
  const std::string texto = corpo.dump();
  soup_server_message_set_status(msg, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "mcp-session-id", "zerezi-ponte");
  soup_server_message_set_response(msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, texto.data(),
                                   texto.size());
}

json erroDaPonte(const json& id, int codigo, const std::string& mensagem) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", codigo}, {"message", mensagem}}}};
}

json conteudoDaPonte(const RespostaFerramenta& r) {
  json conteudo = json::array({{{"type", "text"}, {"text", r.texto}}});
  for (const auto& i : r.imagens) conteudo.push_back({{"type", "image"}, {"data", i.base64}, {"mimeType", i.mime}});
  return {{"content", std::move(conteudo)}, {"isError", !r.ok}};
}

std::string textoDoMembroDaPonte(const json& o, const char* chave) {
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The client's version when the bridge speaks it, else the newest it speaks:
// echoing any text would claim a protocol the bridge does not know.
std::string versaoAcordadaDaPonte(const json& params) {
  static constexpr std::string_view kVersoes[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};
  auto it = params.find("protocolVersion");
  // No version asked: what the bridge has always answered then.
  if (it == params.end() || it->is_null()) return "2025-03-26";
  const std::string pedida = it->is_string() ? it->get<std::string>() : std::string();
  if (std::find(std::begin(kVersoes), std::end(kVersoes), pedida) != std::end(kVersoes)) return pedida;
  return std::string(kVersoes[std::size(kVersoes) - 1]);
}

json resultadoDaPonte(const json& id, json resultado) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(resultado)}};
}

} // namespace

struct PonteMcpDoRuntime::Estado {
  SoupServer* servidor = nullptr;
  std::string segredo;
  std::string token;
  int porta = 0;
  std::vector<std::pair<std::string, std::vector<FerramentaSpec>>> grupos;
  Executor executor;
  std::vector<RespostaFerramenta> respostas;
  int chamadas = 0;
  base::EscopoDeTarefas escopo;
  // Batches wait for every call of theirs; the reply goes once all are in.
  struct Lote {
    SoupServerMessage* msg = nullptr;
    std::vector<std::optional<json>> respostas;
    std::size_t faltam = 0;
    bool emLista = false;
  };

  ~Estado() {
    if (servidor) {
      soup_server_disconnect(servidor);
      g_object_unref(servidor);
    }
  }

  const std::vector<FerramentaSpec>* grupo(const std::string& slug) const {
    for (const auto& [s, fs] : grupos)
      if (s == slug) return &fs;
    return nullptr;
  }

  static void enviarLote(Lote& l) {
    json saida = json::array();
    for (auto& r : l.respostas)
      if (r) saida.push_back(std::move(*r));
    if (!l.emLista) {
      if (saida.empty()) soup_server_message_set_status(l.msg, 202, nullptr);
      else responderJsonDaPonte(l.msg, 200, saida[0]);
    } else if (saida.empty()) {
      soup_server_message_set_status(l.msg, 202, nullptr);
    } else {
      responderJsonDaPonte(l.msg, 200, saida);
    }
    soup_server_message_unpause(l.msg);
    g_object_unref(l.msg);
  }

  base::Tarefa<void> chamar(std::shared_ptr<Lote> lote, std::size_t posicao, json id, std::string ferramenta,
                            PedidoFerramenta pedido) {
    RespostaFerramenta r;
    const std::string pid = pedido.id;
    const std::string nome = pedido.nome;
    try {
      auto executar = executor(std::move(pedido));
      r = co_await std::move(executar);
    } catch (const std::exception& x) {
      r = RespostaFerramenta{};
      r.id = pid;
      r.nome = nome;
      r.ok = false;
      r.texto = "A ferramenta falhou: " + std::string(x.what());
      r.rotulo = "Falhou " + ferramenta;
    }
    respostas.push_back(r);
    lote->respostas[posicao] = resultadoDaPonte(id, conteudoDaPonte(r));
    if (--lote->faltam == 0) enviarLote(*lote);
  }

  // The answer to one message, none for a notification; a tool call is
  // answered later, into the batch.
  std::optional<json> responder(const std::string& slug, const std::vector<FerramentaSpec>& specs, const json& m,
                                const std::shared_ptr<Lote>& lote, std::size_t posicao) {
    auto idIt = m.find("id");
    if (idIt == m.end() || idIt->is_null()) return std::nullopt;
    const json id = *idIt;
    auto metodoIt = m.find("method");
    if (metodoIt == m.end() || !metodoIt->is_string()) {
      // The bridge asks the client nothing, so an answer has nothing to meet.
      if (m.contains("result") || m.contains("error")) return std::nullopt;
      return erroDaPonte(id, -32600, "Pedido inválido");
    }
    const std::string metodo = metodoIt->get<std::string>();
    json params = json::object();
    if (auto p = m.find("params"); p != m.end() && p->is_object()) params = *p;
    if (metodo == "initialize") {
      return resultadoDaPonte(id, {{"protocolVersion", versaoAcordadaDaPonte(params)},
                                   {"capabilities", {{"tools", {{"listChanged", false}}}}},
                                   {"serverInfo", {{"name", "zerezi-" + slug}, {"version", "1"}}}});
    }
    if (metodo == "ping") return resultadoDaPonte(id, json::object());
    if (metodo == "tools/list") {
      json lista = json::array();
      for (const auto& f : specs) {
        json esquema = json::parse(f.esquema.json().dump());
        if (!esquema.is_object() || esquema.empty()) esquema = {{"type", "object"}, {"properties", json::object()}};
        const auto partes = partesDoNomeDaPonte(f.nome);
        lista.push_back({{"name", partes ? partes->second : f.nome}, {"description", f.descricao}, {"inputSchema", esquema}});
      }
      return resultadoDaPonte(id, {{"tools", lista}});
    }
    if (metodo == "tools/call") {
      const std::string ferramenta = textoDoMembroDaPonte(params, "name");
      const std::string completo = nomeCompletoDaPonte(slug, ferramenta);
      const bool conhecida =
          std::any_of(specs.begin(), specs.end(), [&](const FerramentaSpec& f) { return f.nome == completo; });
      if (!conhecida || !executor) return erroDaPonte(id, -32602, "Ferramenta desconhecida: " + ferramenta);
      json argumentos = json::object();
      if (auto a = params.find("arguments"); a != params.end() && a->is_object()) argumentos = *a;
      PedidoFerramenta p;
      p.id = "runtime-mcp-" + std::to_string(chamadas++);
      p.nome = completo;
      p.argumentos = ValorJson(nlohmann::ordered_json::parse(argumentos.dump()));
      ++lote->faltam;
      escopo.disparar(chamar(lote, posicao, id, ferramenta, std::move(p)), "ferramenta da ponte MCP");
      return std::nullopt;
    }
    return erroDaPonte(id, -32601, "Método não suportado: " + metodo);
  }

  // "/<secret>/<slug>" of a group of tools.
  bool caminhoConhecido(SoupServerMessage* msg) const {
    const char* c = g_uri_get_path(soup_server_message_get_uri(msg));
    return c && grupoDoCaminho(c);
  }

  const std::vector<FerramentaSpec>* grupoDoCaminho(const std::string& c) const {
    const std::size_t barra = c.find('/', 1);
    const std::string primeiro = c.size() > 1 && barra != std::string::npos ? c.substr(1, barra - 1) : "";
    const std::string slug = barra != std::string::npos ? c.substr(barra + 1) : "";
    return c.rfind('/', 0) == 0 && slug.find('/') == std::string::npos && !slug.empty() &&
                   mesmoTokenDaPonte(primeiro, segredo)
               ? grupo(slug)
               : nullptr;
  }

  static void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* e = static_cast<Estado*>(d);
    try {
      // "/<secret>/<slug>" and nothing else.
      const std::string c = caminho ? caminho : "";
      const std::size_t barra = c.find('/', 1);
      const std::string primeiro = c.size() > 1 && barra != std::string::npos ? c.substr(1, barra - 1) : "";
      const std::string slug = barra != std::string::npos ? c.substr(barra + 1) : "";
      const auto* specs = c.rfind('/', 0) == 0 && slug.find('/') == std::string::npos && !slug.empty() &&
                                  mesmoTokenDaPonte(primeiro, e->segredo)
                              ? e->grupo(slug)
                              : nullptr;
      if (!specs) {
        soup_server_message_set_status(msg, 404, nullptr);
        return;
      }
      const char* autorizacao =
          soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Authorization");
      if (!autorizacao || !mesmoTokenDaPonte(autorizacao, "Bearer " + e->token)) {
        soup_server_message_set_status(msg, 401, nullptr);
        return;
      }
      const std::string metodoHttp = soup_server_message_get_method(msg);
      if (metodoHttp == "DELETE") {
        soup_server_message_set_status(msg, 200, nullptr);
        return;
      }
      if (metodoHttp != "POST") {
        soup_server_message_set_status(msg, 405, nullptr);
        return;
      }
      SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
      GBytes* bytes = soup_message_body_flatten(corpo);
      gsize n = 0;
      const auto* dados = static_cast<const char*>(g_bytes_get_data(bytes, &n));
      const bool utf8 = g_utf8_validate(dados, static_cast<gssize>(n), nullptr);
      // Nested past what any client sends, an id would overflow the stack when echoed.
      json pedido = utf8 ? base::campo::deFora<json>(std::string_view(dados, n)) : json(json::value_t::discarded);
      g_bytes_unref(bytes);
      if (pedido.is_discarded()) {
        responderJsonDaPonte(msg, 200, erroDaPonte(nullptr, -32700, "JSON inválido"));
        return;
      }
      if (!pedido.is_array() && !pedido.is_object()) {
        soup_server_message_set_status(msg, 400, nullptr);
        return;
      }
      auto lote = std::make_shared<Lote>();
      lote->msg = msg;
      lote->emLista = pedido.is_array();
      std::vector<const json*> mensagens;
      if (pedido.is_array()) {
        for (const auto& m : pedido)
          if (m.is_object()) mensagens.push_back(&m);
      } else {
        mensagens.push_back(&pedido);
      }
      lote->respostas.resize(mensagens.size());
      g_object_ref(msg);
      soup_server_message_pause(msg);
      // Held until every message was seen, so a call finishing at once cannot send early.
      ++lote->faltam;
      // A call may finish at once and fill its own place.
      for (std::size_t i = 0; i < mensagens.size(); ++i) {
        auto r = e->responder(slug, *specs, *mensagens[i], lote, i);
        if (r) lote->respostas[i] = std::move(r);
      }
      if (--lote->faltam == 0) enviarLote(*lote);
    } catch (...) {
      soup_server_message_set_status(msg, 500, nullptr);
    }
  }
};

std::unique_ptr<PonteMcpDoRuntime> PonteMcpDoRuntime::abrir(std::vector<FerramentaSpec> ferramentas, Executor executor) {
  auto e = std::make_unique<Estado>();
  e->grupos = agruparFerramentasDaPonte(ferramentas);
  if (e->grupos.empty()) return nullptr;
  e->segredo = hexAleatorioDaPonte(24);
  e->token = hexAleatorioDaPonte(32);
  e->executor = std::move(executor);
  e->servidor = soup_server_new("server-header", "zerezi", nullptr);
  Estado* estado = e.get();
  // The coding tool is the one client: no page may reach the tools, so an
  // Origin other than the bridge's own is refused, and Host must be loopback.
  // Any port: a turn on a server reaches the bridge through a forwarded port
  // there, and its Host names that one.
  guarda::instalar(e->servidor, {.limiteDoCorpo = kMaiorPedidoDaPonte,
                                 .maxConexoes = 16,
                                 .conferir = [estado](SoupServerMessage* msg) -> std::optional<guarda::Resposta> {
                                   const char* o = soup_message_headers_get_one(
                                       soup_server_message_get_request_headers(msg), "Origin");
                                   if (!guarda::parLocal(msg) || !guarda::hostLocal(msg, 0) ||
                                       (o && !guarda::origemLocal(o, estado->porta)))
                                     return guarda::Resposta{403};
                                   if (!estado->caminhoConhecido(msg)) return guarda::Resposta{404};
                                   if (!guarda::chaveConfere(msg, estado->token)) return guarda::Resposta{401};
                                   return std::nullopt;
                                 }});
  soup_server_add_handler(e->servidor, nullptr, &Estado::atender, e.get(), nullptr);
  GError* erro = nullptr;
  // The IPv4 loopback only: nothing off this computer can reach the tools.
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(lo, 0);
  g_object_unref(lo);
  const bool ok = soup_server_listen(e->servidor, endereco, SoupServerListenOptions(0), &erro);
  g_object_unref(endereco);
  if (!ok) {
    std::string m = erro ? erro->message : "listen";
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  GSList* uris = soup_server_get_uris(e->servidor);
  if (uris) e->porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return std::unique_ptr<PonteMcpDoRuntime>(new PonteMcpDoRuntime(std::move(e)));
}

PonteMcpDoRuntime::PonteMcpDoRuntime(std::unique_ptr<Estado> e) : e_(std::move(e)) {}
PonteMcpDoRuntime::~PonteMcpDoRuntime() = default;

const std::string& PonteMcpDoRuntime::token() const { return e_->token; }

std::vector<std::string> PonteMcpDoRuntime::slugs() const {
  std::vector<std::string> r;
  for (const auto& [slug, _] : e_->grupos) r.push_back(slug);
  return r;
}

std::string PonteMcpDoRuntime::urlDe(const std::string& slug) const {
  return "http://127.0.0.1:" + std::to_string(e_->porta) + "/" + e_->segredo + "/" + slug;
}

std::vector<runtime_oficial::ServidorMcpEmprestado> PonteMcpDoRuntime::servidores() const {
  std::vector<runtime_oficial::ServidorMcpEmprestado> r;
  for (const auto& slug : slugs()) r.push_back({servidorMcpDoRuntime(slug), urlDe(slug)});
  return r;
}

std::optional<std::pair<std::string, std::string>> partesDoNomeDaPonte(std::string_view nome) {
  if (!nome.starts_with("mcp__")) return std::nullopt;
  const std::string_view resto = nome.substr(5);
  const std::size_t i = resto.find("__");
  if (i == std::string_view::npos || i == 0 || i + 2 >= resto.size()) return std::nullopt;
  const std::string_view slug = resto.substr(0, i);
  if (slug.size() > 60) return std::nullopt;
  for (char c : slug)
    if (!g_ascii_isalnum(c) && c != '_' && c != '-') return std::nullopt;
  return std::make_pair(std::string(slug), std::string(resto.substr(i + 2)));
}

std::string nomeCompletoDaPonte(const std::string& slug, const std::string& ferramenta) {
  // The application's own tools keep their bare names under "zerezi".
  return slug == kSlugDasFerramentasDaPonte ? ferramenta : "mcp__" + slug + "__" + ferramenta;
}

std::vector<std::pair<std::string, std::vector<FerramentaSpec>>>
agruparFerramentasDaPonte(const std::vector<FerramentaSpec>& ferramentas) {
  std::vector<std::pair<std::string, std::vector<FerramentaSpec>>> r;
  for (const auto& f : ferramentas) {
    const auto partes = partesDoNomeDaPonte(f.nome);
    std::string slug = partes ? partes->first : std::string(kSlugDasFerramentasDaPonte);
    // A bare name that could not travel as an MCP tool name stays out.
    if (!partes && (f.nome.empty() || f.nome.starts_with("mcp__"))) continue;
    auto it = std::find_if(r.begin(), r.end(), [&](const auto& g) { return g.first == slug; });
    if (it == r.end()) {
      r.emplace_back(slug, std::vector<FerramentaSpec>{});
      it = std::prev(r.end());
    }
    it->second.push_back(f);
  }
  return r;
}

std::string servidorMcpDoRuntime(const std::string& slug) { return "zerezi_" + slug; }

bool ehFerramentaDeArquivoDoRuntime(std::string_view nome) {
  for (const char* f : {"ler_arquivo", "escrever_arquivo", "editar_arquivo", "aplicar_patch", "remover_arquivo",
                        "encontrar_arquivos", "buscar_arquivos"})
    if (nome == f) return true;
  return false;
}

std::unique_ptr<PonteMcpDoRuntime> abrirPonteDoTurno(std::string_view id, const ChatOptions& opcoes) {
  if (id != "codex" && id != "claude") return nullptr;
  const bool arquivos = opcoes.modoCodigo && opcoes.aprovarAntesDeGravar;
  std::vector<FerramentaSpec> lista;
  if (opcoes.executor) lista = opcoes.ferramentasEmprestadas;
  std::vector<FerramentaSpec> deArquivo;
  if (arquivos) deArquivo = opcoes.ferramentasDeGravacao;
  for (const auto& f : deArquivo)
    lista.push_back({std::string(kPrefixoDasFerramentasDeArquivo) + f.nome, f.descricao, f.esquema});
  if (lista.empty()) return nullptr;
  auto executorDoTurno = opcoes.executor;
  auto executorDeArquivo = opcoes.executarGravacao;
  auto validar = opcoes.validarCofre;
  return PonteMcpDoRuntime::abrir(
      std::move(lista), [executorDoTurno, executorDeArquivo, validar,
                         deArquivo](PedidoFerramenta p) -> base::Tarefa<RespostaFerramenta> {
        if (validar) co_await validar();
        if (!p.nome.starts_with(kPrefixoDasFerramentasDeArquivo)) {
          if (!executorDoTurno) throw std::runtime_error("Ferramenta desconhecida: " + p.nome);
          auto r = executorDoTurno(std::move(p));
          co_return co_await std::move(r);
        }
        const std::string nome = p.nome.substr(std::string_view(kPrefixoDasFerramentasDeArquivo).size());
        const bool lenta = std::any_of(deArquivo.begin(), deArquivo.end(),
                                       [&](const FerramentaSpec& f) { return f.nome == nome; });
        if (!lenta || !executorDeArquivo) throw std::runtime_error(t("Ferramenta de arquivo fora do escopo."));
        PedidoFerramenta bare;
        bare.id = p.id;
        bare.nome = nome;
        bare.argumentos = p.argumentos;
        auto r = executorDeArquivo(std::move(bare));
        co_return co_await std::move(r);
      });
}

std::vector<RespostaFerramenta> PonteMcpDoRuntime::retirarRespostas() { return std::exchange(e_->respostas, {}); }

void PonteMcpDoRuntime::fechar() {
  if (e_->servidor) {
    soup_server_disconnect(e_->servidor);
    g_object_unref(e_->servidor);
    e_->servidor = nullptr;
  }
}

void validarRevisaoDoRuntime(std::string_view id, const ChatOptions& opcoes) {
  if (!opcoes.modoCodigo) return;
  if (static_cast<bool>(opcoes.prepararCheckpoint) != static_cast<bool>(opcoes.concluirCheckpoint))
    throw std::runtime_error(t("A proteção de arquivos está incompleta."));
  if (!opcoes.aprovarAntesDeGravar) return;
  if (!runtimeOficialRecebeMcp(id) || !opcoes.executor || opcoes.ferramentasDeGravacao.empty())
    throw std::runtime_error(t("Este cliente não oferece aprovação de arquivos pelo aplicativo. Escolha um cliente "
                               "compatível antes de gravar."));
}

} // namespace zerezi
