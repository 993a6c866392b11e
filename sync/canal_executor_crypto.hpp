#pragma once
// The seal and the proofs of the executor channel, shared with the paired
// web panel and the shared prompt queues: AES-256-GCM under the SHA-256 of
// the channel label and a secret, HMAC-SHA-256 under the SHA-256 of the
// proof label and the secret, base64url without padding. The labels are
// those of sync/rotulos_da_fila.hpp.
#include <stdexcept>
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
  // What a channel proof is for; the panel speaks the same words.
  static constexpr const char* kEtiquetaDaConsulta = "poll";
  static constexpr const char* kEtiquetaDoResultado = "result";

  static Selado cifrar(const nlohmann::ordered_json& objeto, std::string_view segredo);
  // Raises ErroDeFormatoDoCanal "envelope inválido" (fewer than 17 bytes, or
  // not base64url) or "payload inválido" (not a JSON object), and a plain
  // std::runtime_error for a tag that does not verify.
  static nlohmann::ordered_json decifrar(std::string_view nonce, std::string_view ciphertext, std::string_view segredo);
  // Lower-case hex HMAC-SHA-256 of `texto` under _chaveProva(segredo).
  static std::string prova(std::string_view texto, std::string_view segredo);
  // Lower-case hex SHA-256 of an ASCII text; any other text raises
  // ErroDeFormatoDoCanal.
  static std::string digestCifrado(std::string_view texto);

  // 32 bytes each: SHA-256 of the channel (proof) label followed by the secret.
  static std::string _chaveCifra(std::string_view segredo);
  static std::string _chaveProva(std::string_view segredo);
  // SHA-256 of `rotulo` followed by `valor`.
  static std::string _digest(std::string_view rotulo, std::string_view valor);
  // base64url with or without its '=' padding; ErroDeFormatoDoCanal
  // "envelope inválido" when it is not one.
  static std::string _unb64(std::string_view texto);
};

// A sealed text or digest input that is not of the channel's form.
class ErroDeFormatoDoCanal : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

} // namespace zerezi
