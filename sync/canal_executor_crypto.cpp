#include "sync/canal_executor_crypto.hpp"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <glib.h>

#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/biblioteca_dinamica.hpp"

namespace zerezi {

namespace {

// Opened with the first seal or proof: a window that never pairs keeps
// libcrypto out of its memory.
struct CriptoDoCanal {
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
  decltype(&EVP_Q_mac) mac;
  decltype(&RAND_bytes) bytesAleatorios;
};

const CriptoDoCanal* carregarCripto() {
  // Kept open for the rest of the process, as a linked library would be.
  void* lib = dlopen(ZEREZI_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static CriptoDoCanal c;
  const bool ok = base::resolverSimbolo(lib, "EVP_CIPHER_CTX_new", c.novoContexto) &&
                  base::resolverSimbolo(lib, "EVP_CIPHER_CTX_free", c.soltarContexto) &&
                  base::resolverSimbolo(lib, "EVP_CIPHER_CTX_ctrl", c.controlar) &&
                  base::resolverSimbolo(lib, "EVP_aes_256_gcm", c.aesGcm) &&
                  base::resolverSimbolo(lib, "EVP_EncryptInit_ex", c.iniciarCifra) &&
                  base::resolverSimbolo(lib, "EVP_EncryptUpdate", c.cifrarParte) &&
                  base::resolverSimbolo(lib, "EVP_EncryptFinal_ex", c.fecharCifra) &&
                  base::resolverSimbolo(lib, "EVP_DecryptInit_ex", c.iniciarDecifra) &&
                  base::resolverSimbolo(lib, "EVP_DecryptUpdate", c.decifrarParte) &&
                  base::resolverSimbolo(lib, "EVP_DecryptFinal_ex", c.fecharDecifra) &&
                  base::resolverSimbolo(lib, "EVP_Digest", c.resumir) &&
                  base::resolverSimbolo(lib, "EVP_sha256", c.sha256) &&
                  base::resolverSimbolo(lib, "EVP_Q_mac", c.mac) &&
                  base::resolverSimbolo(lib, "RAND_bytes", c.bytesAleatorios);
  return ok ? &c : nullptr;
}

const CriptoDoCanal& cripto() {
  static const CriptoDoCanal* c = carregarCripto();
  if (!c) throw std::runtime_error(std::string("sem ") + ZEREZI_LIBCRYPTO);
  return *c;
}

constexpr std::size_t kNonce = 12;
constexpr std::size_t kTag = 16;
// A nonce of 12 bytes and the tag: anything shorter cannot be a seal.
constexpr std::size_t kMenorEnvelope = 34;

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)>;

Contexto contextoNovo() {
  const auto& c = cripto();
  Contexto ctx(c.novoContexto(), c.soltarContexto);
  if (!ctx) throw std::runtime_error("sem contexto de cifra");
  return ctx;
}

std::string sha256(std::string_view bytes) {
  const auto& c = cripto();
  unsigned char md[32];
  unsigned int n = 0;
  if (c.resumir(bytes.data(), bytes.size(), md, &n, c.sha256(), nullptr) != 1 || n != sizeof md)
    throw std::runtime_error("falha no SHA-256");
  return std::string(reinterpret_cast<const char*>(md), n);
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

std::string chaveDoCanal(std::string_view segredo) {
  return sha256(std::string(CanalExecutorCrypto::kRotuloDoCanal) + std::string(segredo));
}

const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

} // namespace

std::string CanalExecutorCrypto::base64Url(std::string_view bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = b;
  g_free(b);
  for (char& ch : r) ch = ch == '+' ? '-' : ch == '/' ? '_' : ch;
  while (!r.empty() && r.back() == '=') r.pop_back();
  return r;
}

std::string CanalExecutorCrypto::deBase64Url(std::string_view texto, bool* valido) {
  if (valido) *valido = false;
  // GLib's decoder skips what it does not know; the sender's text is checked here.
  std::string padrao(texto);
  for (char& ch : padrao) {
    if (ch == '-') ch = '+';
    else if (ch == '_') ch = '/';
    else if (!g_ascii_isalnum(ch)) return {};
  }
  if (padrao.size() % 4 == 1) return {};
  while (padrao.size() % 4) padrao.push_back('=');
  gsize n = 0;
  guchar* b = g_base64_decode(padrao.c_str(), &n);
  std::string r(reinterpret_cast<const char*>(b), n);
  g_free(b);
  if (valido) *valido = true;
  return r;
}

Selado CanalExecutorCrypto::cifrar(const nlohmann::ordered_json& objeto, std::string_view segredo) {
  const auto& c = cripto();
  const std::string texto = objeto.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  const std::string chave = chaveDoCanal(segredo);
  std::string nonce(kNonce, '\0');
  if (c.bytesAleatorios(u(nonce), static_cast<int>(kNonce)) != 1)
    throw std::runtime_error("sem fonte segura de números aleatórios");
  auto ctx = contextoNovo();
  std::string saida(texto.size() + kTag, '\0');
  int n = 0, fim = 0;
  if (c.iniciarCifra(ctx.get(), c.aesGcm(), nullptr, nullptr, nullptr) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonce), nullptr) != 1 ||
      c.iniciarCifra(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) != 1 ||
      c.cifrarParte(ctx.get(), u(saida), &n, u(texto), static_cast<int>(texto.size())) != 1 ||
      c.fecharCifra(ctx.get(), u(saida) + n, &fim) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag), u(saida) + n + fim) != 1)
    throw std::runtime_error("falha ao cifrar");
  saida.resize(static_cast<std::size_t>(n + fim) + kTag);
  return {base64Url(nonce), base64Url(saida)};
}

