#include "sync/primitivas_cripto.hpp"

#include <string.h>

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi::primitivas {

namespace {

struct PrimitivasAbertas {
  decltype(&EVP_CIPHER_CTX_new) novoContexto;
  decltype(&EVP_CIPHER_CTX_free) soltarContexto;
  decltype(&EVP_CIPHER_CTX_ctrl) controlar;
  decltype(&EVP_aes_256_gcm) aesGcm;
  decltype(&EVP_EncryptInit_ex) iniciarCifra;
  decltype(&EVP_EncryptUpdate) cifrarParte;
  decltype(&EVP_EncryptFinal_ex) fecharCifra;
  decltype(&EVP_DecryptInit_ex) iniciarDecifra;
  decltype(&EVP_DecryptUpdate) decifrarParte;
  decltype(&EVP_DecryptFinal_ex) fecharDecifra;
  decltype(&EVP_Digest) resumir;
  decltype(&EVP_sha256) sha256;
  decltype(&EVP_MD_CTX_new) novoResumo;
  decltype(&EVP_MD_CTX_free) soltarResumo;
  decltype(&EVP_DigestInit_ex) iniciarResumo;
  decltype(&EVP_DigestUpdate) somarAoResumo;
  decltype(&EVP_DigestFinal_ex) fecharResumo;
  decltype(&EVP_Q_mac) mac;
  decltype(&RAND_bytes) bytesAleatorios;
  decltype(&EVP_PKEY_CTX_new_id) novoContextoDeChave;
  decltype(&EVP_PKEY_CTX_new) contextoDaChave;
  decltype(&EVP_PKEY_CTX_free) soltarContextoDeChave;
  decltype(&EVP_PKEY_keygen_init) iniciarPar;
  decltype(&EVP_PKEY_keygen) gerarPar;
  decltype(&EVP_PKEY_free) soltarChave;
  decltype(&EVP_PKEY_get_raw_private_key) privadaCrua;
  decltype(&EVP_PKEY_get_raw_public_key) publicaCrua;
  decltype(&EVP_PKEY_new_raw_private_key) chaveDaPrivada;
  decltype(&EVP_PKEY_new_raw_public_key) chaveDaPublica;
  decltype(&EVP_PKEY_derive_init) iniciarAcordo;
  decltype(&EVP_PKEY_derive_set_peer) definirOutro;
  decltype(&EVP_PKEY_derive) derivar;
  decltype(&EVP_PKEY_CTX_set_hkdf_md) hkdfResumo;
  decltype(&EVP_PKEY_CTX_set1_hkdf_salt) hkdfSal;
  decltype(&EVP_PKEY_CTX_set1_hkdf_key) hkdfMaterial;
  decltype(&EVP_PKEY_CTX_add1_hkdf_info) hkdfInfo;
  decltype(&EVP_DigestVerifyInit) iniciarVerificacao;
  decltype(&EVP_DigestVerify) verificar;
  decltype(&PKCS5_PBKDF2_HMAC) pbkdf2;
};

const PrimitivasAbertas* primitivasCarregar() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static PrimitivasAbertas c;
  using base::resolverSimbolo;
  const bool ok = resolverSimbolo(lib, "EVP_CIPHER_CTX_new", c.novoContexto) &&
                  resolverSimbolo(lib, "EVP_CIPHER_CTX_free", c.soltarContexto) &&
                  resolverSimbolo(lib, "EVP_CIPHER_CTX_ctrl", c.controlar) &&
                  resolverSimbolo(lib, "EVP_aes_256_gcm", c.aesGcm) &&
                  resolverSimbolo(lib, "EVP_EncryptInit_ex", c.iniciarCifra) &&
                  resolverSimbolo(lib, "EVP_EncryptUpdate", c.cifrarParte) &&
                  resolverSimbolo(lib, "EVP_EncryptFinal_ex", c.fecharCifra) &&
                  resolverSimbolo(lib, "EVP_DecryptInit_ex", c.iniciarDecifra) &&
                  resolverSimbolo(lib, "EVP_DecryptUpdate", c.decifrarParte) &&
                  resolverSimbolo(lib, "EVP_DecryptFinal_ex", c.fecharDecifra) &&
                  resolverSimbolo(lib, "EVP_Digest", c.resumir) && resolverSimbolo(lib, "EVP_sha256", c.sha256) &&
                  resolverSimbolo(lib, "EVP_MD_CTX_new", c.novoResumo) &&
                  resolverSimbolo(lib, "EVP_MD_CTX_free", c.soltarResumo) &&
                  resolverSimbolo(lib, "EVP_DigestInit_ex", c.iniciarResumo) &&
                  resolverSimbolo(lib, "EVP_DigestUpdate", c.somarAoResumo) &&
                  resolverSimbolo(lib, "EVP_DigestFinal_ex", c.fecharResumo) &&
                  resolverSimbolo(lib, "EVP_Q_mac", c.mac) && resolverSimbolo(lib, "RAND_bytes", c.bytesAleatorios) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_new_id", c.novoContextoDeChave) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_new", c.contextoDaChave) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_free", c.soltarContextoDeChave) &&
                  resolverSimbolo(lib, "EVP_PKEY_keygen_init", c.iniciarPar) &&
                  resolverSimbolo(lib, "EVP_PKEY_keygen", c.gerarPar) &&
                  resolverSimbolo(lib, "EVP_PKEY_free", c.soltarChave) &&
                  resolverSimbolo(lib, "EVP_PKEY_get_raw_private_key", c.privadaCrua) &&
                  resolverSimbolo(lib, "EVP_PKEY_get_raw_public_key", c.publicaCrua) &&
                  resolverSimbolo(lib, "EVP_PKEY_new_raw_private_key", c.chaveDaPrivada) &&
                  resolverSimbolo(lib, "EVP_PKEY_new_raw_public_key", c.chaveDaPublica) &&
                  resolverSimbolo(lib, "EVP_PKEY_derive_init", c.iniciarAcordo) &&
                  resolverSimbolo(lib, "EVP_PKEY_derive_set_peer", c.definirOutro) &&
                  resolverSimbolo(lib, "EVP_PKEY_derive", c.derivar) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_set_hkdf_md", c.hkdfResumo) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_set1_hkdf_salt", c.hkdfSal) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_set1_hkdf_key", c.hkdfMaterial) &&
                  resolverSimbolo(lib, "EVP_PKEY_CTX_add1_hkdf_info", c.hkdfInfo) &&
                  resolverSimbolo(lib, "EVP_DigestVerifyInit", c.iniciarVerificacao) &&
                  resolverSimbolo(lib, "EVP_DigestVerify", c.verificar) &&
                  resolverSimbolo(lib, "PKCS5_PBKDF2_HMAC", c.pbkdf2);
  return ok ? &c : nullptr;
}

