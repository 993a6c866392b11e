#include "core/pareamento/rendezvous.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/pareamento/pareamento.hpp"
#include "rede/transporte_http.hpp"
#include "textos/idioma.hpp"

#ifndef ZEREZI_SERVICO_DE_PAREAMENTO
#define ZEREZI_SERVICO_DE_PAREAMENTO "https://api.zerezi.ai/v1"
#endif

namespace zerezi {

namespace {

constexpr const char* kTextoSemResposta = "O servidor de pareamento não respondeu.";

base::Tarefa<transporte::RespostaHttp> rendezvousPedir(std::shared_ptr<transporte::ClienteHttp> cliente,
                                                       std::string metodo, std::string endereco,
                                                       std::string corpo) {
  transporte::PedidoHttp pedido(metodo, endereco);
  // No Authorization header: the box is opaque and needs no account.
  if (metodo == "POST") pedido.corpo(std::move(corpo), "application/json");
  auto envio = transporte::pedirTexto(*cliente, pedido, Rendezvous::limite());
  co_return co_await std::move(envio);
}

base::Tarefa<void> rendezvousApagar(std::shared_ptr<transporte::ClienteHttp> cliente, std::string endereco) {
  try {
    auto pedido = rendezvousPedir(std::move(cliente), "DELETE", std::move(endereco), {});
    co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // The box expires at the service on its own.
  }
}

} // namespace

std::string Rendezvous::enderecoPadrao() {
  if (const char* v = g_getenv("ZEREZI_SERVICO_DE_PAREAMENTO"); v && *v) return v;
  return ZEREZI_SERVICO_DE_PAREAMENTO;
}

std::chrono::milliseconds& Rendezvous::limite() {
  static std::chrono::milliseconds l{20000};
  return l;
}

Rendezvous::Rendezvous(std::string base)
    : base_(transporte::semBarrasNoFim(base)), cliente_(std::make_shared<transporte::ClienteHttp>()) {}

Rendezvous::~Rendezvous() = default;

std::string Rendezvous::_url(std::string_view id) const {
  std::string r = base_ + "/zu/pareamento";
  if (!id.empty()) {
    r += '/';
    r += id;
  }
  return r;
}

nlohmann::json Rendezvous::_corpo(int status, std::string_view corpo) {
  nlohmann::json j = nlohmann::json::parse(corpo, nullptr, false);
  if (j.is_discarded() || !j.is_object()) j = nlohmann::json::object();
  if (status >= 200 && status <= 299) return j;
  nlohmann::json erro = nlohmann::json::object();
  if (const auto it = j.find("error"); it != j.end() && it->is_object()) erro = *it;
  // A blank message would show the person nothing.
  std::string mensagem = base::campo::formaDeTexto(erro, "message");
  if (base::aparar(mensagem).empty()) mensagem = t(kTextoSemResposta);
  throw RendezvousErro(std::move(mensagem), base::campo::formaDeTexto(erro, "type"), status);
}

// The three operations hand their coroutine the address and the client, not
// `this`: a page may drop its Rendezvous while a deletion is still on its way.
namespace {

base::Tarefa<std::chrono::system_clock::time_point> rendezvousPublicar(
    std::shared_ptr<transporte::ClienteHttp> cliente, std::string endereco, std::string corpo) {
  auto pedido = rendezvousPedir(std::move(cliente), "POST", std::move(endereco), std::move(corpo));
  const transporte::RespostaHttp r = co_await std::move(pedido);
  const nlohmann::json j = Rendezvous::_corpo(r.status, r.corpo);
  std::int64_t segundos = 0;
  if (const auto it = j.find("expira_em"); it != j.end() && it->is_number())
    segundos = it->is_number_integer() ? it->get<std::int64_t>() : static_cast<std::int64_t>(it->get<double>());
  co_return std::chrono::system_clock::time_point(std::chrono::seconds(segundos));
}

base::Tarefa<std::string> rendezvousBuscar(std::shared_ptr<transporte::ClienteHttp> cliente, std::string endereco) {
  auto pedido = rendezvousPedir(std::move(cliente), "GET", std::move(endereco), {});
  const transporte::RespostaHttp r = co_await std::move(pedido);
  const nlohmann::json j = Rendezvous::_corpo(r.status, r.corpo);
  std::string token = base::campo::formaDeTexto(j, "token");
  // Fixed and untranslated: the page maps it to its own text.
  if (token.empty()) throw RendezvousErro("pacote vazio", "pairing_empty", 200);
  co_return token;
}

} // namespace

base::Tarefa<std::chrono::system_clock::time_point> Rendezvous::publicar(std::string token, std::string id) {
  nlohmann::ordered_json corpo = nlohmann::ordered_json::object();
  corpo["id"] = std::move(id);
  corpo["token"] = std::move(token);
  return rendezvousPublicar(cliente_, _url(), corpo.dump());
}

base::Tarefa<std::string> Rendezvous::buscar(std::string id) { return rendezvousBuscar(cliente_, _url(id)); }

base::Tarefa<void> Rendezvous::apagar(std::string id) { return rendezvousApagar(cliente_, _url(id)); }

} // namespace zerezi
