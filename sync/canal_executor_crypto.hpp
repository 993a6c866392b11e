#pragma once
// The seal and the proofs of the executor channel, shared with the paired
// web panel: AES-256-GCM under the SHA-256 of a channel label and the
// pairing secret, HMAC-SHA-256 under the SHA-256 of a pairing label and the
// secret, base64url without padding. libcrypto is opened on first use.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct Selado {
  std::string nonce;
  std::string ciphertext; // the ciphertext followed by its 16-byte tag
};

class CanalExecutorCrypto {
public:
  static constexpr const char* kRotuloDoCanal = "zerezi-canal-executor-v1";
  // Also the key of the shared queues' proofs: one pairing, one proof key.
  static constexpr const char* kRotuloDoPareamento = "zerezi-pareamento-v1";
  // What a proof is for.
  static constexpr const char* kEtiquetaDaConsulta = "poll";
  static constexpr const char* kEtiquetaDoResultado = "result";

  static Selado cifrar(const nlohmann::ordered_json& objeto, std::string_view segredo);
  // Raises std::runtime_error "envelope inválido" (shorter than 34 bytes or
  // not base64url), "payload inválido" (not a JSON object) or a plain failure
  // for a tag that does not verify.
  static nlohmann::ordered_json decifrar(std::string_view nonce, std::string_view ciphertext, std::string_view segredo);
  // Lower-case hex HMAC-SHA-256 of `texto` under _chaveProva(segredo).
  static std::string prova(std::string_view texto, std::string_view segredo);
  static std::string _chaveProva(std::string_view segredo);
  // Lower-case hex SHA-256 of the text's characters.
  static std::string digestCifrado(std::string_view texto);

  static std::string base64Url(std::string_view bytes);
  // Empty for a text that is not base64url.
  static std::string deBase64Url(std::string_view texto, bool* valido = nullptr);
};

} // namespace zerezi