const PrimitivasAbertas& cripto() {
  static const PrimitivasAbertas* c = primitivasCarregar();
  if (!c) throw std::runtime_error(std::string("sem ") + ZEREZI_LIBCRYPTO);
  return *c;
}

const unsigned char* u(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
int n32(std::size_t n) {
  if (n > 0x7fffffff) throw std::runtime_error("texto grande demais para a cifra");
  return static_cast<int>(n);
}

struct SoltaCifra {
  void operator()(EVP_CIPHER_CTX* c) const { cripto().soltarContexto(c); }
};
struct SoltaChave {
  void operator()(EVP_PKEY* k) const { cripto().soltarChave(k); }
};
struct SoltaContextoDeChave {
  void operator()(EVP_PKEY_CTX* c) const { cripto().soltarContextoDeChave(c); }
};
using Cifra = std::unique_ptr<EVP_CIPHER_CTX, SoltaCifra>;
using Chave = std::unique_ptr<EVP_PKEY, SoltaChave>;
using ContextoDeChave = std::unique_ptr<EVP_PKEY_CTX, SoltaContextoDeChave>;

Cifra primitivasCifra() {
  Cifra ctx(cripto().novoContexto());
  if (!ctx) throw std::runtime_error("sem contexto de cifra");
  return ctx;
}

std::string crua(EVP_PKEY* k, bool privada) {
  const auto& c = cripto();
  std::string r(kChaveX25519, '\0');
  std::size_t n = r.size();
  const int ok = privada ? c.privadaCrua(k, u(r), &n) : c.publicaCrua(k, u(r), &n);
  if (ok != 1 || n != kChaveX25519) {
    apagar(r);
    throw std::runtime_error("chave X25519 sem seus 32 bytes");
  }
  return r;
}

Chave daPrivada(std::string_view privada) {
  if (privada.size() != kChaveX25519) throw std::runtime_error("chave X25519 sem seus 32 bytes");
  Chave k(cripto().chaveDaPrivada(EVP_PKEY_X25519, nullptr, u(privada), privada.size()));
  if (!k) throw std::runtime_error("chave X25519 recusada");
  return k;
}

} // namespace

