#pragma once
// The inbox's cryptography: texts sealed in the per-account store, the
// device's X25519 key, the envelopes the service seals for this device, and
// the 32-byte secrets kept in the keyring (or, with no secret service on the
// bus, in a side file of mode 0600).
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// Every failure to open an envelope; it says nothing more.
class EnvelopeInvalido : public std::runtime_error {
public:
  EnvelopeInvalido() : std::runtime_error("envelope cifrado inválido") {}
  static const EnvelopeInvalido& instancia();
};

// The keyring answered but would not give the secret (locked, refused): the
// caller stays closed and asks again later; no new secret is made over it.
class SegredoInacessivel : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class CriptoMensagens {
public:
  // HKDF of the envelope key: salt, and the info's prefix before the device id.
  static constexpr std::string_view kSalDoEnvelope = "tulmar-bexoquidi/v1";
  static constexpr std::string_view kRotuloDaFila = "fila|";
  static constexpr std::size_t kMinimoLocal = 28;
  static constexpr std::size_t kMinimoDoEnvelope = 60;

  // n bytes from the system's secure source.
  static std::string aleatorio(std::size_t n);

  // base64url without '=' (the text form of every byte string here).
  static std::string emTexto(std::string_view bytes);
  // Pads with '=' as needed; false when it does not decode.
  static bool deTexto(std::string_view texto, std::string& bytes);

  // "" for "". The store calls the synchronous forms from its worker.
  static std::string selar(std::string_view chave, std::string_view texto);
  // "" for "" and for anything that does not open; never raises.
  static std::string abrir(std::string_view chave, std::string_view selado) noexcept;

  static base::Tarefa<std::string> selarLocal(std::string chave, std::string texto);
  static base::Tarefa<std::string> abrirLocal(std::string chave, std::string selado);
  // The raw 32-byte X25519 public key of a 32-byte seed.
  static base::Tarefa<std::string> publicaDe(std::string semente);
  // The event object; EnvelopeInvalido for every failure.
  static base::Tarefa<nlohmann::json> abrirEnvelope(std::string aparelho, std::string envelope,
                                                    std::string semente);
  static nlohmann::json abrirEnvelopeAgora(std::string_view aparelho, std::string_view envelope,
                                           std::string_view semente);

  // The service's side, for the fake service and tests: `evento` (JSON text)
  // sealed for the device with that id and public key.
  static std::string selarEnvelope(std::string_view aparelho, std::string_view publicaDoAparelho,
                                   std::string_view evento);
};

// The 32-byte secret kept under `nome` in the keyring, or in `arquivoLateral`
// when no secret service answers; made and kept on first use.
// Raises SegredoInacessivel when the keyring answers but refuses.
base::Tarefa<std::string> segredo32DoAparelho(std::string nome, std::string arquivoLateral);

} // namespace zerezi
