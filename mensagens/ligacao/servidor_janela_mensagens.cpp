#include "mensagens/ligacao/servidor_janela_mensagens.hpp"

#include <deque>
#include <map>
#include <optional>
#include <regex>
#include <vector>

#include <libsoup/soup.h>

#include "rede/guarda_do_servidor.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace servidor_janela_detalhe {

using Tempo = std::chrono::steady_clock;
constexpr auto kPrazoHttp = std::chrono::seconds(5);
constexpr auto kRetencao = std::chrono::seconds(120);
constexpr std::size_t kLimiteFila = 8;
constexpr std::size_t kLimiteNaoTerminadas = 4;
constexpr std::size_t kLimiteTabela = 128;
constexpr std::size_t kLimiteBytes = 4'194'304;
constexpr int kMaximoAbertas = 12;
constexpr std::size_t kCustoFixo = 128;

struct Entrada {
  PedidoJanelaMensagens pedido;
  std::string hash;
  Tempo::time_point prazo;
  std::size_t custo = 0;
  std::optional<std::string> resposta;
  std::optional<Tempo::time_point> expiraEm;
  bool emExecucao = false;
  // The state of the stored result, which sets its HTTP status.
  EstadoRespostaJanelaMensagens estadoFinal = EstadoRespostaJanelaMensagens::emCurso;
};

// The body of one request, collected by us so it can be cut at the limit.
struct Corpo {
  std::string bytes;
  bool excedeu = false;
  Tempo::time_point limite;
};

class Prazo : public std::runtime_error {
public:
  Prazo() : std::runtime_error("janela_mensagens_prazo") {}
};

std::string respostaSimples(std::int64_t seq, EstadoRespostaJanelaMensagens estado, CodigoJanelaMensagens codigo) {
  nlohmann::ordered_json j{{"versao", 1}, {"seq", seq}, {"estado", std::string(nomeDe(estado))},
                           {"codigo", std::string(nomeDe(codigo))}};
  return j.dump();
}

int statusDaRecusa(CodigoJanelaMensagens c) {
  switch (c) {
  case CodigoJanelaMensagens::autorizacao:
  case CodigoJanelaMensagens::origem: return 403;
  case CodigoJanelaMensagens::rota: return 404;
  case CodigoJanelaMensagens::metodo: return 405;
  case CodigoJanelaMensagens::tamanho: return 413;
  case CodigoJanelaMensagens::conflito: return 409;
  case CodigoJanelaMensagens::filaCheia: return 429;
  default: return 400;
  }
}

// Values of one header, however many times it came.
std::vector<std::string> valores(SoupMessageHeaders* h, const char* nome) {
  struct Coleta {
    const char* nome;
    std::vector<std::string> v;
  } c{nome, {}};
  soup_message_headers_foreach(
      h,
      +[](const char* n, const char* v, gpointer d) {
        auto* c = static_cast<Coleta*>(d);
        if (g_ascii_strcasecmp(n, c->nome) == 0) c->v.emplace_back(v);
      },
      &c);
  return c.v;
}

// The guard's refusals in this link's own answer, with the status its own
// checks give the same fault.
guarda::Resposta respostaDaGuarda(guarda::Motivo m) {
  const auto [status, codigo] = [m]() -> std::pair<int, CodigoJanelaMensagens> {
    switch (m) {
    case guarda::Motivo::lotado: return {503, CodigoJanelaMensagens::filaCheia};
    // This link's own rules: one key exactly, one Host naming its address.
    case guarda::Motivo::chaveRepetida: return {403, CodigoJanelaMensagens::autorizacao};
    case guarda::Motivo::hostRepetido: return {404, CodigoJanelaMensagens::rota};
    case guarda::Motivo::chaveComEspaco: return {403, CodigoJanelaMensagens::autorizacao};
    case guarda::Motivo::corpoGrande: return {413, CodigoJanelaMensagens::tamanho};
    }
    return {400, CodigoJanelaMensagens::protocolo};
  }();
  return {status, "application/json; charset=utf-8",
          respostaSimples(0, EstadoRespostaJanelaMensagens::rejeitada, codigo)};
}

} // namespace servidor_janela_detalhe