std::string sha256(std::string_view bytes) {
  const auto& c = cripto();
  std::string md(32, '\0');
  unsigned int n = 0;
  if (c.resumir(bytes.data(), bytes.size(), u(md), &n, c.sha256(), nullptr) != 1 || n != md.size())
    throw std::runtime_error("falha no SHA-256");
  return md;
}

Sha256EmPartes::Sha256EmPartes() {
  const auto& c = cripto();
  ctx_ = c.novoResumo();
  if (!ctx_ || c.iniciarResumo(static_cast<EVP_MD_CTX*>(ctx_), c.sha256(), nullptr) != 1) {
    if (ctx_) c.soltarResumo(static_cast<EVP_MD_CTX*>(ctx_));
    throw std::runtime_error("falha no SHA-256");
  }
}

Sha256EmPartes::~Sha256EmPartes() {
  if (ctx_) cripto().soltarResumo(static_cast<EVP_MD_CTX*>(ctx_));
}

void Sha256EmPartes::somar(const void* bytes, std::size_t n) {
  if (n && cripto().somarAoResumo(static_cast<EVP_MD_CTX*>(ctx_), bytes, n) != 1)
    throw std::runtime_error("falha no SHA-256");
}

std::string Sha256EmPartes::fechar() {
  std::string md(32, '\0');
  unsigned int n = 0;
  if (cripto().fecharResumo(static_cast<EVP_MD_CTX*>(ctx_), u(md), &n) != 1 || n != md.size())
    throw std::runtime_error("falha no SHA-256");
  return hex(md);
}

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r;
  r.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    r.push_back(kHex[b >> 4]);
    r.push_back(kHex[b & 0xF]);
  }
  return r;
}

std::string hmacSha256(std::string_view chave, std::string_view mensagem) {
  const auto& c = cripto();
  std::string md(32, '\0');
  size_t n = 0;
  if (!c.mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, chave.data(), chave.size(), u(mensagem), mensagem.size(),
             u(md), md.size(), &n) ||
      n != md.size())
    throw std::runtime_error("falha no HMAC");
  return md;
}

std::string aleatorios(std::size_t n) {
  std::string r(n, '\0');
  if (cripto().bytesAleatorios(u(r), n32(n)) != 1) throw std::runtime_error("sem fonte segura de números aleatórios");
  return r;
}

void apagar(std::string& bytes) { apagar(bytes.data(), bytes.size()); }

// glibc's wipe is never optimised away either, and wiping needs no libcrypto:
// a file written at start-up keeps it out of a window that never pairs.
void apagar(void* bytes, std::size_t n) {
  if (n) ::explicit_bzero(bytes, n);
}

std::string selarGcm(std::string_view chave, std::string_view nonce, std::string_view aad, std::string_view texto) {
  const auto& c = cripto();
  auto ctx = primitivasCifra();
  std::string saida(texto.size() + kTagGcm, '\0');
  int n = 0, fim = 0, extra = 0;
  if (chave.size() != 32 || c.iniciarCifra(ctx.get(), c.aesGcm(), nullptr, nullptr, nullptr) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, n32(nonce.size()), nullptr) != 1 ||
      c.iniciarCifra(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) != 1 ||
      (!aad.empty() && c.cifrarParte(ctx.get(), nullptr, &extra, u(aad), n32(aad.size())) != 1) ||
      c.cifrarParte(ctx.get(), u(saida), &n, u(texto), n32(texto.size())) != 1 ||
      c.fecharCifra(ctx.get(), u(saida) + n, &fim) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagGcm), u(saida) + n + fim) != 1)
    throw std::runtime_error("falha ao cifrar");
  saida.resize(static_cast<std::size_t>(n + fim) + kTagGcm);
  return saida;
}

