#include "sync/chaves_da_fila.hpp"

#include <glib.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "sync/primitivas_cripto.hpp"
#include "sync/rotulos_da_fila.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kChavesMaiorId = 150;
constexpr std::int64_t kChavesSeteDiasUs = 604'800'000'000;
constexpr std::size_t kChavesMenorSegredo = 32;
constexpr std::size_t kChavesMaiorSegredo = 512;
constexpr std::size_t kChavesMaiorEnvelope = 2048;
// Ephemeral public key, nonce and tag, and at least one byte of text.
constexpr std::size_t kChavesMenorSelo = primitivas::kChaveX25519 + primitivas::kNonceGcm + primitivas::kTagGcm + 1;

constexpr char kChavesAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> chavesTabelaInversa() {
  std::array<std::int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kChavesAlfabeto[i])] = static_cast<std::int8_t>(i);
  return t;
}
constexpr auto kChavesInversa = chavesTabelaInversa();

std::string_view chavesVista(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }
Bytes chavesBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Characters as the other devices count them: UTF-16 units of valid UTF-8.
std::size_t chavesCaracteres(std::string_view texto) {
  if (!g_utf8_validate(texto.data(), static_cast<gssize>(texto.size()), nullptr)) throw ChaveDaFilaInvalida();
  return base::comprimentoUtf16(texto);
}