nlohmann::ordered_json CanalExecutorCrypto::decifrar(std::string_view nonce64, std::string_view cifrado64,
                                                     std::string_view segredo) {
  bool nonceOk = false, cifradoOk = false;
  const std::string nonce = deBase64Url(nonce64, &nonceOk);
  std::string cifrado = deBase64Url(cifrado64, &cifradoOk);
  if (!nonceOk || !cifradoOk || nonce.empty() || cifrado.size() < kMenorEnvelope)
    throw std::runtime_error("envelope inválido");
  const auto& c = cripto();
  const std::string chave = chaveDoCanal(segredo);
  std::string tag = cifrado.substr(cifrado.size() - kTag);
  cifrado.resize(cifrado.size() - kTag);
  auto ctx = contextoNovo();
  std::string texto(cifrado.size(), '\0');
  int n = 0, fim = 0;
  if (c.iniciarDecifra(ctx.get(), c.aesGcm(), nullptr, nullptr, nullptr) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      c.iniciarDecifra(ctx.get(), nullptr, nullptr, u(chave), u(nonce)) != 1 ||
      c.decifrarParte(ctx.get(), u(texto), &n, u(cifrado), static_cast<int>(cifrado.size())) != 1 ||
      c.controlar(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), u(tag)) != 1 ||
      c.fecharDecifra(ctx.get(), u(texto) + n, &fim) != 1)
    // No code: the sender learns only that the seal did not open.
    throw std::runtime_error("selo do canal não confere");
  texto.resize(static_cast<std::size_t>(n + fim));
  auto objeto = nlohmann::ordered_json::parse(texto, nullptr, false);
  if (!objeto.is_object()) throw std::runtime_error("payload inválido");
  return objeto;
}

std::string CanalExecutorCrypto::_chaveProva(std::string_view segredo) {
  return sha256(std::string(kRotuloDoPareamento) + std::string(segredo));
}

std::string CanalExecutorCrypto::prova(std::string_view texto, std::string_view segredo) {
  const auto& c = cripto();
  const std::string chave = _chaveProva(segredo);
  unsigned char md[32];
  size_t n = 0;
  if (!c.mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, chave.data(), chave.size(),
             reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), md, sizeof md, &n) ||
      n != sizeof md)
    throw std::runtime_error("falha no HMAC");
  return hex(std::string_view(reinterpret_cast<const char*>(md), n));
}

std::string CanalExecutorCrypto::digestCifrado(std::string_view texto) { return hex(sha256(texto)); }

} // namespace zerezi
