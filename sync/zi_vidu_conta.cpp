// The account itself: profile, recovery e-mail, signed-in devices and the inbox of notices.
#include <glib.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "base/json_fora.hpp"
#include "base/texto.hpp"
#include "data/registros/linha.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;


// Bodies keep their members in writing order; large ones are encoded off the loop.
base::Tarefa<nlohmann::json> comCorpo(const ZiVidu& z, std::string metodo, std::string endereco,
                                      nlohmann::ordered_json corpo) {
  OpcoesDoEnvio o;
  auto codificar = json_fora::jsonEncodeFora(std::move(corpo));
  o.corpoSerializado = co_await std::move(codificar);
  auto pedido = z._send(std::move(metodo), std::move(endereco), std::move(o));
  co_return co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> semCorpo(const ZiVidu& z, std::string metodo, std::string endereco,
                                      Cabecalhos cabecalhos = {}) {
  OpcoesDoEnvio o;
  o.cabecalhos = std::move(cabecalhos);
  auto pedido = z._send(std::move(metodo), std::move(endereco), std::move(o));
  co_return co_await std::move(pedido);
}

} // namespace

base::Tarefa<nlohmann::json> ZiVidu::atualizarPerfil(std::string nome, std::string foto) const {
  nlohmann::ordered_json corpo = nlohmann::ordered_json::object();
  if (!nome.empty()) corpo["nome"] = nome;
  if (!foto.empty()) corpo["foto"] = foto;
  return comCorpo(*this, "POST", _url("/me"), std::move(corpo));
}

base::Tarefa<nlohmann::json> ZiVidu::excluirConta(std::string senha) const {
  nlohmann::ordered_json corpo = {{"confirmar", true}};
  if (!senha.empty()) corpo["senha"] = senha;
  return comCorpo(*this, "POST", _url("/conta/excluir"), std::move(corpo));
}

base::Tarefa<nlohmann::json> ZiVidu::atividade() const { return semCorpo(*this, "GET", _url("/atividade")); }

base::Tarefa<nlohmann::json> ZiVidu::recuperacao() const { return semCorpo(*this, "GET", _url("/recuperacao")); }

base::Tarefa<nlohmann::json> ZiVidu::definirRecuperacao(std::string email) const {
  return comCorpo(*this, "POST", _url("/recuperacao"), nlohmann::ordered_json{{"email", email}});
}

base::Tarefa<nlohmann::json> ZiVidu::confirmarRecuperacao(std::string codigo) const {
  return comCorpo(*this, "POST", _url("/recuperacao"), nlohmann::ordered_json{{"codigo", codigo}});
}

base::Tarefa<nlohmann::json> ZiVidu::removerRecuperacao() const {
  return semCorpo(*this, "DELETE", _url("/recuperacao"));
}

base::Tarefa<nlohmann::json> ZiVidu::sessoes(std::string aparelhoId) const {
  Cabecalhos extras;
  if (!aparelhoId.empty()) extras.emplace_back("x-zerezi-aparelho", aparelhoId);
  return semCorpo(*this, "GET", _url("/sessoes"), std::move(extras));
}

// Ids from the service go in as one encoded segment each.
base::Tarefa<nlohmann::json> ZiVidu::esquecerSessao(std::string id) const {
  return semCorpo(*this, "DELETE", _url(caminhoCodificado({"sessoes", id})));
}

base::Tarefa<nlohmann::json> ZiVidu::registrarSessao(std::string aparelhoId, nlohmann::json linguagens,
                                                     std::string nome, std::string versao) const {
  nlohmann::ordered_json corpo = {
      {"aparelho_id", aparelhoId}, {"nome", nome}, {"plataforma", "linux"}, {"versao", versao}};
  if (linguagens.is_object() && !linguagens.empty()) corpo["linguagens"] = linguagens;
  return comCorpo(*this, "POST", _url("/sessoes"), std::move(corpo));
}

base::Tarefa<nlohmann::json> ZiVidu::inbox() const { return semCorpo(*this, "GET", _url("/inbox")); }

base::Tarefa<nlohmann::json> ZiVidu::marcarLida(std::string id) const {
  return semCorpo(*this, "POST", _url(caminhoCodificado({"inbox", id})));
}

base::Tarefa<nlohmann::json> ZiVidu::marcarTodasLidas() const {
  return semCorpo(*this, "POST", _url("/inbox/lidas"));
}

} // namespace zerezi
