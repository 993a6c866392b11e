// The pocket server: the chat side speaks OpenAI to 127.0.0.1 and each
// request goes over the bridge to the paired computer, streamed back.
#include "ia_local/ponte/ponte_proxy.hpp"

#include <algorithm>

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "ia_local/ponte/ponte_celular.hpp"
#include "ia_local/ponte/ponte_celular_prazo.hpp"
#include "ia_local/ponte/ponte_cripto.hpp"
#include "rede/guarda_do_servidor.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace bolso {

constexpr int kPortaPreferida = 47817;
// A conversation with its images, as the chat side sends it.
constexpr std::size_t kMaiorPedido = 8u << 20;

std::string nomeDoEstado(EstadoDoPc e) {
  switch (e) {
  case EstadoDoPc::procurando: return "procurando";
  case EstadoDoPc::casa: return "casa";
  case EstadoDoPc::nuvem: return "nuvem";
  case EstadoDoPc::offline: return "offline";
  case EstadoDoPc::revogado: return "revogado";
  }
  return "offline";
}

void responderJson(SoupServerMessage* msg, int status, const JsonDaPonte& corpo) {
  const std::string texto = corpo.dump();
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  soup_server_message_set_response(msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, texto.data(),
                                   texto.size());
}

void responderErro(SoupServerMessage* msg, int status, const std::string& tipo, const std::string& mensagem) {
  responderJson(msg, status, JsonDaPonte{{"error", {{"message", mensagem}, {"type", tipo}}}});
}

// A request answered later, kept alive and told when the client went.
struct Pendente {
  SoupServerMessage* msg;
  base::Cancelamento foi;
  bool acabou = false;
  gulong aoAcabar = 0;

  explicit Pendente(SoupServerMessage* m) : msg(SOUP_SERVER_MESSAGE(g_object_ref(m))) {
    aoAcabar = g_signal_connect(msg, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer d) {
                                  auto* p = static_cast<Pendente*>(d);
                                  p->acabou = true;
                                  p->foi.cancelar();
                                }),
                                this);
    soup_server_message_pause(msg);
  }
  ~Pendente() {
    g_signal_handler_disconnect(msg, aoAcabar);
    g_object_unref(msg);
  }
  Pendente(const Pendente&) = delete;
  Pendente& operator=(const Pendente&) = delete;

  void terminar() {
    if (!acabou) soup_server_message_unpause(msg);
  }
};

} // namespace bolso

std::string ServidorDeBolso::textoOffline(const std::string& nome, const std::string& motivo) {
  const char* fonte = motivo == "motor"
                          ? "A IA local do seu PC ({pc}) está desligada. Ligue em IA local no computador."
                      : motivo == "revogado"
                          ? "O acesso deste celular foi revogado no PC ({pc}). Pareie de novo em Ajustes › IA do meu PC."
                          : "Seu PC ({pc}) não respondeu: ele pode estar dormindo, desligado ou com a IA local desligada.";
  return preencher(t(std::string_view(fonte)), {{"pc", nome}});
}

struct ServidorDeBolso::Interno {
  SoupServer* servidor = nullptr;
  std::optional<int> porta;
  std::unique_ptr<base::EscopoDeTarefas> pedidos = std::make_unique<base::EscopoDeTarefas>();
};

ServidorDeBolso::ServidorDeBolso(PonteDoCelular& ponte)
    : ponte_(ponte), chave_("ponte-" + primitivas::b64(PonteCripto::aleatorio(24))),
      d_(std::make_unique<Interno>()) {}

ServidorDeBolso::~ServidorDeBolso() { desligar(); }

