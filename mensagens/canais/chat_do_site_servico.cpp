#include "mensagens/canais/chat_do_site_servico.hpp"

#include <glib.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi {

namespace chat_do_site_servico_detalhe {

// The id is the service's, but "", "." and ".." stay path segments even
// escaped, and would send the request to the list or above it.
std::string caminhoDoChat(const std::string& id) {
  if (id.empty() || id == "." || id == "..") throw std::invalid_argument("site chat id is not a path segment");
  return "/site/" + componenteDaUriMensagens(id);
}

} // namespace chat_do_site_servico_detalhe

base::Tarefa<nlohmann::json> ChatsDoSite::listar() {
  auto pedido = MensagensApi::pedir("GET", "/site");
  co_return co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> ChatsDoSite::salvar(std::optional<std::string> id, nlohmann::json corpo) {
  using namespace chat_do_site_servico_detalhe;
  if (!id) {
    auto pedido = MensagensApi::pedir("POST", "/site", std::move(corpo));
    co_return co_await std::move(pedido);
  }
  auto pedido = MensagensApi::pedir("PATCH", caminhoDoChat(*id), std::move(corpo));
  co_return co_await std::move(pedido);
}

base::Tarefa<void> ChatsDoSite::apagar(std::string id) {
  auto pedido = MensagensApi::pedir("DELETE", chat_do_site_servico_detalhe::caminhoDoChat(id));
  co_await std::move(pedido);
}

base::Tarefa<void> ChatsDoSite::trocarLogo(std::string id, std::string png) {
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  nlohmann::json corpo{{"dados", std::string(b64)}};
  g_free(b64);
  auto pedido =
      MensagensApi::pedir("POST", chat_do_site_servico_detalhe::caminhoDoChat(id) + "/logo", std::move(corpo));
  co_await std::move(pedido);
}

base::Tarefa<void> ChatsDoSite::tirarLogo(std::string id) {
  auto pedido = MensagensApi::pedir("DELETE", chat_do_site_servico_detalhe::caminhoDoChat(id) + "/logo");
  co_await std::move(pedido);
}

namespace chat_do_site {

std::uint32_t corDe(std::string_view texto) {
  std::string resto(texto);
  if (auto p = resto.find('#'); p != std::string::npos) resto.erase(p, 1);
  if (resto.empty() || resto.size() > 16) return kIndigo;
  std::uint64_t valor = 0;
  for (char c : resto) {
    if (!g_ascii_isxdigit(c)) return kIndigo;
    valor = (valor << 4) | static_cast<std::uint64_t>(g_ascii_xdigit_value(c));
  }
  return static_cast<std::uint32_t>(valor & 0xFFFFFF);
}

} // namespace chat_do_site

} // namespace zerezi
