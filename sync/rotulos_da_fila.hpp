#pragma once
// The fixed labels mixed into the channel's keys, its proofs, the queue-key
// envelopes and the signed queue requests. Every device must use these same
// bytes: changing one cuts this device off from the others.
#include <string_view>

namespace zerezi::rotulos_da_fila {

// Prefix of the secret whose SHA-256 is the AES-256 key of sealed texts.
inline constexpr std::string_view kCanal = "zerezi-executor-channel/v1|";
// Prefix of the secret whose SHA-256 is the HMAC key of proofs.
inline constexpr std::string_view kProva = "zerezi-executor-pairing/v1|";
// HKDF salt, first element of an envelope's scope, the envelope's domain.
inline constexpr std::string_view kChaveDaFila = "zerezi-prompt-queue-key/v1";
// Put before a pairing's content key to seal items; begins the signed
// queue request's canonical text.
inline constexpr std::string_view kItem = "zerezi-queue/v1|";

static_assert(kCanal.size() == 27 && kCanal.back() == '|');
static_assert(kProva.size() == 27 && kProva.back() == '|');
static_assert(kChaveDaFila.size() == 26);
static_assert(kItem.size() == 16 && kItem.back() == '|');

} // namespace zerezi::rotulos_da_fila