using namespace servidor_janela_detalhe;

bool iguaisEmTempoConstante(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char acc = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    acc |= static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return acc == 0;
}

struct ServidorJanelaMensagens::Estado : std::enable_shared_from_this<ServidorJanelaMensagens::Estado> {
  ConfiguracaoLigacaoJanela configuracao;
  SoupServer* servidor = nullptr;
  Valida valida;
  Ocupado ocupado;
  Executar executar;
  ServidorJanelaMensagens::Relogio relogio;
  std::map<std::int64_t, std::shared_ptr<Entrada>> tabela; // numbers only grow: oldest first
  std::deque<std::shared_ptr<Entrada>> fila;
  std::int64_t ultimoSeq = 0;
  std::size_t bytesRetidos = 0;
  int abertas = 0;
  std::int64_t revisao = 0;
  bool revogado = false;
  bool bombeando = false;

  Tempo::time_point agora() const { return relogio ? relogio() : Tempo::now(); }

  bool valido() {
    if (revogado) return false;
    try {
      return valida();
    } catch (...) {
      return false;
    }
  }

  void retirar(std::map<std::int64_t, std::shared_ptr<Entrada>>::iterator it) {
    bytesRetidos -= it->second->custo + (it->second->resposta ? it->second->resposta->size() : 0);
    tabela.erase(it);
  }

  bool retirarMaisAntigaTerminada() {
    for (auto it = tabela.begin(); it != tabela.end(); ++it)
      if (it->second->resposta) {
        retirar(it);
        return true;
      }
    return false;
  }

  void podar() {
    const auto t = agora();
    for (auto it = tabela.begin(); it != tabela.end();) {
      auto prox = std::next(it);
      if (it->second->expiraEm && *it->second->expiraEm <= t) retirar(it);
      it = prox;
    }
    while ((tabela.size() > kLimiteTabela || bytesRetidos > kLimiteBytes) && retirarMaisAntigaTerminada()) {}
  }

  void terminar(Entrada& e, RespostaJanelaMensagens resposta) {
    if (e.resposta) return;
    if (!valido())
      resposta = RespostaJanelaMensagens(e.pedido.seq(), EstadoRespostaJanelaMensagens::revogada,
                                         CodigoJanelaMensagens::sessaoRevogada);
    std::string bytes;
    e.estadoFinal = resposta.estado();
    try {
      bytes = jsonCanonicoJanelaMensagens(resposta.paraJson());
    } catch (const std::exception&) {
      bytes.clear();
    }
    if (bytes.empty() || bytes.size() > kMaiorRespostaJanela) {
      bytes = respostaSimples(e.pedido.seq(), EstadoRespostaJanelaMensagens::incerta,
                              CodigoJanelaMensagens::respostaGrande);
      e.estadoFinal = EstadoRespostaJanelaMensagens::incerta;
    }
    ++revisao;
    e.resposta = std::move(bytes);
    e.expiraEm = agora() + kRetencao;
    if (const auto it = tabela.find(e.pedido.seq()); it != tabela.end() && it->second.get() == &e)
      bytesRetidos += e.resposta->size();
    podar();
  }

  // A stored result goes out as the bytes it was stored as: they are this
  // server's own canonical text, so reading and writing them again would
  // only cost time on every poll.
  void responderEntrada(SoupServerMessage* msg, Entrada& e) {
    if (!e.emExecucao && !e.resposta && agora() >= e.prazo)
      terminar(e, RespostaJanelaMensagens(e.pedido.seq(), EstadoRespostaJanelaMensagens::rejeitada,
                                          CodigoJanelaMensagens::prazo));
    if (!e.resposta || !valido()) {
      // responder() turns this into the revocation when no longer valid.
      responderResultado(msg, RespostaJanelaMensagens(e.pedido.seq(), EstadoRespostaJanelaMensagens::emCurso));
      return;
    }
    escreverCorpo(msg, *e.resposta, statusHttpDe(e.estadoFinal));
  }

