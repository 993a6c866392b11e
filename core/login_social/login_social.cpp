#include "core/login_social/login_social.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

// The client's own texts are fixed Portuguese, shown as they stand.
constexpr const char* kDemorou = "O servidor demorou demais para responder. Tente novamente.";
constexpr const char* kExpirou = "A autorização expirou. Tente novamente.";

const nlohmann::json& mapaVazio() {
  static const nlohmann::json vazio = nlohmann::json::object();
  return vazio;
}

bool enderecoValido(const std::string& url) {
  if (url.empty()) return false;
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED), nullptr);
  if (!uri) return false;
  const bool ok = g_uri_get_scheme(uri) != nullptr;
  g_uri_unref(uri);
  return ok;
}

} // namespace

ErroLoginSocial::ErroLoginSocial(std::string codigo, std::string mensagem)
    : ErroLoginSocial(std::move(codigo), std::move(mensagem), mapaVazio()) {}

ErroLoginSocial::ErroLoginSocial(std::string codigo, std::string mensagem, const nlohmann::json& detalhe)
    : std::runtime_error(mensagem), codigo_(std::move(codigo)), mensagem_(std::move(mensagem)),
      detalhe_(std::make_shared<const nlohmann::json>(detalhe.is_object() ? detalhe : mapaVazio())) {}

std::string ErroLoginSocial::emailMascarado() const { return base::campo::formaDeTexto(*detalhe_, "email"); }

std::vector<std::string> ErroLoginSocial::metodos() const { return base::campo::textos(*detalhe_, "metodos"); }

nlohmann::json CredencialSocial::json() const { return {{"state", state}, {"poll_key", pollKey}}; }

LoginSocial::Ritmo& LoginSocial::ritmo() {
  static Ritmo r;
  return r;
}

std::string LoginSocial::nomeDoProvedor(std::string_view provedor) {
  if (provedor == "google") return "Google";
  if (provedor == "facebook") return "Facebook";
  if (provedor == "apple") return "Apple";
  return std::string(provedor);
}

std::string LoginSocial::_base(std::string_view base) { return transporte::semBarrasNoFim(base); }

base::Tarefa<nlohmann::json> LoginSocial::_post(std::string base, std::string caminho, nlohmann::json corpo,
                                                std::string chave, std::string metodo) {
  transporte::ClienteHttp cliente;
  transporte::PedidoHttp pedido(metodo, _base(base) + caminho);
  pedido.cabecalhos({{"Accept", "application/json"},
                     {"Content-Type", "application/json"},
                     {"X-Zerezi-Client", "varnoque-zu"}});
  if (!chave.empty()) pedido.cabecalho("Authorization", "Bearer " + chave);
  if (metodo != "GET") pedido.corpo(corpo.dump(), nullptr);
  transporte::RespostaHttp r;
  try {
    auto envio = transporte::pedirTexto(cliente, pedido, ritmo().limite, kDemorou);
    r = co_await std::move(envio);
  } catch (const LlmException& e) {
    // The limit comes back as its own text without a status; anything else is the network's.
    if (!e.status() && e.error() == kDemorou) throw ErroLoginSocial("timeout", kDemorou);
    throw;
  }
  nlohmann::json mapa = nlohmann::json::parse(r.corpo, nullptr, false);
  if (mapa.is_discarded() || !mapa.is_object()) mapa = nlohmann::json::object();
  if (r.status >= 400) {
    const auto erro = mapa.find("error");
    if (erro != mapa.end() && erro->is_object()) {
      std::string mensagem = base::campo::formaDeTexto(*erro, "message");
      if (mensagem.empty()) mensagem = humanError(r.status, r.corpo);
      throw ErroLoginSocial(base::campo::formaDeTexto(*erro, "type"), std::move(mensagem), *erro);
    }
    throw ErroLoginSocial("", humanError(r.status, r.corpo));
  }
  co_return mapa;
}

