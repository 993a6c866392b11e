#pragma once
// The few primitives of the executor channel and the queue keys, over
// OpenSSL 3's EVP, with libcrypto opened on first use: a window that never
// pairs keeps it out of its memory. Bytes travel as std::string; every
// failure is a std::runtime_error that names the step, never the bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace zerezi::primitivas {

inline constexpr std::size_t kNonceGcm = 12;
inline constexpr std::size_t kTagGcm = 16;
inline constexpr std::size_t kChaveX25519 = 32;
inline constexpr std::size_t kChaveEd25519 = 32;
inline constexpr std::size_t kAssinaturaEd25519 = 64;

std::string sha256(std::string_view bytes);
// SHA-256 fed in parts (a file as it arrives); one thread at a time.
class Sha256EmPartes {
public:
  Sha256EmPartes();
  ~Sha256EmPartes();
  Sha256EmPartes(const Sha256EmPartes&) = delete;
  Sha256EmPartes& operator=(const Sha256EmPartes&) = delete;
  void somar(const void* bytes, std::size_t n);
  // Lower-case hexadecimal; takes no more parts after it.
  std::string fechar();

private:
  void* ctx_ = nullptr;
};
// Lower-case hexadecimal.
std::string hex(std::string_view bytes);
std::string hmacSha256(std::string_view chave, std::string_view mensagem);
std::string aleatorios(std::size_t n);
// Overwrites the bytes where they lie (explicit_bzero): keys and shared
// secrets leave no copy in freed memory.
void apagar(std::string& bytes);
void apagar(void* bytes, std::size_t n);

// Ciphertext followed by the tag.
std::string selarGcm(std::string_view chave, std::string_view nonce, std::string_view aad, std::string_view texto);
// Raises "selo não confere" when the tag does not verify.
std::string abrirGcm(std::string_view chave, std::string_view nonce, std::string_view aad, std::string_view cifrado,
                     std::string_view tag);

struct ParX25519 {
  std::string privada;
  std::string publica;
};
ParX25519 novoParX25519();
std::string publicaX25519(std::string_view privada);
// One key object does both halves: this side's public key and the shared
// secret (wiped with the record). An empty `privada` takes a fresh
// ephemeral key.
struct AcordoX25519 {
  std::string publicaPropria;
  std::string compartilhado;
  AcordoX25519() = default;
  AcordoX25519(AcordoX25519&&) = default;
  AcordoX25519& operator=(AcordoX25519&&) = default;
  ~AcordoX25519();
};
AcordoX25519 acordoX25519(std::string_view privada, std::string_view publicaDoOutro);
std::string hkdfSha256(std::string_view material, std::string_view sal, std::string_view info, std::size_t n);
// PBKDF2-HMAC-SHA256; slow by design, so callers keep it off the main loop.
std::string pbkdf2Sha256(std::string_view senha, std::string_view sal, int iteracoes, std::size_t n);

// base64url (RFC 4648's URL alphabet) without '='.
std::string b64(std::string_view bytes);
// The strict reading: that alphabet only, then at most the '=' the length
// needs; false for anything else.
bool deB64(std::string_view texto, std::string& saida);
// The standard alphabet ("+/") with its '=' padding, strictly as above.
std::string b64Padrao(std::string_view bytes);
bool deB64Padrao(std::string_view texto, std::string& saida);

// Ed25519 over the exact bytes; false for a key or signature of the wrong
// size, or one that does not verify.
bool verificarEd25519(std::string_view publica, std::string_view mensagem, std::string_view assinatura);

// Wipes a key's bytes when it goes out of scope.
struct Apagando {
  std::string bytes;
  Apagando() = default;
  explicit Apagando(std::string b) : bytes(std::move(b)) {}
  Apagando(const Apagando&) = delete;
  Apagando& operator=(const Apagando&) = delete;
  ~Apagando() { apagar(bytes); }
};

} // namespace zerezi::primitivas
