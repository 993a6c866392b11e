// The phone bridge's relay, as the account service keeps it: computers that
// poll, phone channels by id, lines queued both ways and long polls held.
#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include <sys/socket.h>

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::PonteDaConta {
  ServicoDeConta* servico = nullptr;
  std::set<std::string> chaves;

  // A long poll held open; answered by a line, its time running out, a newer
  // poll, or dropped when its client hangs up.
  struct Retida {
    PonteDaConta* ponte = nullptr;
    SoupServerMessage* msg = nullptr;
    guint relogio = 0;
    GSource* vigia = nullptr;
    std::string caminho; // "/pc/esperar" or "/ap/esperar"
    std::string id;      // the computer's or the channel's
  };
  std::vector<std::unique_ptr<Retida>> retidas;

  struct Pc {
    std::string chave;
    std::string nome;
    json equipes = json::array();
    bool saiu = true;
    gint64 vistoEm = 0; // monotonic µs of its last poll
    std::deque<json> itens;
  };
  std::map<std::string, Pc> pcs;

  struct Canal {
    std::string chave;
    std::string pc;
    std::deque<std::string> linhas;
    bool fechado = false;
  };
  std::map<std::string, Canal> canais;

  struct Falha {
    unsigned status;
    std::string tipo;
    int vezes;
    std::string caminho;
  };
  std::vector<Falha> falhas;

  ~PonteDaConta() {
    while (!retidas.empty()) soltar(retidas.back().get(), nullptr);
  }

  static json erro(const std::string& tipo, const std::string& mensagem) {
    return json{{"error", {{"type", tipo}, {"message", mensagem}}}};
  }
  static void responder(SoupServerMessage* msg, unsigned status, const json& corpo) {
    const std::string texto = corpo.dump();
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, texto.data(), texto.size());
  }

  bool online(const std::string& pc) const {
    auto it = pcs.find(pc);
    if (it == pcs.end() || it->second.saiu) return false;
    if (segura("/pc/esperar", pc)) return true;
    return g_get_monotonic_time() - it->second.vistoEm < 30 * G_USEC_PER_SEC;
  }
  bool segura(const std::string& caminho, const std::string& id) const {
    return std::any_of(retidas.begin(), retidas.end(),
                       [&](const auto& r) { return r->caminho == caminho && r->id == id; });
  }

  // Answers (with `corpo`) or just forgets a held poll; frees it.
  void soltar(Retida* r, const json* corpo) {
    auto it = std::find_if(retidas.begin(), retidas.end(), [r](const auto& p) { return p.get() == r; });
    if (it == retidas.end()) return;
    auto dono = std::move(*it);
    retidas.erase(it);
    if (dono->relogio) g_source_remove(dono->relogio);
    if (dono->vigia) {
      g_source_destroy(dono->vigia);
      g_source_unref(dono->vigia);
    }
    if (corpo) {
      responder(dono->msg, 200, *corpo);
    } else {
      responder(dono->msg, 200, json::object());
    }
    soup_server_message_unpause(dono->msg);
    g_object_unref(dono->msg);
  }

  Retida* retidaDe(const std::string& caminho, const std::string& id) {
    for (auto& r : retidas)
      if (r->caminho == caminho && r->id == id) return r.get();
    return nullptr;
  }

  json respostaDoPc(Pc& p) {
    json itens = json::array();
    while (!p.itens.empty()) {
      itens.push_back(std::move(p.itens.front()));
      p.itens.pop_front();
    }
    return json{{"itens", std::move(itens)}};
  }
  json respostaDoCanal(Canal& c) {
    json itens = json::array();
    while (!c.linhas.empty()) {
      itens.push_back(std::move(c.linhas.front()));
      c.linhas.pop_front();
    }
    return json{{"itens", std::move(itens)}, {"fechado", c.fechado}};
  }

  // Whatever waits now goes to the poll held for it.
  void acordarPc(const std::string& pc) {
    auto it = pcs.find(pc);
    if (it == pcs.end() || it->second.itens.empty()) return;
    if (Retida* r = retidaDe("/pc/esperar", pc)) {
      const json corpo = respostaDoPc(it->second);
      soltar(r, &corpo);
    }
  }
  void acordarCanal(const std::string& c) {
    auto it = canais.find(c);
    if (it == canais.end() || (it->second.linhas.empty() && !it->second.fechado)) return;
    if (Retida* r = retidaDe("/ap/esperar", c)) {
      const json corpo = respostaDoCanal(it->second);
      soltar(r, &corpo);
    }
  }

  void reter(SoupServerMessage* msg, const std::string& caminho, const std::string& id, double espera) {
    const auto ms = static_cast<guint>(std::clamp(espera, 0.0, 60.0) * 1000.0);
    auto r = std::make_unique<Retida>(Retida{this, SOUP_SERVER_MESSAGE(g_object_ref(msg)), 0, nullptr, caminho, id});
    soup_server_message_pause(msg);
    r->relogio = g_timeout_add(ms, [](gpointer d) -> gboolean {
      auto* r = static_cast<Retida*>(d);
      r->relogio = 0;
      PonteDaConta* p = r->ponte;
      json corpo;
      if (r->caminho == "/pc/esperar") {
        corpo = json{{"itens", json::array()}};
      } else {
        auto it = p->canais.find(r->id);
        corpo = it != p->canais.end() ? p->respostaDoCanal(it->second) : json{{"itens", json::array()}};
      }
      p->soltar(r, &corpo);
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
      // Nothing goes to a client that left: what waits stays queued.
      r->ponte->soltar(r, nullptr);
      return G_SOURCE_REMOVE;
    };
    g_source_set_callback(r->vigia, G_SOURCE_FUNC(aoMexer), r, nullptr);
    g_source_attach(r->vigia, g_main_context_get_thread_default());
  }

  static std::string texto(const json& j, const char* nome) {
    auto it = j.find(nome);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char* caminhoCompleto, GHashTable*, gpointer dado) {
    auto* p = static_cast<PonteDaConta*>(dado);
    PedidoAoServico pedido = pedidoRecebido(msg);
    SoupMessageBody* bruto = soup_server_message_get_request_body(msg);
    if (bruto && bruto->length > 0) pedido.corpo.assign(bruto->data, static_cast<std::size_t>(bruto->length));
    p->servico->guardarPedido(pedido);
    const std::string caminho = std::string(caminhoCompleto).substr(std::string("/zu/ponte-local").size());

    for (auto it = p->falhas.begin(); it != p->falhas.end(); ++it) {
      if (!it->caminho.empty() && !caminho.ends_with(it->caminho)) continue;
      const Falha f = *it;
      if (--it->vezes <= 0) p->falhas.erase(it);
      if (f.status == 0) {
        // The connection goes without a word.
        if (GIOStream* s = soup_server_message_steal_connection(msg)) {
          g_io_stream_close(s, nullptr, nullptr);
          g_object_unref(s);
        }
        return;
      }
      responder(msg, f.status, erro(f.tipo, "scripted failure"));
      return;
    }

    const std::string autorizacao = pedido.cabecalho("Authorization").value_or("");
    const std::string chave = autorizacao.starts_with("Bearer ") ? autorizacao.substr(7) : std::string();
    if (!p->chaves.contains(chave)) {
      responder(msg, 401, erro("unauthorized", "invalid API key"));
      return;
    }
    const json corpo = pedido.corpo.empty() ? json::object() : json::parse(pedido.corpo, nullptr, false);
    if (!corpo.is_object()) {
      responder(msg, 400, erro("invalid_request", "body is not a JSON object"));
      return;
    }
    const std::string metodo = pedido.metodo;
    if (metodo == "GET" && caminho == "/pcs") return p->listar(msg, chave);
    if (metodo != "POST") {
      responder(msg, 405, erro("method_not_allowed", "method not allowed"));
      return;
    }
    if (caminho == "/pc/esperar") return p->pcEspera(msg, chave, corpo);
    if (caminho == "/pc/enviar") return p->pcEnvia(msg, chave, corpo);
    if (caminho == "/pc/sair") return p->pcSai(msg, chave, corpo);
    if (caminho == "/ap/enviar") return p->apEnvia(msg, chave, corpo);
    if (caminho == "/ap/esperar") return p->apEspera(msg, chave, corpo);
    if (caminho == "/ap/fechar") return p->apFecha(msg, chave, corpo);
    responder(msg, 404, erro("not_found", "not found"));
  }

  Pc* pcDaConta(const std::string& chave, const std::string& pc) {
    auto it = pcs.find(pc);
    return it != pcs.end() && it->second.chave == chave ? &it->second : nullptr;
  }
  Canal* canalDaConta(const std::string& chave, const std::string& c) {
    auto it = canais.find(c);
    return it != canais.end() && it->second.chave == chave ? &it->second : nullptr;
  }

  void listar(SoupServerMessage* msg, const std::string& chave) {
    json lista = json::array();
    for (const auto& [id, pc] : pcs)
      if (pc.chave == chave)
        lista.push_back({{"pc", id}, {"nome", pc.nome}, {"equipes", pc.equipes}, {"online", online(id)}});
    responder(msg, 200, json{{"pcs", std::move(lista)}});
  }

  void pcEspera(SoupServerMessage* msg, const std::string& chave, const json& corpo) {
    const std::string id = texto(corpo, "pc");
    if (id.empty()) return responder(msg, 400, erro("invalid_request", "pc missing"));
    if (auto it = pcs.find(id); it != pcs.end() && it->second.chave != chave)
      return responder(msg, 403, erro("forbidden", "computer of another account"));
    Pc& pc = pcs[id];
    pc.chave = chave;
    pc.nome = texto(corpo, "nome");
    if (auto e = corpo.find("equipes"); e != corpo.end() && e->is_array()) pc.equipes = *e;
    pc.saiu = false;
    pc.vistoEm = g_get_monotonic_time();
    if (Retida* antiga = retidaDe("/pc/esperar", id)) {
      const json vazio = {{"itens", json::array()}};
      soltar(antiga, &vazio);
    }
    if (!pc.itens.empty()) return responder(msg, 200, respostaDoPc(pc));
    const auto espera = corpo.find("espera");
    reter(msg, "/pc/esperar", id, espera != corpo.end() && espera->is_number() ? espera->get<double>() : 0.0);
  }

  void pcEnvia(SoupServerMessage* msg, const std::string& chave, const json& corpo) {
    if (!pcDaConta(chave, texto(corpo, "pc"))) return responder(msg, 404, erro("not_found", "unknown computer"));
    std::set<std::string> tocados;
    if (auto itens = corpo.find("itens"); itens != corpo.end() && itens->is_array())
      for (const auto& item : *itens) {
        if (!item.is_object()) continue;
        Canal* c = canalDaConta(chave, texto(item, "c"));
        if (!c || c->fechado) continue;
        c->linhas.push_back(texto(item, "d"));
        tocados.insert(texto(item, "c"));
      }
    responder(msg, 200, json::object());
    for (const auto& c : tocados) acordarCanal(c);
  }

  void pcSai(SoupServerMessage* msg, const std::string& chave, const json& corpo) {
    const std::string id = texto(corpo, "pc");
    Pc* pc = pcDaConta(chave, id);
    if (!pc) return responder(msg, 200, json::object());
    pc->saiu = true;
    pc->itens.clear();
    if (Retida* r = retidaDe("/pc/esperar", id)) {
      const json vazio = {{"itens", json::array()}};
      soltar(r, &vazio);
    }
    std::vector<std::string> fechados;
    for (auto& [c, canal] : canais)
      if (canal.pc == id && !canal.fechado) {
        canal.fechado = true;
        fechados.push_back(c);
      }
    responder(msg, 200, json::object());
    for (const auto& c : fechados) acordarCanal(c);
  }

  void apEnvia(SoupServerMessage* msg, const std::string& chave, const json& corpo) {
    const std::string pc = texto(corpo, "pc");
    const std::string c = texto(corpo, "c");
    if (c.empty()) return responder(msg, 400, erro("invalid_request", "c missing"));
    if (!pcDaConta(chave, pc) || !online(pc))
      return responder(msg, 409, erro("pc_offline", "the computer is not connected"));
    auto it = canais.find(c);
    if (it != canais.end() && (it->second.chave != chave || it->second.pc != pc))
      return responder(msg, 403, erro("forbidden", "channel of another computer"));
    if (it != canais.end() && it->second.fechado) return responder(msg, 410, erro("closed", "channel closed"));
    Canal& canal = canais[c];
    canal.chave = chave;
    canal.pc = pc;
    Pc& destino = pcs[pc];
    if (auto itens = corpo.find("itens"); itens != corpo.end() && itens->is_array())
      for (const auto& linha : *itens)
        if (linha.is_string()) destino.itens.push_back({{"c", c}, {"d", linha}});
    responder(msg, 200, json::object());
    acordarPc(pc);
  }

  void apEspera(SoupServerMessage* msg, const std::string& chave, const json& corpo) {
    const std::string c = texto(corpo, "c");
    Canal* canal = canalDaConta(chave, c);
    if (!canal) return responder(msg, 404, erro("not_found", "unknown channel"));
    if (Retida* antiga = retidaDe("/ap/esperar", c)) {
      const json vazio = {{"itens", json::array()}, {"fechado", false}};
      soltar(antiga, &vazio);
    }
    if (!canal->linhas.empty() || canal->fechado) return responder(msg, 200, respostaDoCanal(*canal));
    const auto espera = corpo.find("espera");
    reter(msg, "/ap/esperar", c, espera != corpo.end() && espera->is_number() ? espera->get<double>() : 0.0);
  }

  void apFecha(SoupServerMessage* msg, const std::string& chave, const json& corpo) {
    const std::string c = texto(corpo, "c");
    Canal* canal = canalDaConta(chave, c);
    if (!canal || canal->fechado) return responder(msg, 200, json::object());
    canal->fechado = true;
    canal->linhas.clear();
    const std::string pc = canal->pc;
    if (Pc* destino = pcDaConta(chave, pc)) destino->itens.push_back({{"c", c}, {"fim", true}});
    responder(msg, 200, json::object());
    acordarCanal(c);
    acordarPc(pc);
  }
};

void ServicoDeConta::atenderPonte(std::vector<std::string> chaves) {
  if (!ponte_) {
    ponte_ = {new PonteDaConta, [](PonteDaConta* p) { delete p; }};
    ponte_->servico = this;
    soup_server_add_handler(servidorSoup(), "/zu/ponte-local", &PonteDaConta::aoPedir, ponte_.get(), nullptr);
  }
  ponte_->chaves = {chaves.begin(), chaves.end()};
}

void ServicoDeConta::falharNaPonte(unsigned status, std::string tipo, int vezes, std::string caminho) {
  if (ponte_ && vezes > 0) ponte_->falhas.push_back({status, std::move(tipo), vezes, std::move(caminho)});
}

bool ServicoDeConta::pcNaPonte(const std::string& pc) const { return ponte_ && ponte_->online(pc); }

int ServicoDeConta::esperasNaPonte(const std::string& caminho) const {
  if (!ponte_) return 0;
  return static_cast<int>(std::count_if(ponte_->retidas.begin(), ponte_->retidas.end(),
                                        [&](const auto& r) { return r->caminho == caminho; }));
}

} // namespace fakes