  std::shared_ptr<Entrada> admitir(PedidoJanelaMensagens pedido, std::string hash) {
    ultimoSeq = pedido.seq();
    ++revisao;
    const std::size_t custo = pedido.conteudoCanonico().size() + kCustoFixo;
    const auto prazo = agora() + limiteEsperaComandoJanelaMensagens(pedido.comando());
    auto e = std::make_shared<Entrada>(Entrada{std::move(pedido), std::move(hash), prazo, custo, {}, {}, false});
    while ((custo + bytesRetidos > kLimiteBytes || tabela.size() >= kLimiteTabela) && retirarMaisAntigaTerminada()) {}
    std::size_t naoTerminadas = 0;
    for (const auto& [s, x] : tabela)
      if (!x->resposta) ++naoTerminadas;
    const bool cabe = custo + bytesRetidos <= kLimiteBytes && tabela.size() < kLimiteTabela;
    if (cabe) {
      tabela.emplace(e->pedido.seq(), e);
      bytesRetidos += custo;
    }
    if (cabe && naoTerminadas < kLimiteNaoTerminadas && fila.size() < kLimiteFila) {
      fila.push_back(e);
      bombear();
    } else {
      terminar(*e, RespostaJanelaMensagens(e->pedido.seq(), EstadoRespostaJanelaMensagens::rejeitada,
                                           CodigoJanelaMensagens::filaCheia));
    }
    podar();
    return e;
  }

