#include "ia_local/ponte/ponte_cripto.hpp"

#include <sys/random.h>

#include <cerrno>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "sync/primitivas_cripto.hpp"

namespace zerezi {

namespace ponte_cripto_detalhe {

// Wire constants: both ends derive with exactly these bytes.
constexpr std::string_view kRotuloPareamento = "zp-par1";
constexpr std::string_view kRotuloResposta = "zp-resp1";
constexpr std::string_view kRotuloAparelho = "zp-apar-1";
constexpr std::string_view kSalDoAparelho = "zerezi-ponte-aparelho-v1";
constexpr std::string_view kRotuloApParaPc = "zerezi-ponte-sessao-ap>pc";
constexpr std::string_view kRotuloPcParaAp = "zerezi-ponte-sessao-pc>ap";
// Not in the base64url alphabet, so the computer id always ends before it.
constexpr std::string_view kSeparador = "|";

static_assert(kRotuloPareamento.size() == 7 && kRotuloResposta.size() == 8 && kRotuloAparelho.size() == 9);
static_assert(kSalDoAparelho.size() == 24 && kRotuloApParaPc.size() == 25 && kRotuloPcParaAp.size() == 25);
static_assert(kSeparador.size() == 1 && kRotuloApParaPc != kRotuloPcParaAp);

constexpr std::uint32_t kDoAparelho = 1;
constexpr std::uint32_t kDoPc = 2;

std::string rotulado(std::string_view rotulo, std::string_view pc, std::string_view ap) {
  std::string r;
  r.reserve(rotulo.size() + pc.size() + 1 + ap.size());
  r.append(rotulo).append(pc).append(kSeparador).append(ap);
  return r;
}

// Peers' texts may hold bytes that are not UTF-8; sealing never throws over them.
std::string compacto(const JsonDaPonte& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string nonceDaSessao(std::uint32_t direcao, std::uint64_t contador) {
  std::string n(primitivas::kNonceGcm, '\0');
  for (int i = 0; i < 4; ++i) n[std::size_t(i)] = char((direcao >> (8 * (3 - i))) & 0xff);
  for (int i = 0; i < 8; ++i) n[std::size_t(4 + i)] = char((contador >> (8 * (7 - i))) & 0xff);
  return n;
}

// The opened bytes as a JSON object; the plaintext is wiped either way.
JsonDaPonte objetoAberto(std::string& texto) {
  auto j = JsonDaPonte::parse(texto, nullptr, false);
  primitivas::apagar(texto);
  if (j.is_discarded() || !j.is_object()) throw PonteCifraErro();
  return j;
}

std::string abrirOuRecusar(std::string_view chave, std::string_view nonce, std::string_view aad,
                           std::string_view cifrado, std::string_view tag) {
  try {
    return primitivas::abrirGcm(chave, nonce, aad, cifrado, tag);
  } catch (const std::exception&) {
    throw PonteCifraErro();
  }
}

} // namespace ponte_cripto_detalhe

namespace pcd = ponte_cripto_detalhe;

ParDaPonte PonteCripto::novoPar() {
  auto par = primitivas::novoParX25519();
  return {std::move(par.privada), std::move(par.publica)};
}

std::string PonteCripto::publicaDe(std::string_view privada) { return primitivas::publicaX25519(privada); }

// The kernel's generator: an identity or a key made at start-up does not
// bring libcrypto into a window that never pairs.
std::string PonteCripto::aleatorio(std::size_t n) {
  std::string r(n, '\0');
  std::size_t lidos = 0;
  while (lidos < n) {
    const ssize_t k = ::getrandom(r.data() + lidos, n - lidos, 0);
    if (k < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom falhou");
    }
    lidos += static_cast<std::size_t>(k);
  }
  return r;
}

std::string PonteCripto::hkdf(std::string_view material, std::string_view info, std::string_view sal) {
  return primitivas::hkdfSha256(material, sal, info, 32);
}

std::string PonteCripto::derivar(std::string_view info, std::string_view privada, std::string_view publicaDoOutro,
                                 std::string_view sal) {
  if (publicaDoOutro.size() != primitivas::kChaveX25519) throw std::invalid_argument("chave pública inválida");
  // An empty private key would make the agreement pick a fresh one.
  if (privada.size() != primitivas::kChaveX25519) throw std::invalid_argument("chave privada inválida");
  primitivas::AcordoX25519 acordo;
  try {
    acordo = primitivas::acordoX25519(privada, publicaDoOutro);
  } catch (const std::runtime_error&) {
    // OpenSSL refuses keys of small order, whose secret is all zeros.
    throw std::invalid_argument("chave pública inválida");
  }
  unsigned char algum = 0;
  for (const char b : acordo.compartilhado) algum |= static_cast<unsigned char>(b);
  if (algum == 0) throw std::invalid_argument("chave pública inválida");
  return hkdf(acordo.compartilhado, info, sal);
}

std::string PonteCripto::chaveDoPareamento(std::string_view ap, std::string_view privada, std::string_view pc,
                                           std::string_view publicaDoOutro, std::string_view segredoDoConvite) {
  return derivar(pcd::rotulado(pcd::kRotuloPareamento, pc, ap), privada, publicaDoOutro, segredoDoConvite);
}

std::string PonteCripto::segredoDoAparelho(std::string_view ap, std::string_view privada, std::string_view pc,
                                           std::string_view publicaDoOutro) {
  return derivar(pcd::rotulado(pcd::kRotuloAparelho, pc, ap), privada, publicaDoOutro, pcd::kSalDoAparelho);
}

std::string PonteCripto::aadDoPareamento(std::string_view pc, std::string_view ap) {
  return pcd::rotulado(pcd::kRotuloPareamento, pc, ap);
}

std::string PonteCripto::aadDaResposta(std::string_view pc, std::string_view ap) {
  return pcd::rotulado(pcd::kRotuloResposta, pc, ap);
}

std::string PonteCripto::selar(std::string_view chave, const JsonDaPonte& objeto, std::string_view aad) {
  std::string texto = pcd::compacto(objeto);
  std::string selado;
  try {
    selado = primitivas::aleatorios(primitivas::kNonceGcm);
    selado += primitivas::selarGcm(chave, selado, aad, texto);
  } catch (...) {
    primitivas::apagar(texto);
    throw;
  }
  primitivas::apagar(texto);
  return primitivas::b64(selado);
}

JsonDaPonte PonteCripto::abrir(std::string_view chave, std::string_view selado, std::string_view aad) {
  std::string bytes;
  if (!primitivas::deB64(selado, bytes) || bytes.size() < primitivas::kNonceGcm + primitivas::kTagGcm)
    throw PonteCifraErro();
  const std::string_view b = bytes;
  const auto cifrado = b.substr(primitivas::kNonceGcm, b.size() - primitivas::kNonceGcm - primitivas::kTagGcm);
  auto texto = pcd::abrirOuRecusar(chave, b.substr(0, primitivas::kNonceGcm), aad, cifrado,
                                   b.substr(b.size() - primitivas::kTagGcm));
  return pcd::objetoAberto(texto);
}

SessaoCifrada::SessaoCifrada(std::string_view nc, std::string_view ns, std::string_view segredo, bool ehPc)
    : direcaoEnvio_(ehPc ? pcd::kDoPc : pcd::kDoAparelho), direcaoRecepcao_(ehPc ? pcd::kDoAparelho : pcd::kDoPc) {
  // The device's nonce comes first on both ends.
  std::string sal;
  sal.reserve(nc.size() + ns.size());
  sal.append(nc).append(ns);
  auto doAparelho = PonteCripto::hkdf(segredo, pcd::kRotuloApParaPc, sal);
  auto doPc = PonteCripto::hkdf(segredo, pcd::kRotuloPcParaAp, sal);
  chaveEnvio_ = ehPc ? std::move(doPc) : std::move(doAparelho);
  chaveRecepcao_ = ehPc ? std::move(doAparelho) : std::move(doPc);
}

SessaoCifrada::~SessaoCifrada() {
  primitivas::apagar(chaveEnvio_);
  primitivas::apagar(chaveRecepcao_);
}

void SessaoCifrada::selarEEnviar(const JsonDaPonte& objeto, const std::function<void(std::string)>& enviar) {
  enviar(selar(objeto));
}

std::string SessaoCifrada::selar(const JsonDaPonte& objeto) {
  if (contadorEnvio_ == std::numeric_limits<std::uint64_t>::max()) throw std::runtime_error("sessão esgotada");
  const auto c = contadorEnvio_ + 1;
  std::string texto = pcd::compacto(objeto);
  std::string selado;
  try {
    selado = primitivas::selarGcm(chaveEnvio_, pcd::nonceDaSessao(direcaoEnvio_, c), {}, texto);
  } catch (...) {
    primitivas::apagar(texto);
    throw;
  }
  primitivas::apagar(texto);
  // The nonce is spent once a text exists: never seal under it again, even
  // when handing the text over fails afterwards.
  contadorEnvio_ = c;
  return primitivas::b64(selado);
}

JsonDaPonte SessaoCifrada::abrir(std::string_view selado) {
  std::string bytes;
  if (!primitivas::deB64(selado, bytes) || bytes.size() < primitivas::kTagGcm ||
      contadorRecepcao_ == std::numeric_limits<std::uint64_t>::max())
    throw PonteCifraErro();
  const auto c = contadorRecepcao_ + 1;
  const std::string_view b = bytes;
  auto texto = pcd::abrirOuRecusar(chaveRecepcao_, pcd::nonceDaSessao(direcaoRecepcao_, c), {},
                                   b.substr(0, b.size() - primitivas::kTagGcm), b.substr(b.size() - primitivas::kTagGcm));
  auto j = pcd::objetoAberto(texto);
  contadorRecepcao_ = c;
  return j;
}

} // namespace zerezi
