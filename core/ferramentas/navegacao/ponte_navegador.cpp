// The bridge the browser extension connects to: HTTP on 127.0.0.1 with
// "/health" and a WebSocket at "/ws", for extension origins only; pairing by
// a shown code or by the person's confirmation hands out a token, and every
// later connection authenticates with it.
#include <glib.h>
#include <libsoup/soup.h>
#include <sys/random.h>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/navegacao/integracao_navegador.hpp"
#include "data/preferencias/store.hpp"
#include "rede/guarda_do_servidor.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using Ws = SoupWebsocketConnection;

constexpr auto kVidaDoPedidoDePareamento = 60s;
constexpr auto kVidaDoCodigo = 300s;
// A screenshot of up to 9 MiB arrives as base64 inside one frame.
constexpr guint64 kMaximoDoQuadro = 16u * 1024 * 1024;

void ponteBytesSeguros(void* destino, std::size_t n) {
  auto* p = static_cast<unsigned char*>(destino);
  std::size_t lidos = 0;
  while (lidos < n) {
    const ssize_t r = ::getrandom(p + lidos, n - lidos, 0);
    if (r <= 0) throw std::runtime_error("getrandom falhou");
    lidos += static_cast<std::size_t>(r);
  }
}

std::uint64_t ponteSorteio(std::uint64_t abaixoDe) {
  std::uint64_t v = 0;
  ponteBytesSeguros(&v, sizeof v);
  return v % abaixoDe;
}

// Every byte is looked at whatever matches, so the time says nothing of
// how much of a guess was right.
bool ponteIguaisEmTempoConstante(const std::string& dado, const std::string& segredo) {
  unsigned char diferenca = dado.size() != segredo.size() ? 1 : 0;
  for (std::size_t i = 0; i < segredo.size(); ++i)
    diferenca |= static_cast<unsigned char>((i < dado.size() ? dado[i] : 0) ^ segredo[i]);
  return diferenca == 0;
}