  // The pump starts once the loop is back, so the request that admitted a
  // command is answered "in progress" and never waits for it.
  void bombear() {
    if (bombeando || revogado) return;
    bombeando = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer d) -> gboolean {
          if (auto self = static_cast<std::weak_ptr<Estado>*>(d)->lock())
            base::disparar(rodarFila(self), "[janela-mensagens] fila");
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<Estado>(weak_from_this()),
        +[](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
  }

  static base::Tarefa<void> rodarFila(std::shared_ptr<Estado> self) {
    while (!self->fila.empty() && !self->revogado) {
      auto e = self->fila.front();
      self->fila.pop_front();
      if (e->resposta) continue;
      if (!self->valido()) {
        self->revogar();
        break;
      }
      if (self->agora() >= e->prazo) {
        self->terminar(*e, RespostaJanelaMensagens(e->pedido.seq(), EstadoRespostaJanelaMensagens::rejeitada,
                                                   CodigoJanelaMensagens::prazo));
        continue;
      }
      e->emExecucao = true;
      std::optional<RespostaJanelaMensagens> resposta;
      try {
        auto t = self->executar(e->pedido.comando(), e->pedido.argumentos());
        JsonJanela dados = co_await std::move(t);
        resposta.emplace(e->pedido.seq(), EstadoRespostaJanelaMensagens::ok, std::nullopt, std::move(dados));
      } catch (const ComandoJanelaMensagensConsumido&) {
        resposta.emplace(e->pedido.seq(), EstadoRespostaJanelaMensagens::consumida,
                         CodigoJanelaMensagens::aceiteConfirmado);
      } catch (const ComandoJanelaMensagensRecusado& r) {
        resposta.emplace(e->pedido.seq(), EstadoRespostaJanelaMensagens::rejeitada, r.codigo());
      } catch (...) {
        resposta.emplace(e->pedido.seq(), EstadoRespostaJanelaMensagens::incerta,
                         CodigoJanelaMensagens::falhaNoComando);
      }
      if (!self->valido()) {
        e->emExecucao = false;
        self->revogar();
        break;
      }
      self->terminar(*e, std::move(*resposta));
      e->emExecucao = false;
    }
    self->bombeando = false;
  }

  void revogar() {
    if (revogado) return;
    revogado = true;
    ++revisao;
    const auto encerrar = [](Entrada& e) {
      if (e.resposta) return;
      e.resposta = respostaSimples(e.pedido.seq(), EstadoRespostaJanelaMensagens::revogada,
                                   CodigoJanelaMensagens::sessaoRevogada);
      e.estadoFinal = EstadoRespostaJanelaMensagens::revogada;
    };
    for (auto& [s, e] : tabela) encerrar(*e);
    for (auto& e : fila) encerrar(*e);
    tabela.clear();
    fila.clear();
    bytesRetidos = 0;
    if (servidor) {
      // Closing from inside a handler would pull the connection out from
      // under it; close once the loop is back.
      SoupServer* s = servidor;
      servidor = nullptr;
      g_idle_add_full(
          G_PRIORITY_HIGH,
          +[](gpointer d) -> gboolean {
            soup_server_disconnect(SOUP_SERVER(d));
            return G_SOURCE_REMOVE;
          },
          s, g_object_unref);
    }
  }

  // --- HTTP -----------------------------------------------------------

  void responder(SoupServerMessage* msg, RespostaJanelaMensagens r, int status) {
    if (!valido()) {
      r = RespostaJanelaMensagens(r.seq(), EstadoRespostaJanelaMensagens::revogada,
                                  CodigoJanelaMensagens::sessaoRevogada);
      status = 403;
    }
    std::string corpo;
    try {
      corpo = jsonCanonicoJanelaMensagens(r.paraJson());
    } catch (const std::exception&) {
      corpo = respostaSimples(r.seq(), EstadoRespostaJanelaMensagens::incerta, CodigoJanelaMensagens::respostaGrande);
    }
    escreverCorpo(msg, corpo, status);
  }

  static void escreverCorpo(SoupServerMessage* msg, const std::string& corpo, int status) {
    soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
    auto* h = soup_server_message_get_response_headers(msg);
    soup_message_headers_replace(h, "cache-control", "no-store");
    soup_message_headers_replace(h, "X-Content-Type-Options", "nosniff");
    soup_message_headers_replace(h, "Connection", "close");
    if (corpo.size() <= kMaiorRespostaJanela)
      soup_server_message_set_response(msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, corpo.data(),
                                       corpo.size());
  }

  void recusarHttp(SoupServerMessage* msg, std::int64_t seq, CodigoJanelaMensagens c) {
    responder(msg, RespostaJanelaMensagens(seq, EstadoRespostaJanelaMensagens::rejeitada, c), statusDaRecusa(c));
  }

  void responderResultado(SoupServerMessage* msg, const RespostaJanelaMensagens& r) {
    responder(msg, r, statusHttpDe(r.estado()));
  }

  // Uncounts a request once, whichever way its handling ends.
  void descontar(SoupServerMessage* msg) {
    if (g_object_get_data(G_OBJECT(msg), "zerezi-contado")) {
      g_object_set_data(G_OBJECT(msg), "zerezi-contado", nullptr);
      --abertas;
    }
  }

  // Drops the connection without a word.
  void largar(SoupServerMessage* msg) {
    descontar(msg);
    GIOStream* s = soup_server_message_steal_connection(msg);
    if (s) {
      g_io_stream_close(s, nullptr, nullptr);
      g_object_unref(s);
    }
  }

  // Everything that can be decided from the headers. Returns false after
  // answering (or dropping) the request.
  bool conferirCabecalhos(SoupServerMessage* msg, std::string& caminho) {
    auto* h = soup_server_message_get_request_headers(msg);
    const auto aut = valores(h, "authorization");
    static constexpr std::string_view kPrefixo = "Bearer ";
    if (aut.size() != 1 || aut[0].size() != kPrefixo.size() + 64 || aut[0].compare(0, kPrefixo.size(), kPrefixo) != 0 ||
        !iguaisEmTempoConstante(std::string_view(aut[0]).substr(kPrefixo.size()), configuracao.token)) {
      recusarHttp(msg, 0, CodigoJanelaMensagens::autorizacao);
      return false;
    }
    for (const char* n : {"origin", "referer", "sec-fetch-site", "sec-fetch-mode", "sec-fetch-dest"})
      if (!valores(h, n).empty()) {
        recusarHttp(msg, 0, CodigoJanelaMensagens::origem);
        return false;
      }
    const auto host = valores(h, "host");
    if (host.size() != 1 || host[0] != "127.0.0.1:" + std::to_string(configuracao.porta)) {
      recusarHttp(msg, 0, CodigoJanelaMensagens::rota);
      return false;
    }
    GUri* uri = soup_server_message_get_uri(msg);
    caminho = g_uri_get_path(uri);
    if (const char* q = g_uri_get_query(uri)) caminho += std::string("?") + q;
    static const std::regex kResultado("/resultado/([1-9][0-9]{0,9})");
    const bool resultado = std::regex_match(caminho, kResultado);
    if (caminho != "/comando" && caminho != "/pulso" && !resultado) {
      recusarHttp(msg, 0, CodigoJanelaMensagens::rota);
      return false;
    }
    const std::string metodo = soup_server_message_get_method(msg);
    if (metodo != (caminho == "/comando" ? "POST" : "GET")) {
      recusarHttp(msg, 0, CodigoJanelaMensagens::metodo);
      return false;
    }
    if (!valido()) {
      revogar();
      largar(msg);
      return false;
    }
    const SoupEncoding codificacao = soup_message_headers_get_encoding(h);
    if (metodo == "GET") {
      if ((codificacao == SOUP_ENCODING_CONTENT_LENGTH && soup_message_headers_get_content_length(h) > 0) ||
          !valores(h, "transfer-encoding").empty()) {
        recusarHttp(msg, 0, CodigoJanelaMensagens::protocolo);
        return false;
      }
      return true;
    }
    const char* tipo = soup_message_headers_get_content_type(h, nullptr);
    if (!tipo || g_ascii_strcasecmp(tipo, "application/json") != 0) {
      recusarHttp(msg, 0, CodigoJanelaMensagens::protocolo);
      return false;
    }
    if (codificacao == SOUP_ENCODING_CONTENT_LENGTH &&
        soup_message_headers_get_content_length(h) > static_cast<goffset>(kMaiorPedidoJanela)) {
      recusarHttp(msg, 0, CodigoJanelaMensagens::tamanho);
      return false;
    }
    return true;
  }

  static void antesDoCorpo(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer dado) {
    auto dono = static_cast<std::weak_ptr<Estado>*>(dado)->lock();
    if (!dono || dono->revogado || dono->abertas >= kMaximoAbertas) {
      GIOStream* s = soup_server_message_steal_connection(msg);
      if (s) {
        g_io_stream_close(s, nullptr, nullptr);
        g_object_unref(s);
      }
      return;
    }
    Estado* self = dono.get();
    ++self->abertas;
    g_object_set_data(G_OBJECT(msg), "zerezi-contado", GINT_TO_POINTER(1));
    auto* corpo = new Corpo{{}, false, self->agora() + kPrazoHttp};
    g_object_set_data_full(G_OBJECT(msg), "zerezi-corpo", corpo, +[](gpointer p) { delete static_cast<Corpo*>(p); });
    auto* forte = new std::weak_ptr<Estado>(self->weak_from_this());
    g_signal_connect_data(msg, "finished", G_CALLBACK(+[](SoupServerMessage* m, gpointer d) {
                            if (auto e = static_cast<std::weak_ptr<Estado>*>(d)->lock()) e->descontar(m);
                          }),
                          forte, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Estado>*>(d); },
                          GConnectFlags(0));
    std::string caminho;
    if (!self->conferirCabecalhos(msg, caminho)) return;
    // Collect the body ourselves so a chunked one stops growing at the limit.
    soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
    g_signal_connect(msg, "got-chunk", G_CALLBACK(+[](SoupServerMessage* m, GBytes* pedaco, gpointer) {
                       auto* c = static_cast<Corpo*>(g_object_get_data(G_OBJECT(m), "zerezi-corpo"));
                       if (!c || c->excedeu) return;
                       gsize n = 0;
                       const auto* p = static_cast<const char*>(g_bytes_get_data(pedaco, &n));
                       if (c->bytes.size() + n > kMaiorPedidoJanela) {
                         c->excedeu = true;
                         c->bytes.clear();
                         c->bytes.shrink_to_fit();
                         return;
                       }
                       c->bytes.append(p, n);
                     }),
                     nullptr);
  }

