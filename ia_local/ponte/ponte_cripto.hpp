#pragma once
// The bridge's seals: X25519 agreement, HKDF-SHA-256 and AES-256-GCM, the
// pairing seal with a random nonce and the session seal with counters.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ia_local/ponte/ponte_protocolo.hpp"

namespace zerezi {

struct ParDaPonte {
  std::string privada; // 32-byte seed, stored as is
  std::string publica;
};

struct PonteCripto {
  static ParDaPonte novoPar();
  static std::string publicaDe(std::string_view privada);
  static std::string aleatorio(std::size_t n);
  static std::string hkdf(std::string_view material, std::string_view info, std::string_view sal);
  // Raises std::invalid_argument "chave pública inválida" (and "chave
  // privada inválida" for an own key that is not 32 bytes).
  static std::string derivar(std::string_view info, std::string_view privada, std::string_view publicaDoOutro,
                             std::string_view sal);
  static std::string chaveDoPareamento(std::string_view ap, std::string_view privada, std::string_view pc,
                                       std::string_view publicaDoOutro, std::string_view segredoDoConvite);
  static std::string segredoDoAparelho(std::string_view ap, std::string_view privada, std::string_view pc,
                                       std::string_view publicaDoOutro);
  // Associated data of the device's "parear" seal and of the computer's answer.
  static std::string aadDoPareamento(std::string_view pc, std::string_view ap);
  static std::string aadDaResposta(std::string_view pc, std::string_view ap);
  static std::string selar(std::string_view chave, const JsonDaPonte& objeto, std::string_view aad);
  // Raises PonteCifraErro.
  static JsonDaPonte abrir(std::string_view chave, std::string_view selado, std::string_view aad);
};

// One session's keys and counters. Sealing and opening run on the one
// loop, synchronously, so counters follow the order of the lines.
class SessaoCifrada {
public:
  // `nc` and `ns` are the raw 16-byte nonces of the hello lines (not b64).
  SessaoCifrada(std::string_view nc, std::string_view ns, std::string_view segredo, bool ehPc);
  ~SessaoCifrada();
  SessaoCifrada(const SessaoCifrada&) = delete;
  SessaoCifrada& operator=(const SessaoCifrada&) = delete;

  // Seals the next payload and hands it to `enviar` in the same step.
  void selarEEnviar(const JsonDaPonte& objeto, const std::function<void(std::string)>& enviar);
  std::string selar(const JsonDaPonte& objeto);
  // Raises PonteCifraErro; a failure consumes no counter.
  JsonDaPonte abrir(std::string_view selado);

private:
  std::string chaveEnvio_;
  std::string chaveRecepcao_;
  std::uint32_t direcaoEnvio_;
  std::uint32_t direcaoRecepcao_;
  std::uint64_t contadorEnvio_ = 0;
  std::uint64_t contadorRecepcao_ = 0;
};

} // namespace zerezi