std::string ponteTexto(const nlohmann::json& quadro, const char* chave) {
  auto it = quadro.find(chave);
  if (it == quadro.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

bool ponteAberto(Ws* ws) { return ws && soup_websocket_connection_get_state(ws) == SOUP_WEBSOCKET_STATE_OPEN; }

void ponteEnviar(Ws* ws, const nlohmann::json& objeto) {
  if (!ponteAberto(ws)) return;
  std::string texto;
  try {
    texto = objeto.dump();
  } catch (const std::exception&) {
    return;
  }
  soup_websocket_connection_send_text(ws, texto.c_str());
}

void ponteFechar(Ws* ws, int codigo) {
  if (!ponteAberto(ws)) return;
  soup_websocket_connection_close(ws, static_cast<gushort>(codigo),
                                  codigo == 1008 ? "Pareamento revogado" : "Zerezi encerrado");
}

// One socket's command channel: each command waits for the result frame
// with its id.
class PonteConexao final : public ConexaoDaExtensao {
public:
  explicit PonteConexao(Ws* ws) : ws_(base::ObjetoG<Ws>::referenciar(ws)) {}
  ~PonteConexao() override { falhar("integração encerrada"); }

  base::Tarefa<nlohmann::json> pedir(std::string tipo, nlohmann::json dados,
                                     std::chrono::milliseconds prazo) override {
    auto espera = std::make_shared<Espera>();
    const std::string id = novoId();
    esperas_[id] = espera;
    nlohmann::json quadro = dados.is_object() ? std::move(dados) : nlohmann::json::object();
    quadro["type"] = "command";
    quadro["id"] = id;
    quadro["action"] = tipo;
    ponteEnviar(ws_.get(), quadro);
    auto relogio = base::esperar(prazo, espera->sinal);
    try {
      co_await relogio;
    } catch (const base::TarefaCancelada&) {
      // The signal: a reply or a failure arrived.
    }
    esperas_.erase(id);
    if (espera->resposta) co_return std::move(*espera->resposta);
    if (espera->falha) throw std::runtime_error(*espera->falha);
    throw std::runtime_error("a extensão do navegador não respondeu a tempo.");
  }

  void fechar(int codigo, const std::string& motivo) override {
    falhar(motivo);
    ponteFechar(ws_.get(), codigo);
  }

  // A result frame for a command still waiting; others are dropped.
  void completar(const std::string& id, nlohmann::json quadro) {
    auto it = esperas_.find(id);
    if (it == esperas_.end()) return;
    auto espera = it->second;
    esperas_.erase(it);
    if (espera->resposta || espera->falha) return;
    espera->resposta = std::move(quadro);
    espera->sinal.cancelar();
  }

  void falhar(const std::string& motivo) {
    auto esperas = std::move(esperas_);
    esperas_.clear();
    for (auto& [_, e] : esperas) {
      if (e->resposta || e->falha) continue;
      e->falha = motivo;
      e->sinal.cancelar();
    }
  }

private:
  struct Espera {
    base::Cancelamento sinal;
    std::optional<nlohmann::json> resposta;
    std::optional<std::string> falha;
  };

  static std::string novoId() {
    const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return std::to_string(agora.count()) + "-" + std::to_string(ponteSorteio(9999));
  }

  base::ObjetoG<Ws> ws_;
  std::map<std::string, std::shared_ptr<Espera>> esperas_;
};

} // namespace

struct IntegracaoNavegador::Ponte {
  struct Soquete {
    base::ObjetoG<Ws> ws;
    std::shared_ptr<PonteConexao> conexao;
    gulong sinais[3] = {0, 0, 0};
    bool ouvindo = true;
  };
  struct PedidoDePareamento {
    Ws* ws;
    std::chrono::system_clock::time_point expira;
    std::string nome;
  };

  explicit Ponte(IntegracaoNavegador& d) : dona(d) {}
  ~Ponte() {
    pararServidor();
    for (auto& [ws, s] : soquetes) {
      for (gulong id : s->sinais)
        if (id) g_signal_handler_disconnect(ws, id);
      s->conexao->falhar("integração encerrada");
    }
  }

  IntegracaoNavegador& dona;
  SoupServer* servidor = nullptr;
  std::map<Ws*, std::unique_ptr<Soquete>> soquetes;
  // The authenticated sockets and their records, in the order they
  // authenticated; commands go to the first.
  std::vector<Ws*> autenticados;
  std::vector<ClienteDaExtensao> clientes;
  std::vector<PedidoDePareamento> pendentes;
  base::EscopoDeTarefas tarefas;

  bool escutar(int porta) {
    servidor = soup_server_new(nullptr, nullptr);
    // Only the extension talks here: its origin, on this computer, checked on
    // the head; "/health" and the upgrade to "/ws" carry no body.
    guarda::instalar(servidor, {.limiteDoCorpo = 64 * 1024,
                                .maxConexoes = 16,
                                .conferir = [this](SoupServerMessage* msg) -> std::optional<guarda::Resposta> {
                                  const char* o = soup_message_headers_get_one(
                                      soup_server_message_get_request_headers(msg), "Origin");
                                  if (!guarda::parLocal(msg) || !guarda::hostLocal(msg, this->porta()) ||
                                      !origemAceita(o ? o : ""))
                                    return guarda::Resposta{SOUP_STATUS_FORBIDDEN};
                                  return std::nullopt;
                                }});
    soup_server_add_handler(servidor, nullptr, &Ponte::atender, this, nullptr);
    soup_server_add_handler(servidor, "/ws", &Ponte::atender, this, nullptr);
    soup_server_add_websocket_handler(servidor, "/ws", nullptr, nullptr, &Ponte::aoAbrir, this, nullptr);
    GError* erro = nullptr;
    if (soup_server_listen_local(servidor, static_cast<guint>(porta), SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) return true;
    const bool doSoquete = erro->domain == G_IO_ERROR;
    const std::string texto = erro->message;
    g_error_free(erro);
    pararServidor();
    if (!doSoquete) throw std::runtime_error(texto);
    g_debug("[navegador] ponte local indisponível: %s", texto.c_str());
    return false;
  }

  void pararServidor() {
    if (!servidor) return;
    soup_server_disconnect(servidor);
    g_object_unref(servidor);
    servidor = nullptr;
  }

  int porta() const {
    if (!servidor) return 0;
    GSList* uris = soup_server_get_uris(servidor);
    const int p = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return p;
  }

  static void atender(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer d) {
    auto* self = static_cast<Ponte*>(d);
    SoupMessageHeaders* pedido = soup_server_message_get_request_headers(msg);
    const char* o = soup_message_headers_get_one(pedido, "Origin");
    const std::string origem = o ? o : "";
    if (!origemAceita(origem)) {
      soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
      return;
    }
    const std::string c = caminho ? caminho : "";
    if (c == "/health") {
      const std::string corpo = nlohmann::json{{"ok", true}, {"paired", !self->dona.tokens_.empty()}}.dump();
      SoupMessageHeaders* resposta = soup_server_message_get_response_headers(msg);
      soup_message_headers_replace(resposta, "Access-Control-Allow-Origin", origem.c_str());
      soup_message_headers_replace(resposta, "Cache-Control", "no-store");
      soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(msg, "application/json; charset=utf-8", SOUP_MEMORY_COPY, corpo.data(),
                                       corpo.size());
      return;
    }
    // No status here lets the WebSocket handler upgrade it.
    if (c == "/ws" && soup_message_headers_header_contains(pedido, "Upgrade", "websocket")) return;
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
  }

  static void aoAbrir(SoupServer*, SoupServerMessage*, const char*, Ws* ws, gpointer d) {
    auto* self = static_cast<Ponte*>(d);
    auto s = std::make_unique<Soquete>();
    s->ws = base::ObjetoG<Ws>::referenciar(ws);
    s->conexao = std::make_shared<PonteConexao>(ws);
    soup_websocket_connection_set_max_incoming_payload_size(ws, kMaximoDoQuadro);
    s->sinais[0] = g_signal_connect(ws, "message", G_CALLBACK(&Ponte::aoReceber), self);
    s->sinais[1] = g_signal_connect(ws, "closed", G_CALLBACK(&Ponte::aoFechar), self);
    s->sinais[2] = g_signal_connect(ws, "error", G_CALLBACK(&Ponte::aoFalhar), self);
    self->soquetes[ws] = std::move(s);
  }

  static void aoReceber(Ws* ws, gint tipo, GBytes* dados, gpointer d) {
    auto* self = static_cast<Ponte*>(d);
    auto it = self->soquetes.find(ws);
    if (it == self->soquetes.end() || !it->second->ouvindo || tipo != SOUP_WEBSOCKET_DATA_TEXT) return;
    gsize n = 0;
    const auto* p = static_cast<const char*>(g_bytes_get_data(dados, &n));
    // Each frame on its own, so a frame that waits does not hold back the next.
    self->tarefas.disparar(self->tratar(ws, std::string(p ? p : "", n)), "quadro da extensão do navegador");
  }

  static void aoFalhar(Ws* ws, GError*, gpointer d) {
    auto* self = static_cast<Ponte*>(d);
    auto it = self->soquetes.find(ws);
    if (it == self->soquetes.end()) return;
    it->second->ouvindo = false;
    self->desconectar(ws);
  }

  static void aoFechar(Ws* ws, gpointer d) {
    auto* self = static_cast<Ponte*>(d);
    self->desconectar(ws);
    // Dropped after the signal, not from inside its emission.
    self->tarefas.disparar(self->esquecer(ws), "soquete da extensão do navegador");
  }

  base::Tarefa<void> esquecer(Ws* ws) {
    auto depois = base::esperar(0ms);
    co_await depois;
    auto it = soquetes.find(ws);
    if (it == soquetes.end()) co_return;
    for (gulong& id : it->second->sinais) g_signal_handler_disconnect(ws, std::exchange(id, 0));
    soquetes.erase(it);
  }

  void desconectar(Ws* ws) {
    bool mudou = false;
    const auto antes = pendentes.size();
    std::erase_if(pendentes, [ws](const PedidoDePareamento& p) { return p.ws == ws; });
    mudou = pendentes.size() != antes;
    mudou = tirarCliente(ws) || mudou;
    if (mudou) dona.notifyListeners();
  }

  bool tirarCliente(Ws* ws) {
    auto it = std::find(autenticados.begin(), autenticados.end(), ws);
    if (it == autenticados.end()) return false;
    clientes.erase(clientes.begin() + (it - autenticados.begin()));
    autenticados.erase(it);
    return true;
  }

  ClienteDaExtensao* clienteDe(Ws* ws) {
    auto it = std::find(autenticados.begin(), autenticados.end(), ws);
    return it == autenticados.end() ? nullptr : &clientes[static_cast<std::size_t>(it - autenticados.begin())];
  }

  std::shared_ptr<ConexaoDaExtensao> primeira() const {
    if (autenticados.empty()) return nullptr;
    auto it = soquetes.find(autenticados.front());
    return it == soquetes.end() ? nullptr : it->second->conexao;
  }

  void encerrar() {
    for (const auto& p : pendentes) ponteFechar(p.ws, 1001);
    for (Ws* ws : autenticados) ponteFechar(ws, 1001);
    pendentes.clear();
    autenticados.clear();
    clientes.clear();
    for (auto& [ws, s] : soquetes) s->conexao->fechar(1001, "integração encerrada");
    pararServidor();
  }

  base::Tarefa<void> concluirPareamento(Ws* ws, std::string navegador) {
    const std::string nome = normalizarNavegador(navegador);
    unsigned char bytes[32];
    ponteBytesSeguros(bytes, sizeof bytes);
    gchar* b64 = g_base64_encode(bytes, sizeof bytes);
    std::string token = b64;
    g_free(b64);
    std::erase(token, '=');
    std::replace(token.begin(), token.end(), '+', '-');
    std::replace(token.begin(), token.end(), '/', '_');
    gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, token.c_str(), static_cast<gssize>(token.size()));
    const std::string id = std::string(h).substr(0, 16);
    g_free(h);
    dona.tokens_[id] = token;
    if (dona.store_.entregue()) {
      auto gravar = dona.store_->salvarTokensNavegador(dona.tokens_);
      co_await std::move(gravar);
    }
    dona.codigo_.reset();
    dona.codigoExpiraEm_.reset();
    ponteEnviar(ws, {{"type", "pair_result"}, {"ok", true}, {"token", token}, {"clientId", id}, {"browser", nome}});
    dona.notifyListeners();
  }

  void atualizarAba(Ws* ws, const nlohmann::json& quadro) {
    ClienteDaExtensao* c = clienteDe(ws);
    if (!c) return;
    const std::string titulo = ponteTexto(quadro, "title");
    const std::string url = ponteTexto(quadro, "url");
    if (!base::aparar(titulo).empty()) c->titulo = titulo;
    if (!base::aparar(url).empty()) c->url = url;
    dona.notifyListeners();
  }

  base::Tarefa<void> tratar(Ws* ws, std::string texto) {
    // Held across the waits below: the socket may close meanwhile.
    auto guarda = base::ObjetoG<Ws>::referenciar(ws);
    nlohmann::json quadro = nlohmann::json::parse(texto, nullptr, false);
    if (!quadro.is_object()) {
      ponteEnviar(ws, {{"type", "error"}, {"message", "invalid_json"}});
      co_return;
    }
    const std::string tipo = ponteTexto(quadro, "type");
    const auto agora = dona.relogio();
    const std::string navegador = quadro.contains("browser") ? ponteTexto(quadro, "browser") : "Navegador";
    if (tipo == "request_pair") {
      std::erase_if(pendentes, [agora](const PedidoDePareamento& p) { return p.expira < agora; });
      if (!pendentes.empty()) {
        ponteEnviar(ws, {{"type", "pair_result"}, {"ok", false}, {"error", "pair_busy"}});
        co_return;
      }
      pendentes.push_back({ws, agora + kVidaDoPedidoDePareamento, normalizarNavegador(navegador)});
      dona.notifyListeners();
      co_return;
    }
    if (tipo == "pair") {
      const bool valido = dona.codigo_ && dona.codigoExpiraEm_ && agora <= *dona.codigoExpiraEm_;
      if (valido && ponteIguaisEmTempoConstante(ponteTexto(quadro, "code"), *dona.codigo_)) {
        auto concluir = concluirPareamento(ws, navegador);
        co_await std::move(concluir);
        co_return;
      }
      if (valido && ++dona.tentativasErradas_ >= kTentativasDoCodigo) dona.notificarCodigoInvalidado();
      ponteEnviar(ws, {{"type", "pair_result"}, {"ok", false}, {"error", "invalid_code"}});
      co_return;
    }
    if (tipo == "hello") {
      const std::string token = ponteTexto(quadro, "token");
      const std::string* achado = nullptr;
      for (const auto& [id, guardado] : dona.tokens_)
        if (ponteIguaisEmTempoConstante(token, guardado) && !achado) achado = &id;
      if (!achado || token.empty()) {
        ponteEnviar(ws, {{"type", "hello_result"}, {"ok", false}, {"error", "invalid_token"}});
        co_return;
      }
      ClienteDaExtensao registro{agora, *achado, normalizarNavegador(navegador), std::nullopt, std::nullopt,
                                 ponteTexto(quadro, "version")};
      if (ClienteDaExtensao* c = clienteDe(ws)) {
        *c = std::move(registro);
      } else {
        autenticados.push_back(ws);
        clientes.push_back(std::move(registro));
      }
      ponteEnviar(ws, {{"type", "hello_result"}, {"ok", true}, {"config", dona.configuracaoDeSites()}});
      dona.notifyListeners();
      co_return;
    }
    ClienteDaExtensao* cliente = clienteDe(ws);
    if (!cliente) {
      ponteEnviar(ws, {{"type", "error"}, {"message", "not_authenticated"}});
      co_return;
    }
    if (tipo == "site_policy") {
      const std::string politica = ponteTexto(quadro, "policy");
      if (politica != "todos" && politica != "perguntar") co_return;
      if (dona.store_.entregue()) {
        auto gravar = dona.store_->setPoliticaSitesNavegador(politica);
        co_await std::move(gravar);
      }
      dona.sincronizarConfiguracao();
      dona.notifyListeners();
    } else if (tipo == "revoke") {
      auto revogar = dona.revogar(cliente->id);
      co_await std::move(revogar);
    } else if (tipo == "result") {
      if (auto it = soquetes.find(ws); it != soquetes.end()) it->second->conexao->completar(ponteTexto(quadro, "id"), quadro);
      atualizarAba(ws, quadro);
    } else if (tipo == "tab") {
      atualizarAba(ws, quadro);
    }
  }
};

IntegracaoNavegador::IntegracaoNavegador() = default;
IntegracaoNavegador::~IntegracaoNavegador() = default;

base::Tarefa<void> IntegracaoNavegador::iniciar(Store& store) {
  if (rodando_ || !store.integracaoNavegadorAtiva()) co_return;
  auto leitura = store.tokensNavegador();
  auto tokens = co_await std::move(leitura);
  if (rodando_) co_return;
  store_.usar(store);
  tokens_ = std::move(tokens);
  if (!ponte_) ponte_ = std::make_unique<Ponte>(*this);
  if (!ponte_->escutar(porta_)) co_return;
  rodando_ = true;
  notifyListeners();
}

void IntegracaoNavegador::parar() {
  if (ponte_) ponte_->encerrar();
  if (auto c = std::move(conexao_)) c->fechar(1001, "integração encerrada");
  rodando_ = false;
  notifyListeners();
}

int IntegracaoNavegador::portaEmUso() const { return ponte_ ? ponte_->porta() : 0; }

void IntegracaoNavegador::conectarExtensao(std::unique_ptr<ConexaoDaExtensao> conexao) {
  if (conexao_) conexao_->fechar(1001, "integração encerrada");
  conexao_ = std::move(conexao);
  notifyListeners();
}

std::shared_ptr<ConexaoDaExtensao> IntegracaoNavegador::conexaoAtual() const {
  if (ponte_)
    if (auto c = ponte_->primeira()) return c;
  return conexao_;
}

bool IntegracaoNavegador::conectado() const { return static_cast<bool>(conexaoAtual()); }

const std::vector<ClienteDaExtensao>& IntegracaoNavegador::clientes() const {
  static const std::vector<ClienteDaExtensao> nenhum;
  return ponte_ ? ponte_->clientes : nenhum;
}

std::vector<std::string> IntegracaoNavegador::pedidosDePareamento() const {
  std::vector<std::string> nomes;
  if (!ponte_) return nomes;
  const auto agora = relogio();
  for (const auto& p : ponte_->pendentes)
    if (p.expira > agora) nomes.push_back(p.nome);
  return nomes;
}

std::string IntegracaoNavegador::novoCodigoPareamento() {
  codigo_ = std::to_string(100000 + ponteSorteio(900000));
  codigoExpiraEm_ = relogio() + kVidaDoCodigo;
  tentativasErradas_ = 0;
  codigoInvalidado_ = false;
  notifyListeners();
  return *codigo_;
}

void IntegracaoNavegador::notificarCodigoInvalidado() {
  codigo_.reset();
  codigoExpiraEm_.reset();
  codigoInvalidado_ = true;
  if (aoInvalidarCodigo) aoInvalidarCodigo();
  notifyListeners();
}

base::Tarefa<void> IntegracaoNavegador::confirmarPareamento() {
  if (!ponte_) co_return;
  const auto agora = relogio();
  auto& pendentes = ponte_->pendentes;
  auto it = std::find_if(pendentes.begin(), pendentes.end(), [agora](const auto& p) { return p.expira > agora; });
  if (it == pendentes.end()) co_return;
  Ponte::PedidoDePareamento pedido = *it;
  pendentes.erase(it);
  auto guarda = base::ObjetoG<Ws>::referenciar(pedido.ws);
  auto concluir = ponte_->concluirPareamento(pedido.ws, pedido.nome);
  co_await std::move(concluir);
  notifyListeners();
}

base::Tarefa<void> IntegracaoNavegador::revogar(std::string clienteId) {
  tokens_.erase(clienteId);
  if (store_.entregue()) {
    auto gravar = store_->salvarTokensNavegador(tokens_);
    co_await std::move(gravar);
  }
  if (ponte_) {
    const auto autenticados = ponte_->autenticados;
    for (Ws* ws : autenticados) {
      const ClienteDaExtensao* c = ponte_->clienteDe(ws);
      if (!c || c->id != clienteId) continue;
      if (auto s = ponte_->soquetes.find(ws); s != ponte_->soquetes.end())
        s->second->conexao->fechar(1008, "Pareamento revogado");
      ponte_->tirarCliente(ws);
    }
  }
  notifyListeners();
}

nlohmann::json IntegracaoNavegador::configuracaoDeSites() const {
  if (!store_.entregue()) return {{"policy", "perguntar"}, {"blocked", nlohmann::json::array()}};
  return {{"policy", store_->politicaSitesNavegador()}, {"blocked", store_->sitesBloqueadosNavegador()}};
}

void IntegracaoNavegador::sincronizarConfiguracao() {
  if (!ponte_) return;
  const nlohmann::json quadro = {{"type", "config"}, {"config", configuracaoDeSites()}};
  for (Ws* ws : ponte_->autenticados) ponteEnviar(ws, quadro);
}

std::string IntegracaoNavegador::normalizarNavegador(const std::string& nome) {
  gchar* baixo = g_ascii_strdown(nome.c_str(), static_cast<gssize>(nome.size()));
  const std::string b = baixo;
  g_free(baixo);
  if (b.find("edg") != std::string::npos) return "Microsoft Edge";
  if (b.find("safari") != std::string::npos) return "Safari";
  if (b.find("chrome") != std::string::npos) return "Google Chrome";
  std::string aparado = base::aparar(nome);
  return aparado.empty() ? "Navegador" : aparado;
}

bool IntegracaoNavegador::origemAceita(const std::string& origem) {
  for (const char* esquema : {"chrome-extension://", "safari-web-extension://", "moz-extension://"})
    if (origem.starts_with(esquema)) return true;
  return false;
}

} // namespace zerezi