  static void aoPedir(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer dado) {
    auto dono = static_cast<std::weak_ptr<Estado>*>(dado)->lock();
    if (!dono) {
      GIOStream* s = soup_server_message_steal_connection(msg);
      if (s) {
        g_io_stream_close(s, nullptr, nullptr);
        g_object_unref(s);
      }
      return;
    }
    Estado* self = dono.get();
    auto* corpo = static_cast<Corpo*>(g_object_get_data(G_OBJECT(msg), "zerezi-corpo"));
    if (!corpo || self->revogado) {
      self->largar(msg);
      return;
    }
    std::int64_t seq = 0;
    try {
      self->tratar(msg, *corpo, seq);
    } catch (const ErroProtocoloJanelaMensagens& e) {
      self->recusarHttp(msg, seq, e.codigo());
    } catch (const Prazo&) {
      self->responder(msg,
                      RespostaJanelaMensagens(seq, EstadoRespostaJanelaMensagens::rejeitada,
                                              CodigoJanelaMensagens::prazo),
                      408);
    } catch (...) {
      self->responder(msg,
                      RespostaJanelaMensagens(seq, EstadoRespostaJanelaMensagens::incerta,
                                              CodigoJanelaMensagens::protocolo),
                      400);
    }
  }

  void tratar(SoupServerMessage* msg, Corpo& corpo, std::int64_t& seq) {
    // The headers were checked before the body was read.
    GUri* uri = soup_server_message_get_uri(msg);
    const std::string caminho = g_uri_get_path(uri);
    podar();
    if (std::string(soup_server_message_get_method(msg)) == "GET") {
      if (caminho == "/pulso") {
        responderResultado(msg, RespostaJanelaMensagens(0, EstadoRespostaJanelaMensagens::ok, std::nullopt,
                                                        JsonJanela{{"valida", true}, {"revisao", revisao}}));
        return;
      }
      const std::int64_t n = std::stoll(caminho.substr(std::string_view("/resultado/").size()));
      if (n > kMaiorSeqJanela || n > ultimoSeq) {
        seq = n;
        throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::sequencia);
      }
      seq = n;
      const auto it = tabela.find(n);
      if (it == tabela.end()) {
        responderResultado(
            msg, RespostaJanelaMensagens(n, EstadoRespostaJanelaMensagens::consumida, CodigoJanelaMensagens::consumida));
        return;
      }
      auto e = it->second;
      responderEntrada(msg, *e);
      return;
    }
    if (corpo.excedeu) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::tamanho);
    if (agora() > corpo.limite) throw Prazo();
    if (!valido()) {
      revogar();
      largar(msg);
      return;
    }
    auto pedido = PedidoJanelaMensagens::deJson(decodificarQuadroJanelaMensagens(corpo.bytes));
    seq = pedido.seq();
    std::string hash = primitivas::hex(primitivas::sha256(pedido.conteudoCanonico()));
    std::shared_ptr<Entrada> e;
    if (pedido.seq() > ultimoSeq) {
      e = admitir(std::move(pedido), std::move(hash));
    } else {
      const auto it = tabela.find(pedido.seq());
      if (it == tabela.end()) {
        responderResultado(msg, RespostaJanelaMensagens(seq, EstadoRespostaJanelaMensagens::consumida,
                                                        CodigoJanelaMensagens::consumida));
        return;
      }
      if (!iguaisEmTempoConstante(it->second->hash, hash))
        throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::conflito);
      e = it->second;
    }
    if (!valido()) {
      revogar();
      largar(msg);
      return;
    }
    responderEntrada(msg, *e);
  }

  ~Estado() {
    if (servidor) {
      soup_server_disconnect(servidor);
      g_object_unref(servidor);
    }
  }
};

