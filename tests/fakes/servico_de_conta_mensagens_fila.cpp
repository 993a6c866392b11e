// The inbox's device queue as the account service keeps it: registered
// devices with their public keys, pending sealed events per device until
// acknowledged, and long polls held open until an event comes or the wait
// runs out.
#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include <sys/socket.h>

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::FilaDeMensagensDaConta {
  ServicoDeConta* servico = nullptr;

  struct Retida {
    FilaDeMensagensDaConta* fila = nullptr;
    SoupServerMessage* msg = nullptr;
    guint relogio = 0;
    GSource* vigia = nullptr;
    std::string aparelho;
  };
  std::vector<std::unique_ptr<Retida>> retidas;

  struct Entrada {
    std::optional<std::int64_t> id; // none for an entry a test gave a bad id on purpose
    json corpo;
  };
  std::map<std::string, std::string> chaves; // device → registered public key
  std::map<std::string, std::deque<Entrada>> pendentes;
  std::int64_t versao = 0;
  std::int64_t proximoId = 1;
  json presenca; // null for none
  std::vector<std::int64_t> confirmados;
  std::function<void(const std::string&)> aoRegistrar;

  struct Falha {
    unsigned status;
    std::string tipo;
    int vezes;
  };
  std::deque<Falha> falhas;

  ~FilaDeMensagensDaConta() {
    if (acordador) g_source_remove(acordador);
    while (!retidas.empty()) soltar(retidas.back().get(), false);
  }

  static json erro(const std::string& tipo, const std::string& mensagem) {
    return json{{"error", {{"type", tipo}, {"message", mensagem}}}};
  }
  static void responder(SoupServerMessage* msg, unsigned status, const json& corpo) {
    const std::string texto = corpo.dump();
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, texto.data(), texto.size());
  }
  static std::string texto(const json& j, const char* nome) {
    auto it = j.find(nome);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

  json lote(const std::string& aparelho) const {
    json eventos = json::array();
    if (auto it = pendentes.find(aparelho); it != pendentes.end())
      for (const auto& e : it->second) eventos.push_back(e.corpo);
    json r{{"versao", versao}, {"eventos", std::move(eventos)}};
    if (!presenca.is_null()) r["presenca"] = presenca;
    return r;
  }

  // Answers (when `responde`) or just forgets a held poll; frees it.
  void soltar(Retida* r, bool responde) {
    auto it = std::find_if(retidas.begin(), retidas.end(), [r](const auto& p) { return p.get() == r; });
    if (it == retidas.end()) return;
    auto dono = std::move(*it);
    retidas.erase(it);
    if (dono->relogio) g_source_remove(dono->relogio);
    if (dono->vigia) {
      g_source_destroy(dono->vigia);
      g_source_unref(dono->vigia);
    }
    responder(dono->msg, 200, responde ? lote(dono->aparelho) : json::object());
    soup_server_message_unpause(dono->msg);
    g_object_unref(dono->msg);
  }

  // Held polls answer on the next turn of the loop, so that events pushed
  // together go out in one batch.
  guint acordador = 0;
  void acordar() {
    if (acordador) return;
    acordador = g_idle_add([](gpointer d) -> gboolean {
      auto* f = static_cast<FilaDeMensagensDaConta*>(d);
      f->acordador = 0;
      std::vector<Retida*> comEventos;
      for (auto& r : f->retidas)
        if (auto it = f->pendentes.find(r->aparelho); it != f->pendentes.end() && !it->second.empty())
          comEventos.push_back(r.get());
      for (Retida* r : comEventos) f->soltar(r, true);
      return G_SOURCE_REMOVE;
    }, this);
  }

  void reter(SoupServerMessage* msg, const std::string& aparelho, double espera) {
    const auto ms = static_cast<guint>(std::clamp(espera, 0.0, 60.0) * 1000.0);
    auto r = std::make_unique<Retida>(Retida{this, SOUP_SERVER_MESSAGE(g_object_ref(msg)), 0, nullptr, aparelho});
    soup_server_message_pause(msg);
    r->relogio = g_timeout_add(ms, [](gpointer d) -> gboolean {
      auto* r = static_cast<Retida*>(d);
      r->relogio = 0;
      r->fila->soltar(r, true);
      return G_SOURCE_REMOVE;
    }, r.get());
    vigiar(r.get());
    retidas.push_back(std::move(r));
  }

  // A paused reply reads nothing, so a client that hangs up is noticed here.
  static void vigiar(Retida* r) {
    GSocket* s = soup_server_message_get_socket(r->msg);
    if (!s) return;
    r->vigia = g_socket_create_source(s, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr);
    GSocketSourceFunc aoMexer = [](GSocket* s, GIOCondition, gpointer d) -> gboolean {
      auto* r = static_cast<Retida*>(d);
      char c;
      ssize_t n = recv(g_socket_get_fd(s), &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return G_SOURCE_CONTINUE;
      if (n > 0) return G_SOURCE_CONTINUE;
      g_source_unref(r->vigia);
      r->vigia = nullptr;
      r->fila->soltar(r, false);
      return G_SOURCE_REMOVE;
    };
    g_source_set_callback(r->vigia, G_SOURCE_FUNC(aoMexer), r, nullptr);
    g_source_attach(r->vigia, g_main_context_get_thread_default());
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable* consulta,
                      gpointer dado) {
    auto* f = static_cast<FilaDeMensagensDaConta*>(dado);
    PedidoAoServico pedido = pedidoRecebido(msg);
    SoupMessageBody* bruto = soup_server_message_get_request_body(msg);
    if (bruto && bruto->length > 0) pedido.corpo.assign(bruto->data, static_cast<std::size_t>(bruto->length));
    f->servico->guardarPedido(pedido);
    const std::string c = caminho;
    const std::string metodo = pedido.metodo;
    if (!pedido.cabecalho("Authorization").value_or("").starts_with("Bearer "))
      return responder(msg, 401, erro("unauthorized", "invalid API key"));
    const json corpo = pedido.corpo.empty() ? json::object() : json::parse(pedido.corpo, nullptr, false);
    if (!corpo.is_object()) return responder(msg, 400, erro("invalid_request", "body is not a JSON object"));

    if (metodo == "POST" && c == "/zu/mensagens/aparelho") {
      const std::string aparelho = texto(corpo, "aparelho");
      const std::string chave = texto(corpo, "chave_publica");
      if (aparelho.empty() || chave.empty()) return responder(msg, 400, erro("invalid_request", "aparelho"));
      f->chaves[aparelho] = chave;
      responder(msg, 200, json{{"ok", true}});
      if (f->aoRegistrar) f->aoRegistrar(aparelho);
      return;
    }
    if (metodo == "GET" && c == "/zu/mensagens/fila") {
      if (!f->falhas.empty()) {
        Falha& falha = f->falhas.front();
        const Falha copia = falha;
        if (--falha.vezes <= 0) f->falhas.pop_front();
        return responder(msg, copia.status, erro(copia.tipo, "scripted failure"));
      }
      auto campo = [&](const char* nome) -> std::string {
        const char* v = consulta ? static_cast<const char*>(g_hash_table_lookup(consulta, nome)) : nullptr;
        return v ? v : "";
      };
      const std::string aparelho = campo("aparelho");
      if (!f->chaves.contains(aparelho))
        return responder(msg, 404, erro("mensagens_aparelho", "aparelho desconhecido"));
      if (auto it = f->pendentes.find(aparelho); it != f->pendentes.end() && !it->second.empty())
        return responder(msg, 200, f->lote(aparelho));
      // g_ascii_strtod: the point is read whatever LC_NUMERIC the screens' GTK took.
      const double espera = g_ascii_strtod(campo("espera").c_str(), nullptr);
      return f->reter(msg, aparelho, espera);
    }
    if (metodo == "POST" && c == "/zu/mensagens/fila/confirmar") {
      auto& fila = f->pendentes[texto(corpo, "aparelho")];
      if (auto ids = corpo.find("ids"); ids != corpo.end() && ids->is_array())
        for (const auto& id : *ids) {
          if (!id.is_number_integer()) continue;
          const auto n = id.get<std::int64_t>();
          f->confirmados.push_back(n);
          std::erase_if(fila, [n](const Entrada& e) { return e.id && *e.id == n; });
        }
      return responder(msg, 200, json{{"ok", true}});
    }
    responder(msg, 404, erro("not_found", "not found"));
  }
};

void ServicoDeConta::atenderFilaDeMensagens() {
  if (filaDeMensagens_) return;
  filaDeMensagens_ = {new FilaDeMensagensDaConta, [](FilaDeMensagensDaConta* f) { delete f; }};
  filaDeMensagens_->servico = this;
  for (const char* c : {"/zu/mensagens/aparelho", "/zu/mensagens/fila"})
    soup_server_add_handler(servidorSoup(), c, &FilaDeMensagensDaConta::aoPedir, filaDeMensagens_.get(), nullptr);
}

std::string ServicoDeConta::chavePublicaNaFila(const std::string& aparelho) const {
  if (!filaDeMensagens_) return {};
  auto it = filaDeMensagens_->chaves.find(aparelho);
  return it == filaDeMensagens_->chaves.end() ? std::string() : it->second;
}

std::int64_t ServicoDeConta::empurrarNaFila(const std::string& aparelho, const std::string& entradaJson) {
  atenderFilaDeMensagens();
  auto& f = *filaDeMensagens_;
  json corpo = json::parse(entradaJson);
  // An entry without an id gets the next one; a test may give a bad one on purpose.
  if (corpo.is_object() && !corpo.contains("id")) corpo["id"] = f.proximoId;
  std::optional<std::int64_t> id;
  if (corpo.is_object() && corpo["id"].is_number_integer()) {
    id = corpo["id"].get<std::int64_t>();
    f.proximoId = std::max(f.proximoId, *id + 1);
  }
  f.pendentes[aparelho].push_back({id, std::move(corpo)});
  ++f.versao;
  f.acordar();
  return f.versao;
}

std::vector<std::string> ServicoDeConta::aparelhosNaFila() const {
  std::vector<std::string> r;
  if (filaDeMensagens_)
    for (const auto& [aparelho, chave] : filaDeMensagens_->chaves) r.push_back(aparelho);
  return r;
}

void ServicoDeConta::aoRegistrarNaFila(std::function<void(const std::string&)> ouvinte) {
  atenderFilaDeMensagens();
  filaDeMensagens_->aoRegistrar = std::move(ouvinte);
}

void ServicoDeConta::presencaNaFila(const std::string& presencaJson) {
  atenderFilaDeMensagens();
  filaDeMensagens_->presenca = presencaJson.empty() ? json() : json::parse(presencaJson);
}

void ServicoDeConta::esquecerAparelhoNaFila(const std::string& aparelho) {
  if (filaDeMensagens_) filaDeMensagens_->chaves.erase(aparelho);
}

void ServicoDeConta::falharNaFila(unsigned status, std::string tipo, int vezes) {
  atenderFilaDeMensagens();
  if (vezes > 0) filaDeMensagens_->falhas.push_back({status, std::move(tipo), vezes});
}

std::vector<std::int64_t> ServicoDeConta::confirmadosNaFila() const {
  return filaDeMensagens_ ? filaDeMensagens_->confirmados : std::vector<std::int64_t>{};
}

void ServicoDeConta::soltarEsperasNaFila() {
  if (!filaDeMensagens_) return;
  while (!filaDeMensagens_->retidas.empty()) filaDeMensagens_->soltar(filaDeMensagens_->retidas.back().get(), true);
}

int ServicoDeConta::esperasNaFila() const {
  return filaDeMensagens_ ? static_cast<int>(filaDeMensagens_->retidas.size()) : 0;
}

} // namespace fakes
