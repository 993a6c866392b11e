#include "core/mcp_loja/resumo_do_pacote_mcp.hpp"

#include <dlfcn.h>
#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi {

namespace {

// Opened with the first install: a window that never installs a package
// keeps libcrypto out of its memory.
struct CriptoDoPacoteMcp {
  decltype(&EVP_MD_CTX_new) novoContexto;
  decltype(&EVP_MD_CTX_free) soltarContexto;
  decltype(&EVP_DigestInit_ex) iniciar;
  decltype(&EVP_DigestUpdate) atualizar;
  decltype(&EVP_DigestFinal_ex) fechar;
  decltype(&EVP_sha512) sha512;
  decltype(&EVP_sha256) sha256;
};

const CriptoDoPacoteMcp* carregarCriptoDoPacoteMcp() {
  static const CriptoDoPacoteMcp* carregada = []() -> const CriptoDoPacoteMcp* {
    // Kept open for the rest of the process, as a linked library would be.
    void* lib = dlopen(ZEREZI_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CriptoDoPacoteMcp c;
    const bool ok = base::resolverSimbolo(lib, "EVP_MD_CTX_new", c.novoContexto) &&
                    base::resolverSimbolo(lib, "EVP_MD_CTX_free", c.soltarContexto) &&
                    base::resolverSimbolo(lib, "EVP_DigestInit_ex", c.iniciar) &&
                    base::resolverSimbolo(lib, "EVP_DigestUpdate", c.atualizar) &&
                    base::resolverSimbolo(lib, "EVP_DigestFinal_ex", c.fechar) &&
                    base::resolverSimbolo(lib, "EVP_sha512", c.sha512) &&
                    base::resolverSimbolo(lib, "EVP_sha256", c.sha256);
    return ok ? &c : nullptr;
  }();
  return carregada;
}

} // namespace

ResumosDoPacoteMcp resumirPacoteMcp(const std::string& caminho) {
  const CriptoDoPacoteMcp* c = carregarCriptoDoPacoteMcp();
  if (!c) throw std::runtime_error("A biblioteca de criptografia não está disponível neste computador.");
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::runtime_error("Não foi possível ler o pacote baixado.");
  auto soltar = [c](EVP_MD_CTX* x) { c->soltarContexto(x); };
  std::unique_ptr<EVP_MD_CTX, decltype(soltar)> s512(c->novoContexto(), soltar), s256(c->novoContexto(), soltar);
  if (!s512 || !s256 || c->iniciar(s512.get(), c->sha512(), nullptr) != 1 ||
      c->iniciar(s256.get(), c->sha256(), nullptr) != 1)
    throw std::runtime_error("Não foi possível calcular o resumo do pacote.");
  std::vector<char> bloco(1 << 16);
  while (in) {
    in.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    if (c->atualizar(s512.get(), bloco.data(), n) != 1 || c->atualizar(s256.get(), bloco.data(), n) != 1)
      throw std::runtime_error("Não foi possível calcular o resumo do pacote.");
  }
  if (in.bad()) throw std::runtime_error("Não foi possível ler o pacote baixado.");
  unsigned char d512[EVP_MAX_MD_SIZE], d256[EVP_MAX_MD_SIZE];
  unsigned int n512 = 0, n256 = 0;
  if (c->fechar(s512.get(), d512, &n512) != 1 || c->fechar(s256.get(), d256, &n256) != 1)
    throw std::runtime_error("Não foi possível calcular o resumo do pacote.");
  ResumosDoPacoteMcp r;
  r.sha512.assign(reinterpret_cast<const char*>(d512), n512);
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < n256; ++i) {
    r.sha256Hex += kHex[d256[i] >> 4];
    r.sha256Hex += kHex[d256[i] & 0xf];
  }
  return r;
}

} // namespace zerezi