namespace bolso {

base::Tarefa<void> modelos(PonteDoCelular& ponte, std::shared_ptr<Pendente> p, std::string pc) {
  auto conectando = ponte.conectar(pc);
  auto c = co_await std::move(conectando);
  if (p->acabou) co_return;
  const std::string modelo = ponte.modeloDe(pc);
  if (c && !modelo.empty()) {
    JsonDaPonte lista{{"object", "list"},
                      {"data", JsonDaPonte::array({{{"id", modelo}, {"object", "model"}, {"owned_by", "pc"}}})}};
    responderJson(p->msg, 200, lista);
  } else {
    const auto registro = ponte.pc(pc);
    responderErro(p->msg, 503, "pc_offline",
                  ServidorDeBolso::textoOffline(registro ? registro->nome : pc, nomeDoEstado(ponte.estadoDe(pc))));
  }
  p->terminar();
}

base::Tarefa<void> conversar(PonteDoCelular& ponte, std::shared_ptr<Pendente> p, std::string pc,
                             std::string corpoTexto) {
  const auto registro = ponte.pc(pc);
  const std::string nome = registro ? registro->nome : pc;
  JsonDaPonte corpo = JsonDaPonte::parse(corpoTexto, nullptr, false);
  if (!g_utf8_validate(corpoTexto.data(), static_cast<gssize>(corpoTexto.size()), nullptr) || !corpo.is_object()) {
    responderErro(p->msg, 400, "bad_request", "invalid json");
    p->terminar();
    co_return;
  }
  auto conectando = ponte.conectar(pc);
  auto c = co_await std::move(conectando);
  if (p->acabou) co_return;
  if (!c) {
    responderErro(p->msg, 503, "pc_offline", ServidorDeBolso::textoOffline(nome, nomeDoEstado(ponte.estadoDe(pc))));
    p->terminar();
    co_return;
  }
  bool respondeu = false;
  bool emFluxo = false;
  {
    auto fluxo = c->chat(std::move(corpo));
    for (;;) {
      std::optional<JsonDaPonte> m;
      try {
        m = co_await fluxo.proximo(p->foi);
      } catch (const base::TarefaCancelada&) {
        break; // the client went; dropping the stream cancels on the computer
      }
      if (!m || p->acabou) break;
      const std::string op = ponte_celular::texto(*m, "op");
      if (op == "sse") {
        SoupMessageBody* corpoDaResposta = soup_server_message_get_response_body(p->msg);
        if (!emFluxo) {
          respondeu = emFluxo = true;
          soup_server_message_set_status(p->msg, 200, nullptr);
          auto* h = soup_server_message_get_response_headers(p->msg);
          soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
          soup_message_headers_replace(h, "content-type", "text/event-stream; charset=utf-8");
          soup_message_headers_replace(h, "cache-control", "no-cache");
          soup_message_body_set_accumulate(corpoDaResposta, FALSE);
        }
        const std::string x = ponte_celular::texto(*m, "x");
        if (!x.empty()) soup_message_body_append(corpoDaResposta, SOUP_MEMORY_COPY, x.data(), x.size());
        soup_server_message_unpause(p->msg);
      } else if (op == "resp" && !respondeu) {
        respondeu = true;
        int st = 200;
        if (m->contains("st") && (*m)["st"].is_number_integer()) st = (*m)["st"].get<int>();
        const std::string x = ponte_celular::texto(*m, "x");
        soup_server_message_set_status(p->msg, static_cast<guint>(st), nullptr);
        soup_server_message_set_response(p->msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, x.data(),
                                         x.size());
      } else if (op == "erro" && !respondeu) {
        respondeu = true;
        std::string tipo = ponte_celular::texto(*m, "tipo");
        if (tipo.empty()) tipo = "erro";
        int st = 502;
        if (m->contains("st") && (*m)["st"].is_number_integer()) st = (*m)["st"].get<int>();
        std::string mensagem;
        if (tipo == "motor_desligado") mensagem = ServidorDeBolso::textoOffline(nome, "motor");
        else if (tipo == "pc_offline") mensagem = ServidorDeBolso::textoOffline(nome, "offline");
        else if (tipo == "limite") mensagem = "Muitos pedidos ao mesmo tempo para o PC. Tente de novo em instantes.";
        else mensagem = "O PC não conseguiu responder agora.";
        responderErro(p->msg, st, tipo, mensagem);
      }
    }
  }
  if (p->acabou) co_return;
  if (!respondeu) {
    responderErro(p->msg, 503, "pc_offline", ServidorDeBolso::textoOffline(nome, "offline"));
  } else if (emFluxo) {
    soup_message_body_complete(soup_server_message_get_response_body(p->msg));
  }
  p->terminar();
}

struct Contexto {
  ServidorDeBolso* dono;
  PonteDoCelular* ponte;
  base::EscopoDeTarefas* pedidos;
};

// Peer, Host, Origin and key, from the head: nothing of a refused body is read.
std::optional<guarda::Resposta> conferir(ServidorDeBolso& dono, SoupServerMessage* msg) {
  const auto recusa = [](int status, const char* tipo, const char* mensagem) {
    return guarda::Resposta{status, "application/json; charset=utf-8",
                            JsonDaPonte{{"error", {{"message", mensagem}, {"type", tipo}}}}.dump()};
  };
  const char* origem = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Origin");
  const int porta = dono.porta().value_or(0);
  if (!guarda::parLocal(msg) || !guarda::hostLocal(msg, porta) || (origem && !guarda::origemLocal(origem, porta)))
    return recusa(403, "forbidden", "forbidden");
  if (!guarda::chaveConfere(msg, dono.chave())) return recusa(401, "invalid_api_key", "invalid key");
  return std::nullopt;
}

guarda::Resposta respostaDaGuarda(guarda::Motivo m) {
  const auto erro = [](const char* tipo, const char* mensagem) {
    return guarda::Resposta{0, "application/json; charset=utf-8",
                            JsonDaPonte{{"error", {{"message", mensagem}, {"type", tipo}}}}.dump()};
  };
  switch (m) {
  case guarda::Motivo::lotado: return erro("busy", "too many connections");
  case guarda::Motivo::hostRepetido:
  case guarda::Motivo::chaveRepetida: return erro("bad_request", "duplicate header");
  case guarda::Motivo::chaveComEspaco: return erro("invalid_api_key", "invalid key");
  case guarda::Motivo::corpoGrande: return erro("bad_request", "request too large");
  }
  return erro("bad_request", "bad request");
}

void aoPedir(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer dados) {
  auto& ctx = *static_cast<Contexto*>(dados);
  GSocketAddress* remoto = soup_server_message_get_remote_address(msg);
  const bool local = remoto && G_IS_INET_SOCKET_ADDRESS(remoto) &&
                     g_inet_address_get_is_loopback(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remoto)));
  if (!local) return responderErro(msg, 403, "forbidden", "forbidden");
  const char* autorizacao =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "authorization");
  if (!guarda::iguais(autorizacao ? autorizacao : "", "Bearer " + ctx.dono->chave()))
    return responderErro(msg, 401, "invalid_api_key", "invalid key");

  std::vector<std::string> partes;
  std::string_view resto(caminho ? caminho : "");
  if (resto.starts_with('/')) resto.remove_prefix(1);
  for (;;) {
    const auto barra = resto.find('/');
    partes.emplace_back(resto.substr(0, barra));
    if (barra == std::string_view::npos) break;
    resto.remove_prefix(barra + 1);
  }
  if (partes.size() < 3 || partes[1] != "v1") return responderErro(msg, 404, "not_found", "not found");
  const std::string pc = partes[0];
  if (!ctx.ponte->pc(pc)) return responderErro(msg, 404, "pc_desconhecido", "PC não pareado");
  std::string rota;
  for (std::size_t i = 2; i < partes.size(); ++i) rota += (i > 2 ? "/" : "") + partes[i];
  const std::string metodo = soup_server_message_get_method(msg);

  if (metodo == "GET" && rota == "models") {
    auto p = std::make_shared<Pendente>(msg);
    ctx.pedidos->disparar(modelos(*ctx.ponte, p, pc), "[ponte] bolso: modelos");
  } else if (metodo == "POST" && rota == "chat/completions") {
    SoupMessageBody* corpo = soup_server_message_get_request_body(msg);
    GBytes* b = soup_message_body_flatten(corpo);
    gsize n = 0;
    const auto* dados = static_cast<const char*>(g_bytes_get_data(b, &n));
    std::string texto(dados ? dados : "", n);
    g_bytes_unref(b);
    auto p = std::make_shared<Pendente>(msg);
    ctx.pedidos->disparar(conversar(*ctx.ponte, p, pc, std::move(texto)), "[ponte] bolso: chat");
  } else {
    responderErro(msg, 404, "not_found", "not found");
  }
}

} // namespace bolso