bool chavesIdValido(const std::string& id) {
  if (id.empty() || std::any_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return false;
  return chavesCaracteres(id) <= kChavesMaiorId;
}

bool chavesDigestValido(const std::string& d) {
  return d.size() == 64 &&
         std::all_of(d.begin(), d.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool chavesSegredoValido(std::string_view segredo) {
  const auto n = chavesCaracteres(segredo);
  return n >= kChavesMenorSegredo && n <= kChavesMaiorSegredo;
}

// Whatever fails inside a seal or an opening leaves as the one envelope error.
template <typename F>
auto chavesOuInvalida(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const ChaveDaFilaInvalida&) {
    throw;
  } catch (const std::exception&) {
    throw ChaveDaFilaInvalida();
  }
}

} // namespace

ChaveDaFilaInvalida::ChaveDaFilaInvalida() : std::runtime_error("envelope de chave da fila inválido") {}

EscopoDaChaveDaFila::EscopoDaChaveDaFila(std::string contaId, std::string aparelhoId, std::string conversaId,
                                         std::string pareamentoId, std::int64_t expiraEmMs, std::string digestDaPublica)
    : contaId_(std::move(contaId)), aparelhoId_(std::move(aparelhoId)), conversaId_(std::move(conversaId)),
      pareamentoId_(std::move(pareamentoId)), expiraEmMs_(expiraEmMs), digestDaPublica_(std::move(digestDaPublica)) {}

nlohmann::ordered_json EscopoDaChaveDaFila::metadados() const {
  return nlohmann::ordered_json{{"protocol", 1},
                                {"account_id", contaId_},
                                {"device_id", aparelhoId_},
                                {"conversation_id", conversaId_},
                                {"pairing_id", pareamentoId_},
                                {"expires_at_ms", expiraEmMs_},
                                {"public_key_digest", digestDaPublica_}};
}

std::string EscopoDaChaveDaFila::autenticacao() const {
  const auto lista = nlohmann::json::array({std::string(rotulos_da_fila::kChaveDaFila), contaId_, aparelhoId_,
                                            conversaId_, pareamentoId_, expiraEmMs_, digestDaPublica_});
  // Text that is not UTF-8 has no JSON form the other devices would agree on.
  return chavesOuInvalida([&] { return lista.dump(); });
}

void EscopoDaChaveDaFila::_validar(std::int64_t agoraUs) const {
  for (const auto* id : {&contaId_, &aparelhoId_, &conversaId_, &pareamentoId_})
    if (!chavesIdValido(*id)) throw ChaveDaFilaInvalida();
  if (!chavesDigestValido(digestDaPublica_)) throw ChaveDaFilaInvalida();
  // In microseconds, as the expiry is compared on every device.
  if (expiraEmMs_ > (INT64_MAX - kChavesSeteDiasUs) / 1000) throw ChaveDaFilaInvalida();
  const std::int64_t expiraUs = expiraEmMs_ * 1000;
  if (expiraUs <= agoraUs || expiraUs - agoraUs > kChavesSeteDiasUs) throw ChaveDaFilaInvalida();
}

std::function<std::int64_t()>& ChavesDaFila::_relogio() {
  static std::function<std::int64_t()> relogio = [] { return std::int64_t(g_get_real_time()); };
  return relogio;
}

std::int64_t ChavesDaFila::agoraUs() { return _relogio()(); }

ParDeChaves ChavesDaFila::novoPar() {
  auto par = chavesOuInvalida([] { return primitivas::novoParX25519(); });
  ParDeChaves r{chavesBytes(par.privada), chavesBytes(par.publica)};
  primitivas::apagar(par.privada);
  return r;
}

std::string ChavesDaFila::novoSegredo() {
  primitivas::Apagando bytes(chavesOuInvalida([] { return primitivas::aleatorios(32); }));
  return b64(std::string_view(bytes.bytes));
}

Bytes ChavesDaFila::publicaDe(const Bytes& privada) {
  if (privada.size() != primitivas::kChaveX25519) throw ChaveDaFilaInvalida();
  return chavesBytes(chavesOuInvalida([&] { return primitivas::publicaX25519(chavesVista(privada)); }));
}

std::string ChavesDaFila::digestPublica(const Bytes& publica) {
  if (publica.size() != primitivas::kChaveX25519 ||
      std::all_of(publica.begin(), publica.end(), [](std::uint8_t b) { return b == 0; }))
    throw ChaveDaFilaInvalida();
  return chavesOuInvalida([&] { return primitivas::hex(primitivas::sha256(chavesVista(publica))); });
}

Bytes ChavesDaFila::_derivar(const ParDeChaves& proprio, const Bytes& outraPublica, const EscopoDaChaveDaFila& escopo) {
  if (outraPublica.size() != primitivas::kChaveX25519) throw ChaveDaFilaInvalida();
  const std::string info = escopo.autenticacao();
  return chavesOuInvalida([&] {
    const primitivas::Apagando compartilhado(
        primitivas::acordoX25519(chavesVista(proprio.privada), chavesVista(outraPublica)));
    if (std::all_of(compartilhado.bytes.begin(), compartilhado.bytes.end(), [](char c) { return c == 0; }))
      throw ChaveDaFilaInvalida();
    primitivas::Apagando chave(primitivas::hkdfSha256(compartilhado.bytes, rotulos_da_fila::kChaveDaFila, info, 32));
    return chavesBytes(chave.bytes);
  });
}

nlohmann::ordered_json ChavesDaFila::selar(const EscopoDaChaveDaFila& escopo, const Bytes& publicaDoDestino,
                                           std::string_view segredo) {
  return chavesOuInvalida([&] {
    escopo._validar(agoraUs());
    if (digestPublica(publicaDoDestino) != escopo.digestDaPublica()) throw ChaveDaFilaInvalida();
    if (!chavesSegredoValido(segredo)) throw ChaveDaFilaInvalida();
    ParDeChaves efemero = novoPar();
    Bytes chave = _derivar(efemero, publicaDoDestino, escopo);
    primitivas::Apagando chaveBytes(std::string(chavesVista(chave)));
    std::fill(chave.begin(), chave.end(), 0);
    std::fill(efemero.privada.begin(), efemero.privada.end(), 0);
    primitivas::Apagando aberto(nlohmann::ordered_json{{"domain", std::string(rotulos_da_fila::kChaveDaFila)},
                                                       {"secret", std::string(segredo)}}
                                    .dump());
    const std::string nonce = primitivas::aleatorios(primitivas::kNonceGcm);
    const std::string selado = primitivas::selarGcm(chaveBytes.bytes, nonce, escopo.autenticacao(), aberto.bytes);
    std::string junto;
    junto.reserve(efemero.publica.size() + nonce.size() + selado.size());
    junto.append(chavesVista(efemero.publica)).append(nonce).append(selado);
    auto envelope = escopo.metadados();
    envelope["envelope"] = b64(std::string_view(junto));
    return envelope;
  });
}

std::string ChavesDaFila::abrir(const EscopoDaChaveDaFila& escopo, const nlohmann::json& envelope,
                                const Bytes& privada) {
  return chavesOuInvalida([&] {
    escopo._validar(agoraUs());
    if (!envelope.is_object()) throw ChaveDaFilaInvalida();
    const auto metadados = escopo.metadados();
    for (const auto& [chave, valor] : metadados.items()) {
      const auto it = envelope.find(chave);
      // A number must stay the same integer; texts compare as texts.
      if (it == envelope.end() || it->type() == nlohmann::json::value_t::number_float ||
          it->is_number() != valor.is_number() || *it != nlohmann::json(valor))
        throw ChaveDaFilaInvalida();
    }
    if (digestPublica(publicaDe(privada)) != escopo.digestDaPublica()) throw ChaveDaFilaInvalida();
    const auto texto = envelope.find("envelope");
    if (texto == envelope.end() || !texto->is_string()) throw ChaveDaFilaInvalida();
    const auto& envelope64 = texto->get_ref<const std::string&>();
    if (envelope64.size() > kChavesMaiorEnvelope) throw ChaveDaFilaInvalida();
    const Bytes junto = deB64(envelope64);
    if (junto.size() < kChavesMenorSelo) throw ChaveDaFilaInvalida();
    ParDeChaves proprio{privada, {}};
    Bytes chave = _derivar(proprio, Bytes(junto.begin(), junto.begin() + 32), escopo);
    std::fill(proprio.privada.begin(), proprio.privada.end(), 0);
    const primitivas::Apagando chaveBytes(std::string(chavesVista(chave)));
    std::fill(chave.begin(), chave.end(), 0);
    const std::string_view todo = chavesVista(junto);
    const std::string_view nonce = todo.substr(32, primitivas::kNonceGcm);
    const std::string_view cifrado = todo.substr(44, todo.size() - 44 - primitivas::kTagGcm);
    primitivas::Apagando aberto(primitivas::abrirGcm(chaveBytes.bytes, nonce, escopo.autenticacao(), cifrado,
                                                     todo.substr(todo.size() - primitivas::kTagGcm)));
    const auto objeto = nlohmann::json::parse(aberto.bytes, nullptr, false);
    if (!objeto.is_object()) throw ChaveDaFilaInvalida();
    const auto dominio = objeto.find("domain");
    const auto segredo = objeto.find("secret");
    if (dominio == objeto.end() || *dominio != std::string(rotulos_da_fila::kChaveDaFila) || segredo == objeto.end() ||
        !segredo->is_string() || !chavesSegredoValido(segredo->get_ref<const std::string&>()))
      throw ChaveDaFilaInvalida();
    return segredo->get<std::string>();
  });
}

std::string ChavesDaFila::b64(std::string_view bytes) {
  std::string r;
  r.reserve((bytes.size() * 4 + 2) / 3);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
    const char quatro[4] = {kChavesAlfabeto[v >> 18], kChavesAlfabeto[(v >> 12) & 63], kChavesAlfabeto[(v >> 6) & 63],
                            kChavesAlfabeto[v & 63]};
    r.append(quatro, 4);
  }
  if (const std::size_t resto = bytes.size() - i) {
    std::uint32_t v = std::uint32_t(p[i]) << 16;
    if (resto == 2) v |= std::uint32_t(p[i + 1]) << 8;
    r.push_back(kChavesAlfabeto[v >> 18]);
    r.push_back(kChavesAlfabeto[(v >> 12) & 63]);
    if (resto == 2) r.push_back(kChavesAlfabeto[(v >> 6) & 63]);
  }
  return r;
}

std::string ChavesDaFila::b64(const Bytes& bytes) { return b64(chavesVista(bytes)); }

Bytes ChavesDaFila::deB64(std::string_view texto) {
  std::size_t n = texto.size();
  while (n > 0 && texto[n - 1] == '=') --n;
  const std::size_t iguais = texto.size() - n;
  // ^[A-Za-z0-9_-]+={0,2}$, and the padding no longer than the data needs.
  if (n == 0 || iguais > 2 || n % 4 == 1 || (iguais > 0 && iguais > (4 - n % 4) % 4)) throw ChaveDaFilaInvalida();
  Bytes r;
  r.reserve(n * 3 / 4);
  std::uint32_t acumulado = 0;
  int bits = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int8_t v = kChavesInversa[static_cast<unsigned char>(texto[i])];
    if (v < 0) throw ChaveDaFilaInvalida();
    acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      r.push_back(static_cast<std::uint8_t>(acumulado >> bits));
      acumulado &= (1u << bits) - 1;
    }
  }
  return r;
}

} // namespace zerezi
