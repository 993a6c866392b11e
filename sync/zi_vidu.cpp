#include "sync/zi_vidu.hpp"

#include <memory>

#include <glib-object.h>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "base/vigia_de_travamento.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kEnderecoPadrao = "https://api.zerezi.ai";
constexpr std::size_t kLimiteNoLaco = 65535;
constexpr const char* kTextoDemorou =
    "O servidor demorou demais para responder. Tente sincronizar novamente.";
constexpr const char* kTextoDemorouEntrada = "O servidor demorou demais para responder. Tente novamente.";
constexpr std::chrono::milliseconds kLimiteDaEntrada{20000};

std::string escapar(std::string_view texto) {
  const std::string s(texto);
  // No reserved character stays bare and non-ASCII bytes are escaped too.
  char* e = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string r(e);
  g_free(e);
  return r;
}

std::string escaparNaConsulta(std::string_view texto) {
  std::string e = escapar(texto);
  std::string r;
  r.reserve(e.size());
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e.compare(i, 3, "%20") == 0) {
      r += '+';
      i += 2;
    } else {
      r += e[i];
    }
  }
  return r;
}

std::string semBarrasNoFim(std::string_view base) {
  std::string b = base::aparar(base);
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

bool mesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void porCima(Cabecalhos& h, std::string nome, std::string valor) {
  for (auto& [n, v] : h) {
    if (mesmoNome(n, nome)) {
      n = std::move(nome);
      v = std::move(valor);
      return;
    }
  }
  h.emplace_back(std::move(nome), std::move(valor));
}

// A request in the service's own words for an address that does not parse.
transporte::PedidoHttp pedidoAoServico(const std::string& metodo, const std::string& endereco,
                                       std::optional<base::Cancelamento> aborto = std::nullopt) {
  try {
    return transporte::PedidoHttp(metodo, endereco, std::move(aborto));
  } catch (const LlmException&) {
    throw LlmException("Endereço inválido do serviço: " + endereco);
  }
}

// A rough size of the JSON text, counted only until it passes `limite`.
std::size_t tamanhoEstimado(const nlohmann::json& j, std::size_t limite) {
  switch (j.type()) {
  case nlohmann::json::value_t::string:
    return j.get_ref<const std::string&>().size() + 2;
  case nlohmann::json::value_t::array:
  case nlohmann::json::value_t::object: {
    std::size_t total = 2;
    for (auto it = j.begin(); it != j.end() && total <= limite; ++it) {
      if (j.is_object()) total += it.key().size() + 4;
      total += tamanhoEstimado(*it, limite - std::min(total, limite)) + 1;
    }
    return total;
  }
  default:
    return 8;
  }
}

nlohmann::json comoObjeto(nlohmann::json j) {
  if (j.is_object()) return j;
  return nlohmann::json{{"data", std::move(j)}};
}

} // namespace

std::string enderecoDoServicoPeloAmbiente() {
  const char* v = g_getenv("ZEREZI_SERVICO_URL");
  return v ? v : "";
}

std::string enderecoBaseDoServico() {
  std::string endereco = enderecoDoServicoPeloAmbiente();
  return endereco.empty() ? std::string(kEnderecoPadrao) : endereco;
}

std::string caminhoCodificado(std::initializer_list<std::string_view> segmentos) {
  std::string r;
  for (auto s : segmentos) r += "/" + escapar(s);
  return r;
}

std::string textoDoConflito(std::string_view caminho, std::string_view mensagem) {
  const bool legivel = caminho.find("/conversations/") == std::string_view::npos &&
                       !base::aparar(mensagem).empty() &&
                       mensagem.substr(0, 14) != "Falha HTTP 409";
  if (legivel) return std::string(mensagem);
  return t("Isso mudou em outro aparelho agora há pouco. Tente de novo.");
}

ZiVidu::ZiVidu(std::string baseAddress, std::string chave, std::chrono::milliseconds limite,
               SoupSession* cliente, std::optional<base::Cancelamento> cancelamento)
    : base_(std::move(baseAddress)), chave_(std::move(chave)), limite_(limite),
      cliente_(cliente ? static_cast<SoupSession*>(g_object_ref(cliente)) : nullptr),
      cancelamento_(std::move(cancelamento)) {}