ServidorJanelaMensagens::ServidorJanelaMensagens(std::shared_ptr<Estado> estado) : e_(std::move(estado)) {}

ServidorJanelaMensagens::~ServidorJanelaMensagens() { e_->revogar(); }

std::shared_ptr<ServidorJanelaMensagens> ServidorJanelaMensagens::abrir(Valida valida, Ocupado ocupado,
                                                                        Executar executar, Relogio relogio) {
  auto e = std::make_shared<Estado>();
  e->valida = std::move(valida);
  const auto recusada = [&e] {
    try {
      return !e->valida();
    } catch (...) {
      return true;
    }
  };
  if (recusada()) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::sessaoRevogada);
  e->ocupado = std::move(ocupado);
  e->executar = std::move(executar);
  e->relogio = std::move(relogio);
  e->servidor = soup_server_new(nullptr, nullptr);
  // Key, Origin and Host are judged by this link's own early handler; the
  // guard keeps a refused body unread and closes slow or idle connections.
  guarda::instalar(e->servidor, {.limiteDoCorpo = kMaiorPedidoJanela,
                                 .maxConexoes = kMaximoAbertas + 4,
                                 .responder = respostaDaGuarda});
  GError* erro = nullptr;
  GInetAddress* lo = g_inet_address_new_from_string("127.0.0.1");
  GSocketAddress* endereco = g_inet_socket_address_new(lo, 0);
  g_object_unref(lo);
  GSocket* sock = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &erro);
  bool ok = sock && g_socket_bind(sock, endereco, FALSE, &erro);
  g_object_unref(endereco);
  if (ok) {
    g_socket_set_listen_backlog(sock, 16);
    ok = g_socket_listen(sock, &erro) && soup_server_listen_socket(e->servidor, sock, SoupServerListenOptions(0), &erro);
  }
  if (ok) {
    GSocketAddress* local = g_socket_get_local_address(sock, &erro);
    if (local) {
      e->configuracao.porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
      g_object_unref(local);
    } else {
      ok = false;
    }
  }
  if (sock) g_object_unref(sock);
  if (!ok) {
    const std::string texto = erro ? erro->message : "bind";
    if (erro) g_error_free(erro);
    throw std::runtime_error("janela_mensagens_escuta: " + texto);
  }
  if (recusada()) throw ErroProtocoloJanelaMensagens(CodigoJanelaMensagens::sessaoRevogada);
  e->configuracao.token = primitivas::hex(primitivas::aleatorios(32));
  // The handlers hold the state weakly: the listener may outlive it until
  // the loop closes it.
  const auto soltar = +[](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); };
  soup_server_add_early_handler(e->servidor, nullptr, &Estado::antesDoCorpo, new std::weak_ptr<Estado>(e), soltar);
  soup_server_add_handler(e->servidor, nullptr, &Estado::aoPedir, new std::weak_ptr<Estado>(e), soltar);
  return std::shared_ptr<ServidorJanelaMensagens>(new ServidorJanelaMensagens(std::move(e)));
}

const ConfiguracaoLigacaoJanela& ServidorJanelaMensagens::configuracao() const { return e_->configuracao; }

bool ServidorJanelaMensagens::emAtividade() const {
  if (e_->bombeando || !e_->fila.empty() || e_->abertas > 0) return true;
  try {
    return e_->ocupado ? e_->ocupado() : false;
  } catch (...) {
    return true;
  }
}

void ServidorJanelaMensagens::revogar() { e_->revogar(); }
bool ServidorJanelaMensagens::revogado() const { return e_->revogado; }

} // namespace zerezi
