// What the LAN folder server reads off a peer's request before any file is
// touched: the path parameters confined to the share, the numbers, and the
// pairing body. A confined path never leaves the shared root and carries no
// "." or ".." segment.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/pasta_rede/servidor_de_pasta_privado.hpp"

namespace {

using namespace zerezi;

void confinar(const std::string& raiz, const std::string& valor) {
  const auto dentro = servidor_pasta::dentro(raiz, valor);
  if (!dentro) return;
  if (!servidor_pasta::sob(*dentro, raiz) || dentro->empty() || dentro->front() != '/') std::abort();
  const std::string comBarra = *dentro + "/";
  if (comBarra.find("/./") != std::string::npos || comBarra.find("/../") != std::string::npos) std::abort();
  if (dentro->size() > 1 && comBarra.find("//") != std::string::npos) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  static const std::string kRaizes[] = {"/", "/home/ana/projeto", "/srv/a b/ç"};
  const std::string_view texto(reinterpret_cast<const char*>(dados), n);
  const std::string valor = servidor_pasta::valido(texto);
  for (const auto& raiz : kRaizes) confinar(raiz, valor);
  if (auto v = servidor_pasta::inteiro(valor)) (void)std::to_string(*v);
  (void)servidor_pasta::codigoDoPareamento(std::vector<std::uint8_t>(dados, dados + n));
  return 0;
}