std::string abrirGcm(std::string_view chave, std::string_view nonce, std::string_view aad, std::string_view cifrado,
                     std::string_view tag) {
  const auto& c = cripto();
  auto ctx = primitivasCifra();
  std::string texto(cifrado.size(), '\0');
  std::string t(tag);
  int n = 0, fim = 0, extra = 0;
  if (chave.size() != 32 || nonce.empty() || tag.size() != kTagGcm ||
      c.iniciarDecifra(ctx.get(), c.aesGcm(), nullptr, nullptr, nullptr) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, n32(nonce.size()), nullptr) != 1 ||
      c.iniciarDecifra(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) != 1 ||
      (!aad.empty() && c.decifrarParte(ctx.get(), nullptr, &extra, u(aad), n32(aad.size())) != 1) ||
      c.decifrarParte(ctx.get(), u(texto), &n, u(cifrado), n32(cifrado.size())) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagGcm), u(t)) != 1 ||
      c.fecharDecifra(ctx.get(), u(texto) + n, &fim) != 1) {
    apagar(texto);
    // No detail: the sender learns only that the seal did not open.
    throw std::runtime_error("selo não confere");
  }
  texto.resize(static_cast<std::size_t>(n + fim));
  return texto;
}

ParX25519 novoParX25519() {
  const auto& c = cripto();
  ContextoDeChave ctx(c.novoContextoDeChave(EVP_PKEY_X25519, nullptr));
  EVP_PKEY* gerada = nullptr;
  if (!ctx || c.iniciarPar(ctx.get()) != 1 || c.gerarPar(ctx.get(), &gerada) != 1 || !gerada)
    throw std::runtime_error("falha ao gerar o par X25519");
  Chave k(gerada);
  return {crua(k.get(), true), crua(k.get(), false)};
}

std::string publicaX25519(std::string_view privada) {
  auto k = daPrivada(privada);
  return crua(k.get(), false);
}

AcordoX25519::~AcordoX25519() { apagar(compartilhado); }

AcordoX25519 acordoX25519(std::string_view privada, std::string_view publicaDoOutro) {
  const auto& c = cripto();
  if (publicaDoOutro.size() != kChaveX25519) throw std::runtime_error("chave X25519 sem seus 32 bytes");
  Chave minha;
  if (privada.empty()) {
    ContextoDeChave gerador(c.novoContextoDeChave(EVP_PKEY_X25519, nullptr));
    EVP_PKEY* gerada = nullptr;
    if (!gerador || c.iniciarPar(gerador.get()) != 1 || c.gerarPar(gerador.get(), &gerada) != 1 || !gerada)
      throw std::runtime_error("falha ao gerar o par X25519");
    minha.reset(gerada);
  } else {
    minha = daPrivada(privada);
  }
  Chave outra(c.chaveDaPublica(EVP_PKEY_X25519, nullptr, u(publicaDoOutro), publicaDoOutro.size()));
  if (!outra) throw std::runtime_error("chave X25519 recusada");
  ContextoDeChave ctx(c.contextoDaChave(minha.get(), nullptr));
  AcordoX25519 r;
  r.publicaPropria = crua(minha.get(), false);
  r.compartilhado.assign(kChaveX25519, '\0');
  std::size_t n = r.compartilhado.size();
  // OpenSSL also refuses an all-zero result (a key of small order).
  if (!ctx || c.iniciarAcordo(ctx.get()) != 1 || c.definirOutro(ctx.get(), outra.get()) != 1 ||
      c.derivar(ctx.get(), u(r.compartilhado), &n) != 1 || n != kChaveX25519)
    throw std::runtime_error("falha no acordo X25519");
  return r;
}

