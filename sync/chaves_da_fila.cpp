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

// Wipes a key held in Bytes on every way out of its scope.
struct ChavesApagaAoSair {
  Bytes& bytes;
  ~ChavesApagaAoSair() { primitivas::apagar(bytes.data(), bytes.size()); }
};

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

// HKDF-SHA-256 of the shared secret: salt the queue-key label, info the
// scope's authentication list.
Bytes chavesDoAcordo(const primitivas::AcordoX25519& acordo, const EscopoDaChaveDaFila& escopo) {
  const std::string info = escopo.autenticacao();
  const auto& segredo = acordo.compartilhado;
  if (std::all_of(segredo.begin(), segredo.end(), [](char c) { return c == 0; })) throw ChaveDaFilaInvalida();
  return chavesOuInvalida([&] {
    primitivas::Apagando chave(primitivas::hkdfSha256(segredo, rotulos_da_fila::kChaveDaFila, info, 32));
    return chavesBytes(chave.bytes);
  });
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
  const auto acordo =
      chavesOuInvalida([&] { return primitivas::acordoX25519(chavesVista(proprio.privada), chavesVista(outraPublica)); });
  return chavesDoAcordo(acordo, escopo);
}

nlohmann::ordered_json ChavesDaFila::selar(const EscopoDaChaveDaFila& escopo, const Bytes& publicaDoDestino,
                                           std::string_view segredo) {
  return chavesOuInvalida([&] {
    escopo._validar(agoraUs());
    if (digestPublica(publicaDoDestino) != escopo.digestDaPublica()) throw ChaveDaFilaInvalida();
    if (!chavesSegredoValido(segredo)) throw ChaveDaFilaInvalida();
    // The ephemeral pair lives only inside the agreement.
    const auto acordo = primitivas::acordoX25519({}, chavesVista(publicaDoDestino));
    Bytes chave = chavesDoAcordo(acordo, escopo);
    const ChavesApagaAoSair apagaChave{chave};
    const std::string_view chaveBytes = chavesVista(chave);
    primitivas::Apagando aberto(nlohmann::ordered_json{{"domain", std::string(rotulos_da_fila::kChaveDaFila)},
                                                       {"secret", std::string(segredo)}}
                                    .dump());
    const std::string nonce = primitivas::aleatorios(primitivas::kNonceGcm);
    const std::string selado = primitivas::selarGcm(chaveBytes, nonce, escopo.autenticacao(), aberto.bytes);
    std::string junto;
    junto.reserve(acordo.publicaPropria.size() + nonce.size() + selado.size());
    junto.append(acordo.publicaPropria).append(nonce).append(selado);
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
    if (privada.size() != primitivas::kChaveX25519) throw ChaveDaFilaInvalida();
    const auto texto = envelope.find("envelope");
    if (texto == envelope.end() || !texto->is_string()) throw ChaveDaFilaInvalida();
    const auto& envelope64 = texto->get_ref<const std::string&>();
    if (envelope64.size() > kChavesMaiorEnvelope) throw ChaveDaFilaInvalida();
    const Bytes junto = deB64(envelope64);
    if (junto.size() < kChavesMenorSelo) throw ChaveDaFilaInvalida();
    // One key object gives this device's public half, checked against the
    // scope, and the agreement with the sender's ephemeral key.
    const std::string_view todo = chavesVista(junto);
    const auto acordo = primitivas::acordoX25519(chavesVista(privada), todo.substr(0, primitivas::kChaveX25519));
    if (digestPublica(chavesBytes(acordo.publicaPropria)) != escopo.digestDaPublica()) throw ChaveDaFilaInvalida();
    Bytes chave = chavesDoAcordo(acordo, escopo);
    const ChavesApagaAoSair apagaChave{chave};
    const std::string_view nonce = todo.substr(32, primitivas::kNonceGcm);
    const std::string_view cifrado = todo.substr(44, todo.size() - 44 - primitivas::kTagGcm);
    primitivas::Apagando aberto(primitivas::abrirGcm(chavesVista(chave), nonce, escopo.autenticacao(), cifrado,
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

std::string ChavesDaFila::b64(std::string_view bytes) { return primitivas::b64(bytes); }

std::string ChavesDaFila::b64(const Bytes& bytes) { return primitivas::b64(chavesVista(bytes)); }

Bytes ChavesDaFila::deB64(std::string_view texto) {
  std::string bytes;
  if (!primitivas::deB64(texto, bytes)) throw ChaveDaFilaInvalida();
  return chavesBytes(bytes);
}

} // namespace zerezi