ZiVidu::ZiVidu(const ZiVidu& o)
    : base_(o.base_), chave_(o.chave_), limite_(o.limite_),
      cliente_(o.cliente_ ? static_cast<SoupSession*>(g_object_ref(o.cliente_)) : nullptr),
      cancelamento_(o.cancelamento_) {}

ZiVidu::~ZiVidu() {
  if (cliente_) g_object_unref(cliente_);
}

std::string ZiVidu::_url(std::string_view path, const std::optional<Consulta>& query) const {
  std::string url = semBarrasNoFim(base_) + "/zu" + std::string(path);
  if (query) {
    if (auto q = url.find('?'); q != std::string::npos) url.erase(q);
    char sep = '?';
    for (const auto& [k, v] : *query) {
      url += sep + escaparNaConsulta(k) + "=" + escaparNaConsulta(v);
      sep = '&';
    }
  }
  return url;
}

std::string ZiVidu::_urlNuvem(std::string_view path) const {
  const std::string b = base::aparar(base_);
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(b.c_str(), G_URI_FLAGS_ENCODED, &erro);
  if (!uri) {
    std::string m = erro->message;
    g_error_free(erro);
    throw std::invalid_argument("base address: " + m);
  }
  std::string r = std::string(g_uri_get_scheme(uri)) + "://" + (g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  if (g_uri_get_port(uri) > 0) r += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return r + "/ssh-nuvem" + std::string(path);
}

Cabecalhos ZiVidu::_headers(const std::optional<std::string>& ifMatch) const {
  Cabecalhos h;
  if (!chave_.empty()) h.emplace_back("Authorization", "Bearer " + chave_);
  h.emplace_back("Content-Type", "application/json");
  h.emplace_back("Accept", "application/json");
  h.emplace_back("User-Agent", "ChatZereziIA/1.1.0");
  h.emplace_back("X-Zerezi-Client", "varnoque-zu");
  if (ifMatch) h.emplace_back("If-Match", *ifMatch);
  return h;
}

base::Tarefa<nlohmann::json> ZiVidu::_send(std::string method, std::string address,
                                           OpcoesDoEnvio opcoes) const {
  transporte::ClienteHttp cliente(cliente_);
  transporte::PedidoHttp pedido = pedidoAoServico(method, address, cancelamento_);

  Cabecalhos cabecalhos = _headers(opcoes.ifMatch);
  for (auto& [n, v] : opcoes.cabecalhos) porCima(cabecalhos, n, v);

  std::optional<std::string> corpo = std::move(opcoes.corpoSerializado);
  if (!corpo && opcoes.body) {
    if (tamanhoEstimado(*opcoes.body, kLimiteNoLaco) > kLimiteNoLaco) {
      // The worker gets its own copy: it never reads the caller's objects.
      auto codificar = [copia = *opcoes.body] { return copia.dump(); };
      auto trabalho = base::emTrabalhador(codificar);
      corpo = co_await trabalho;
    } else {
      corpo = opcoes.body->dump();
    }
  }
  if (corpo) porCima(cabecalhos, "Content-Type", "application/json; charset=utf-8");

  pedido.cabecalhos(cabecalhos);
  // The Content-Type above already names the charset.
  if (corpo) pedido.corpo(std::move(*corpo), nullptr);

  VigiaDeTravamento::instance().marcar("sync");
  auto envio = transporte::pedirTexto(cliente, pedido, limite_, kTextoDemorou);
  transporte::RespostaHttp resposta = co_await std::move(envio);
  const int status = resposta.status;
  std::string texto = std::move(resposta.corpo);

  if (status == 409) {
    LlmException base = LlmException::http(409, texto);
    throw LlmException(textoDoConflito(pedido.caminho(), base.error()), base.extras());
  }
  if (status >= 400) throw LlmException::http(status, texto);

  if (base::aparar(texto).empty()) co_return nlohmann::json::object();
  if (texto.size() > kLimiteNoLaco) {
    auto decodificar = [t = std::move(texto)] { return nlohmann::json::parse(t); };
    auto trabalho = base::emTrabalhador(decodificar);
    nlohmann::json j = co_await trabalho;
    co_return comoObjeto(std::move(j));
  }
  co_return comoObjeto(nlohmann::json::parse(texto));
}

base::Tarefa<ZuContaDisponibilidade> ZiVidu::sondarConta() const {
  try {
    auto pedido = _send("GET", _url("/me"));
    co_await std::move(pedido);
    co_return ZuContaDisponibilidade::disponivel;
  } catch (const LlmException& e) {
    const auto s = e.status();
    if (s && (*s == 401 || *s == 403 || *s == 404)) co_return ZuContaDisponibilidade::recusada;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
  }
  co_return ZuContaDisponibilidade::indisponivel;
}

namespace {

// Scheme, host and an explicit port of the trimmed base address.
std::string origemDe(std::string_view base) {
  const std::string b = base::aparar(base);
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(b.c_str(), G_URI_FLAGS_ENCODED, &erro);
  if (!uri) {
    std::string m = erro->message;
    g_error_free(erro);
    throw LlmException("Endereço inválido do serviço: " + m);
  }
  std::string r = std::string(g_uri_get_scheme(uri)) + "://" + (g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  if (g_uri_get_port(uri) > 0) r += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return r;
}

// One request on a client of its own, read whole within `limite`.
base::Tarefa<transporte::RespostaHttp> trocaAvulsa(std::string metodo, std::string endereco, Cabecalhos cabecalhos,
                                                   std::optional<std::string> corpo,
                                                   std::chrono::milliseconds limite, const char* textoDoPrazo) {
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido = pedidoAoServico(metodo, endereco);
  pedido.cabecalhos(cabecalhos);
  if (corpo) pedido.corpo(std::move(*corpo), nullptr);
  auto envio = transporte::pedirTexto(cliente, pedido, limite, textoDoPrazo);
  co_return co_await std::move(envio);
}

} // namespace

base::Tarefa<std::string> ZiVidu::downloadFile(std::string id) const {
  auto cliente = transporte::newClient();
  transporte::PedidoHttp pedido("GET", _url(caminhoCodificado({"library", "files", id})), cancelamento_);
  pedido.cabecalhos(_headers());
  auto envio = transporte::sendOrThrow(*cliente, pedido);
  transporte::RespostaEmFluxo resposta = co_await std::move(envio);
  auto leitura = resposta.lerTudo();
  std::string bytes = co_await std::move(leitura);
  const int status = resposta.status();
  if (status >= 400) throw LlmException(humanError(status, bytes), LlmException::Extras{status, {}, {}});
  co_return bytes;
}

base::Tarefa<ZuSessao> ZiVidu::conta(std::string baseAddress, nlohmann::json body, std::string kind) {
  const std::string endereco = semBarrasNoFim(baseAddress) + "/zu" + caminhoCodificado({"auth", kind});
  Cabecalhos h = {{"Content-Type", "application/json"},
                  {"Accept", "application/json"},
                  {"User-Agent", "ChatZereziIA/1.1.0"},
                  {"X-Zerezi-Client", "varnoque-zu"}};
  auto troca = trocaAvulsa("POST", endereco, std::move(h), body.dump(), kLimiteDaEntrada, kTextoDemorouEntrada);
  transporte::RespostaHttp r = co_await std::move(troca);
  if (r.status >= 400) throw LlmException(humanError(r.status, r.corpo), LlmException::Extras{r.status, {}, {}});
  nlohmann::json j = nlohmann::json::parse(r.corpo);
  if (!j.is_object()) throw LlmException("Resposta inválida do servidor de contas.");
  co_return ZuSessao::fromJson(j);
}

base::Tarefa<ZuSessao> ZiVidu::dispositivo(std::string baseAddress, std::string deviceId) {
  return conta(std::move(baseAddress), nlohmann::json{{"device_id", std::move(deviceId)}}, "dispositivo");
}

// The service's answer is read: a refused or failed reset must not look like
// a sent e-mail.
base::Tarefa<void> ZiVidu::esqueciSenha(std::string baseAddress, std::string email) {
  const std::string endereco = origemDe(baseAddress) + "/v1/zu/senha/esqueci";
  auto troca = trocaAvulsa("POST", endereco, Cabecalhos{{"content-type", "application/json"}},
                           nlohmann::json{{"email", email}}.dump(), transporte::kLimiteDaResposta,
                           kTextoDemorouEntrada);
  transporte::RespostaHttp r = co_await std::move(troca);
  if (r.status >= 400) throw LlmException(humanError(r.status, r.corpo), LlmException::Extras{r.status, {}, {}});
}

} // namespace zerezi