base::Tarefa<void> ServidorDeBolso::ligar() {
  if (d_->servidor) co_return;
  SoupServer* s = soup_server_new(nullptr, nullptr);
  auto* ctx = new bolso::Contexto{this, &ponte_, d_->pedidos.get()};
  guarda::instalar(s, {.limiteDoCorpo = bolso::kMaiorPedido,
                       .maxConexoes = 16,
                       .conferir = [this](SoupServerMessage* msg) { return bolso::conferir(*this, msg); },
                       .responder = bolso::respostaDaGuarda});
  soup_server_add_handler(s, nullptr, bolso::aoPedir, ctx, +[](gpointer c) { delete static_cast<bolso::Contexto*>(c); });
  GError* erro = nullptr;
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* preferido = g_inet_socket_address_new(lo, bolso::kPortaPreferida);
  bool ok = soup_server_listen(s, preferido, static_cast<SoupServerListenOptions>(0), &erro);
  g_object_unref(preferido);
  if (!ok && erro && erro->domain == G_IO_ERROR) {
    g_clear_error(&erro);
    GSocketAddress* livre = g_inet_socket_address_new(lo, 0);
    ok = soup_server_listen(s, livre, static_cast<SoupServerListenOptions>(0), &erro);
    g_object_unref(livre);
  }
  g_object_unref(lo);
  if (!ok) {
    std::string texto = erro ? erro->message : "bind";
    g_clear_error(&erro);
    g_object_unref(s);
    throw std::runtime_error("servidor de bolso: " + texto);
  }
  GSList* uris = soup_server_get_uris(s);
  if (uris) d_->porta = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  d_->servidor = s;
}

void ServidorDeBolso::desligar() {
  if (!d_->servidor) return;
  soup_server_disconnect(d_->servidor);
  g_object_unref(d_->servidor);
  d_->servidor = nullptr;
  d_->porta.reset();
  // Requests still waiting on the bridge end with the server.
  d_->pedidos = std::make_unique<base::EscopoDeTarefas>();
}

std::optional<int> ServidorDeBolso::porta() const { return d_->porta; }

} // namespace zerezi