base::Tarefa<std::optional<ZuSessao>> LoginSocial::entrar(std::string base, CredencialSocial credencial,
                                                           OpcoesDaEntradaSocial opcoes) {
  nlohmann::json corpo = credencial.json();
  corpo["mode"] = opcoes.criar ? "signup" : "signin";
  corpo["accepted"] = opcoes.aceitou;
  if (!opcoes.senha.empty()) corpo["senha"] = opcoes.senha;
  if (!opcoes.codigo.empty()) corpo["codigo"] = opcoes.codigo;
  if (opcoes.enviarCodigo) corpo["enviar_codigo"] = true;
  auto pedido = _post(std::move(base), "/zu/auth/social", std::move(corpo));
  nlohmann::json resposta = co_await std::move(pedido);
  if (base::campo::booleano(resposta, "codigo_enviado", false)) co_return std::nullopt;
  co_return ZuSessao::fromJson(resposta);
}

base::Tarefa<CredencialSocial> LoginSocial::credencial(std::string base, std::string provedor, AbrirNoNavegador abrir,
                                                       std::string purpose) {
  if (provedor == "apple") return apple();
  return pelonavegador(std::move(base), std::move(provedor), std::move(purpose), std::move(abrir));
}

base::Tarefa<CredencialSocial> LoginSocial::apple() {
  throw ErroLoginSocial("apple_unavailable", "Sign in with Apple só existe no iPhone e no iPad.");
  co_return CredencialSocial{};
}

base::Tarefa<CredencialSocial> LoginSocial::pelonavegador(std::string base, std::string provedor,
                                                          std::string purpose, AbrirNoNavegador abrir) {
  auto inicio = _post(base, "/zu/social/iniciar", {{"app", "zerezi"}, {"provider", provedor}, {"purpose", purpose}});
  const nlohmann::json resposta = co_await std::move(inicio);
  CredencialSocial c{base::campo::formaDeTexto(resposta, "state"), base::campo::formaDeTexto(resposta, "poll_key")};
  const std::string url = base::campo::formaDeTexto(resposta, "url");
  if (c.state.empty() || c.pollKey.empty() || !enderecoValido(url))
    throw ErroLoginSocial("start", "Não consegui abrir o " + nomeDoProvedor(provedor) + " agora.");
  bool aberto = false;
  try {
    if (abrir) {
      auto abertura = abrir(url);
      aberto = co_await std::move(abertura);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    aberto = false;
  }
  if (!aberto) throw ErroLoginSocial("navegador", "Não consegui abrir o navegador.");
  const auto prazo = std::chrono::steady_clock::now() + ritmo().prazo;
  while (std::chrono::steady_clock::now() < prazo) {
    co_await base::esperar(ritmo().intervalo);
    auto consulta = _estado(base, c);
    const std::string status = co_await std::move(consulta);
    if (status == "done" || status == "consumed") co_return c;
    if (status == "expired") break;
  }
  throw ErroLoginSocial("expired", kExpirou);
}

base::Tarefa<std::string> LoginSocial::_estado(std::string base, CredencialSocial credencial) {
  nlohmann::json resposta;
  try {
    auto pedido = _post(std::move(base), "/zu/social/estado", credencial.json());
    resposta = co_await std::move(pedido);
  } catch (const ErroLoginSocial&) {
    // One failed poll (an HTTP error, the limit) does not end the wait.
    co_return "pending";
  }
  const std::string status = base::campo::formaDeTexto(resposta, "status");
  if (status == "error") {
    std::string mensagem = base::campo::formaDeTexto(resposta, "message");
    if (mensagem.empty()) mensagem = "Não foi possível entrar.";
    throw ErroLoginSocial("provider_error", std::move(mensagem));
  }
  co_return status;
}

base::Tarefa<nlohmann::json> LoginSocial::vinculos(std::string base, std::string chave) {
  return _post(std::move(base), "/zu/conta/social", nlohmann::json::object(), std::move(chave), "GET");
}

base::Tarefa<nlohmann::json> LoginSocial::vincular(std::string base, std::string chave, CredencialSocial credencial) {
  return _post(std::move(base), "/zu/conta/social/vincular", credencial.json(), std::move(chave));
}

base::Tarefa<nlohmann::json> LoginSocial::desvincular(std::string base, std::string chave, std::string provedor) {
  return _post(std::move(base), "/zu/conta/social/desvincular", {{"provider", std::move(provedor)}},
               std::move(chave));
}

} // namespace zerezi
