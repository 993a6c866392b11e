#include "core/loja_plugins/loja_plugins.hpp"

#include <libsoup/soup.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

using loja_plugins::ItemDaLoja;

constexpr std::chrono::seconds kPrazoDaConexao{20};
constexpr std::chrono::seconds kPrazoDaResposta{30};
constexpr std::size_t kPedaco = 16384;

constexpr const char* kSoHttps = "A loja só aceita endereços HTTPS.";
constexpr const char* kGrandeDemais = "O arquivo passou do tamanho aceito.";
constexpr const char* kNaoELista = "O catálogo precisa ser uma lista de plugins.";
constexpr const char* kNaoEJson = "O arquivo não é um JSON válido.";
constexpr const char* kEnderecoDoManifesto = "Informe um endereço HTTPS de manifesto.";
constexpr const char* kManifestoNaoEObjeto = "O manifesto precisa ser um objeto JSON.";
constexpr const char* kSemAutor = "Manifesto sem autor não é instalável.";

bool httpsValido(const std::string& endereco) {
  GUri* uri = g_uri_parse(endereco.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0;
  g_uri_unref(uri);
  return ok;
}

// GIO words a socket failure as "<what failed>: <system's message>"; the
// person gets the system's part.
std::string mensagemDoSistema(const char* m) {
  std::string_view v(m ? m : "");
  const auto corte = v.rfind(": ");
  if (corte != std::string_view::npos && corte + 2 < v.size()) v.remove_prefix(corte + 2);
  return std::string(v);
}

[[noreturn]] void lancarFalha(GError* erro) {
  std::unique_ptr<GError, decltype(&g_error_free)> guarda(erro, &g_error_free);
  if (erro->domain == G_RESOLVER_ERROR || erro->domain == G_IO_ERROR)
    throw ErroDaLoja(std::string("Não consegui alcançar a loja: ") + mensagemDoSistema(erro->message));
  if (erro->domain == G_TLS_ERROR)
    throw LlmException("Falha de TLS ao conectar. Certificado inválido não é aceito.", {.tipo = "rede"});
  throw LlmException(erro->message, {.tipo = "rede"});
}

nlohmann::json decodificar(const std::string& texto) {
  auto j = nlohmann::json::parse(texto, nullptr, false);
  if (j.is_discarded()) throw ErroDaLoja(kNaoEJson);
  return j;
}

// Disarms the connection deadline once the socket is connected; the
// response then has the rest of its own deadline.
struct VigiaDaConexao {
  SoupMessage* msg;
  std::optional<transporte::Prazo>* prazo;
  bool* esgotado;
  gulong id = 0;
  VigiaDaConexao(SoupMessage* m, std::optional<transporte::Prazo>* p, bool* e) : msg(m), prazo(p), esgotado(e) {
    id = g_signal_connect(msg, "network-event", G_CALLBACK(+[](SoupMessage*, GSocketClientEvent ev, GIOStream*, gpointer d) {
                            auto* v = static_cast<VigiaDaConexao*>(d);
                            if (ev == G_SOCKET_CLIENT_CONNECTED && *v->prazo) {
                              *v->esgotado = (*v->prazo)->esgotado();
                              v->prazo->reset();
                            }
                          }),
                          this);
  }
  ~VigiaDaConexao() { g_signal_handler_disconnect(msg, id); }
  VigiaDaConexao(const VigiaDaConexao&) = delete;
  VigiaDaConexao& operator=(const VigiaDaConexao&) = delete;
};

} // namespace

LojaPlugins& LojaPlugins::instance() {
  static LojaPlugins loja;
  return loja;
}

void LojaPlugins::definirParaTestes(std::optional<std::string> fontePadrao, GTlsDatabase* confianca) {
  fonteDeTeste_ = std::move(fontePadrao);
  if (confianca) g_object_ref(confianca);
  if (confianca_) g_object_unref(confianca_);
  confianca_ = confianca;
}

std::string LojaPlugins::enderecoDoCatalogo(const std::string& baseUrl) {
  GUri* uri = g_uri_parse(base::aparar(baseUrl).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) throw ErroDaLoja(kSoHttps);
  std::string r;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (esquema && host && *host) {
    gchar* junto = g_uri_join(G_URI_FLAGS_NONE, esquema, nullptr, host, g_uri_get_port(uri),
                              "/plugins/catalogo.json", nullptr, nullptr);
    r = junto;
    g_free(junto);
  }
  g_uri_unref(uri);
  if (r.empty()) throw ErroDaLoja(kSoHttps);
  return r;
}

std::string LojaPlugins::fontePadrao() const {
  return fonteDeTeste_ ? *fonteDeTeste_ : enderecoDoCatalogo(enderecoBaseDoServico());
}

