#pragma once
// Device keys and key envelopes of the shared prompt queues: X25519 key
// pairs, envelopes sealed to a device's public key under a scope (account,
// device, conversation, pairing, expiry, key digest) with HKDF-SHA-256 and
// AES-256-GCM, and base64url without padding. OpenSSL 3's EVP only.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

using Bytes = std::vector<std::uint8_t>;

// The one error of the envelopes; its text is "envelope de chave da fila inválido".
class ChaveDaFilaInvalida : public std::runtime_error {
public:
  ChaveDaFilaInvalida();
};

struct ParDeChaves {
  Bytes privada; // 32 bytes
  Bytes publica; // 32 bytes
};

// The scope of one key envelope; immutable.
class EscopoDaChaveDaFila {
public:
  EscopoDaChaveDaFila(std::string contaId, std::string aparelhoId, std::string conversaId, std::string pareamentoId,
                      std::int64_t expiraEmMs, std::string digestDaPublica);

  const std::string& contaId() const { return contaId_; }
  const std::string& aparelhoId() const { return aparelhoId_; }
  const std::string& conversaId() const { return conversaId_; }
  const std::string& pareamentoId() const { return pareamentoId_; }
  std::int64_t expiraEmMs() const { return expiraEmMs_; }
  const std::string& digestDaPublica() const { return digestDaPublica_; }

  // {protocol: 1, account_id, device_id, conversation_id, pairing_id,
  // expires_at_ms, public_key_digest}, in this order.
  nlohmann::ordered_json metadados() const;
  // The UTF-8 JSON list [label, account, device, conversation, pairing,
  // expiry, digest]: the HKDF info and the AEAD associated data.
  std::string autenticacao() const;
  // Raises ChaveDaFilaInvalida unless every id is 1–150 characters without
  // control characters, the digest is 64 lower-case hex digits and the
  // expiry lies after `agoraUs` and at most 7 days after it.
  void _validar(std::int64_t agoraUs) const;

private:
  std::string contaId_;
  std::string aparelhoId_;
  std::string conversaId_;
  std::string pareamentoId_;
  std::int64_t expiraEmMs_ = 0;
  std::string digestDaPublica_;
};

class ChavesDaFila {
public:
  static ParDeChaves novoPar();
  // 32 random bytes as b64 (43 characters).
  static std::string novoSegredo();
  static Bytes publicaDe(const Bytes& privada);
  // Lower-case hex SHA-256 of a 32-byte key that is not all zero.
  static std::string digestPublica(const Bytes& publica);
  static Bytes _derivar(const ParDeChaves& proprio, const Bytes& outraPublica, const EscopoDaChaveDaFila& escopo);
  // The envelope map: the scope's metadata and `envelope`.
  static nlohmann::ordered_json selar(const EscopoDaChaveDaFila& escopo, const Bytes& publicaDoDestino,
                                      std::string_view segredo);
  static std::string abrir(const EscopoDaChaveDaFila& escopo, const nlohmann::json& envelope, const Bytes& privada);
  // base64url without '='.
  static std::string b64(std::string_view bytes);
  static std::string b64(const Bytes& bytes);
  // Accepts ^[A-Za-z0-9_-]+={0,2}$ only; raises ChaveDaFilaInvalida.
  static Bytes deB64(std::string_view texto);

  // The clock of the scopes (microseconds since the epoch): _relogio(),
  // the wall clock unless a test moved it.
  static std::int64_t agoraUs();
  static std::function<std::int64_t()>& _relogio();
};

} // namespace zerezi
