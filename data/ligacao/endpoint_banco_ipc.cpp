#include "data/ligacao/endpoint_banco_ipc.hpp"

#include <glib.h>

#include <charconv>
#include <stdexcept>
#include <gio/gio.h>

namespace zerezi {

bool tokenDoBancoValido(const std::string& token) {
  if (token.size() != 64) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string opcaoDaPortaDoBanco(const EndpointBancoIpc& endpoint) {
  return std::string(kOpcaoDaPortaDoBanco) + std::to_string(endpoint.porta);
}

void entregarTokenDoBanco(GSubprocessLauncher* lancador, const EndpointBancoIpc& endpoint) {
  g_subprocess_launcher_setenv(lancador, kVariavelDoTokenDoBanco, endpoint.token.c_str(), TRUE);
}

std::optional<EndpointBancoIpc> endpointDoBancoRecebido(const std::vector<std::string>& argumentos) {
  const std::string prefixo = kOpcaoDaPortaDoBanco;
  std::optional<std::string> porta;
  for (const auto& a : argumentos)
    if (a.rfind(prefixo, 0) == 0) porta = a.substr(prefixo.size());
  const char* valor = g_getenv(kVariavelDoTokenDoBanco);
  std::string token = valor ? valor : "";
  g_unsetenv(kVariavelDoTokenDoBanco);
  if (!porta) return std::nullopt;

  EndpointBancoIpc e;
  auto [fim, erro] = std::from_chars(porta->data(), porta->data() + porta->size(), e.porta);
  if (erro != std::errc() || fim != porta->data() + porta->size() || e.porta < 1 || e.porta > 65535)
    throw std::invalid_argument("porta do banco invalida: " + *porta);
  if (!tokenDoBancoValido(token)) throw std::invalid_argument("token do banco ausente ou invalido");
  e.token = std::move(token);
  return e;
}

} // namespace zerezi