namespace {

constexpr char kPrimitivasAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kPrimitivasAlfabetoPadrao[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> primitivasTabelaInversa(const char* alfabeto) {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alfabeto[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kPrimitivasInversa = primitivasTabelaInversa(kPrimitivasAlfabeto);
constexpr auto kPrimitivasInversaPadrao = primitivasTabelaInversa(kPrimitivasAlfabetoPadrao);

std::string codificarB64(std::string_view bytes, const char* alfabeto, bool completar) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t inteiros = bytes.size() / 3, resto = bytes.size() % 3;
  std::string r(inteiros * 4 + (resto ? (completar ? 4 : resto + 1) : 0), '=');
  char* o = r.data();
  for (std::size_t i = 0; i < inteiros; ++i, p += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    o[0] = alfabeto[v >> 18];
    o[1] = alfabeto[(v >> 12) & 63];
    o[2] = alfabeto[(v >> 6) & 63];
    o[3] = alfabeto[v & 63];
  }
  if (resto) {
    std::uint32_t v = std::uint32_t(p[0]) << 16;
    if (resto == 2) v |= std::uint32_t(p[1]) << 8;
    o[0] = alfabeto[v >> 18];
    o[1] = alfabeto[(v >> 12) & 63];
    if (resto == 2) o[2] = alfabeto[(v >> 6) & 63];
  }
  return r;
}

bool decodificarB64(std::string_view texto, std::string& saida, const std::array<std::int8_t, 256>& inversa,
                    bool exigirIguais) {
  std::size_t n = texto.size();
  while (n > 0 && texto[n - 1] == '=') --n;
  const std::size_t iguais = texto.size() - n;
  if (n == 0 || n % 4 == 1 || iguais > (4 - n % 4) % 4) return false;
  if (exigirIguais && iguais != (4 - n % 4) % 4) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
  saida.assign(n / 4 * 3 + (n % 4 ? n % 4 - 1 : 0), '\0');
  char* o = saida.data();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4, o += 3) {
    const int a = inversa[p[i]], b = inversa[p[i + 1]], c = inversa[p[i + 2]], d = inversa[p[i + 3]];
    if ((a | b | c | d) < 0) return false;
    const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
    o[0] = static_cast<char>(v >> 16);
    o[1] = static_cast<char>((v >> 8) & 0xff);
    o[2] = static_cast<char>(v & 0xff);
  }
  if (const std::size_t resto = n - i) {
    const int a = inversa[p[i]], b = inversa[p[i + 1]];
    const int c = resto == 3 ? inversa[p[i + 2]] : 0;
    if ((a | b | c) < 0) return false;
    const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6);
    o[0] = static_cast<char>(v >> 16);
    if (resto == 3) o[1] = static_cast<char>((v >> 8) & 0xff);
  }
  return true;
}

} // namespace

std::string b64(std::string_view bytes) { return codificarB64(bytes, kPrimitivasAlfabeto, false); }

bool deB64(std::string_view texto, std::string& saida) {
  return decodificarB64(texto, saida, kPrimitivasInversa, false);
}

std::string b64Padrao(std::string_view bytes) { return codificarB64(bytes, kPrimitivasAlfabetoPadrao, true); }

bool deB64Padrao(std::string_view texto, std::string& saida) {
  return decodificarB64(texto, saida, kPrimitivasInversaPadrao, true);
}

bool verificarEd25519(std::string_view publica, std::string_view mensagem, std::string_view assinatura) {
  if (publica.size() != kChaveEd25519 || assinatura.size() != kAssinaturaEd25519) return false;
  const auto& c = cripto();
  Chave k(c.chaveDaPublica(EVP_PKEY_ED25519, nullptr, u(publica), publica.size()));
  if (!k) return false;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(c.novoResumo(), c.soltarResumo);
  if (!ctx || c.iniciarVerificacao(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
  return c.verificar(ctx.get(), u(assinatura), assinatura.size(), u(mensagem), mensagem.size()) == 1;
}

std::string hkdfSha256(std::string_view material, std::string_view sal, std::string_view info, std::size_t n) {
  const auto& c = cripto();
  ContextoDeChave ctx(c.novoContextoDeChave(EVP_PKEY_HKDF, nullptr));
  std::string r(n, '\0');
  std::size_t tamanho = n;
  if (!ctx || c.iniciarAcordo(ctx.get()) != 1 || c.hkdfResumo(ctx.get(), c.sha256()) != 1 ||
      c.hkdfSal(ctx.get(), u(sal), n32(sal.size())) != 1 ||
      c.hkdfMaterial(ctx.get(), u(material), n32(material.size())) != 1 ||
      c.hkdfInfo(ctx.get(), u(info), n32(info.size())) != 1 || c.derivar(ctx.get(), u(r), &tamanho) != 1 ||
      tamanho != n) {
    apagar(r);
    throw std::runtime_error("falha no HKDF");
  }
  return r;
}

std::string pbkdf2Sha256(std::string_view senha, std::string_view sal, int iteracoes, std::size_t n) {
  const auto& c = cripto();
  std::string r(n, '\0');
  if (iteracoes < 1 ||
      c.pbkdf2(senha.data(), n32(senha.size()), u(sal), n32(sal.size()), iteracoes, c.sha256(), n32(n), u(r)) != 1) {
    apagar(r);
    throw std::runtime_error("falha no PBKDF2");
  }
  return r;
}

} // namespace zerezi::primitivas