base::Tarefa<std::string> LojaPlugins::_baixar(std::string endereco) {
  if (!httpsValido(endereco)) throw ErroDaLoja(kSoHttps);
  // A client of its own, aborted when this frame ends, whatever the outcome.
  transporte::ClienteHttp cliente;
  SoupSession* sessao = cliente.sessao();
  if (confianca_) soup_session_set_tls_database(sessao, confianca_);
  transporte::PedidoHttp pedido("GET", endereco);
  pedido.cabecalho("accept", "application/json");
  SoupMessage* m = pedido.msg();
  // Trust covers the index's own address: a redirect may lead anywhere.
  soup_message_add_flags(m, SOUP_MESSAGE_NO_REDIRECT);

  base::Cancelamento fim;
  std::unique_ptr<GInputStream, decltype(&g_object_unref)> corpo(nullptr, &g_object_unref);
  {
    transporte::Prazo resposta(kPrazoDaResposta, fim);
    std::optional<transporte::Prazo> conexao;
    conexao.emplace(kPrazoDaConexao, fim);
    bool conexaoEsgotada = false;
    VigiaDaConexao vigia(m, &conexao, &conexaoEsgotada);
    auto iniciar = [sessao, m](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      soup_session_send_async(sessao, m, G_PRIORITY_DEFAULT, c, cb, d);
    };
    try {
      auto chamada = base::gio(iniciar, fim);
      base::ResultadoGio r = co_await chamada;
      GError* erro = nullptr;
      GInputStream* s = soup_session_send_finish(sessao, r, &erro);
      if (!s) lancarFalha(erro);
      corpo.reset(s);
    } catch (const base::TarefaCancelada&) {
      if ((conexao && conexao->esgotado()) || conexaoEsgotada)
        throw ErroDaLoja(std::string("Não consegui alcançar a loja: ") + g_strerror(ETIMEDOUT));
      if (resposta.esgotado()) throw LlmException(transporte::kTextoDemorou);
      throw;
    }
  }
  const int status = static_cast<int>(soup_message_get_status(m));
  if (status != 200) throw ErroDaLoja("O catálogo respondeu " + std::to_string(status) + ".");

  std::string bytes;
  GInputStream* fluxo = corpo.get();
  for (;;) {
    auto iniciar = [fluxo](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
      g_input_stream_read_bytes_async(fluxo, kPedaco, G_PRIORITY_DEFAULT, c, cb, d);
    };
    auto leitura = base::gio(iniciar, fim);
    base::ResultadoGio r = co_await leitura;
    GError* erro = nullptr;
    GBytes* lido = g_input_stream_read_bytes_finish(fluxo, r, &erro);
    if (!lido) lancarFalha(erro);
    gsize n = 0;
    const char* p = static_cast<const char*>(g_bytes_get_data(lido, &n));
    const bool grandeDemais = bytes.size() + n > kTamanhoMaximo;
    if (!grandeDemais) bytes.append(p ? p : "", n);
    g_bytes_unref(lido);
    if (grandeDemais) throw ErroDaLoja(kGrandeDemais);
    if (n == 0) break;
  }
  co_return base::utf8Leniente(bytes);
}

std::vector<ItemDaLoja> LojaPlugins::lerCatalogo(std::string_view texto) {
  nlohmann::json j = decodificar(std::string(texto));
  if (j.is_object()) {
    auto it = j.find("plugins");
    j = it == j.end() ? nlohmann::json() : nlohmann::json(std::move(*it));
  }
  if (!j.is_array()) throw ErroDaLoja(kNaoELista);
  std::vector<ItemDaLoja> itens;
  std::set<std::string> ids;
  for (const auto& entrada : j) {
    if (!entrada.is_object()) continue;
    auto m = entrada.find("manifesto");
    if (m == entrada.end() || !m->is_object()) continue;
    std::optional<ManifestoPluginZerezi> manifesto;
    try {
      manifesto = ManifestoPluginZerezi::fromJson(*m, true);
    } catch (const std::invalid_argument&) {
      continue; // one unreadable manifest hides only its entry
    }
    if (base::aparar(manifesto->autor).empty()) continue;
    if (!ids.insert(manifesto->id).second) continue;
    itens.push_back(ItemDaLoja{std::move(*manifesto)});
  }
  return itens;
}

base::Tarefa<std::vector<ItemDaLoja>> LojaPlugins::catalogo(std::optional<std::string> fonte) {
  const std::string endereco = fonte ? *fonte : fontePadrao();
  auto baixar = _baixar(endereco);
  std::string texto = co_await std::move(baixar);
  // Half a megabyte of JSON and hundreds of manifests: off the main loop.
  auto ler = base::emTrabalhador([texto = std::move(texto)] { return lerCatalogo(texto); });
  co_return co_await std::move(ler);
}

base::Tarefa<ManifestoPluginZerezi> LojaPlugins::manifestoDeUrl(std::string endereco) {
  endereco = base::aparar(endereco);
  if (!httpsValido(endereco)) throw ErroDaLoja(kEnderecoDoManifesto);
  auto baixar = _baixar(endereco);
  const std::string texto = co_await std::move(baixar);
  const nlohmann::json j = decodificar(texto);
  if (!j.is_object()) throw ErroDaLoja(kManifestoNaoEObjeto);
  ManifestoPluginZerezi manifesto = ManifestoPluginZerezi::fromJson(j, true);
  if (base::aparar(manifesto.autor).empty()) throw ErroDaLoja(kSemAutor);
  co_return manifesto;
}

} // namespace zerezi
