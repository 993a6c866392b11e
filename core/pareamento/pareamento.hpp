#pragma once
// Passing one configured provider and its key to another device of the same
// person: a one-time code of 8 characters, a box id derived from it, and the
// provider sealed under a key derived from the code. The code, the key and
// the packet are never logged.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

// Every pairing failure; callers catch this one kind and show `mensagem`,
// already translated.
class PareamentoErro : public std::runtime_error {
public:
  const std::string& mensagem() const noexcept { return mensagem_; }

protected:
  explicit PareamentoErro(std::string mensagem);

private:
  std::string mensagem_;
};

// The code is malformed, or the packet does not open with it.
class CodigoErrado : public PareamentoErro {
public:
  explicit CodigoErrado(std::string mensagem) : PareamentoErro(std::move(mensagem)) {}
};

class PareamentoExpirado : public PareamentoErro {
public:
  explicit PareamentoExpirado(std::string mensagem) : PareamentoErro(std::move(mensagem)) {}
};

// Not a packet of this format and version.
class PareamentoIlegivel : public PareamentoErro {
public:
  explicit PareamentoIlegivel(std::string mensagem) : PareamentoErro(std::move(mensagem)) {}
};

// The rendezvous service refused or failed.
class RendezvousErro : public PareamentoErro {
public:
  RendezvousErro(std::string mensagem, std::string tipo, int status)
      : PareamentoErro(std::move(mensagem)), tipo_(std::move(tipo)), status_(status) {}
  const std::string& tipo() const noexcept { return tipo_; }
  int status() const noexcept { return status_; }
  bool naoEncontrado() const noexcept { return tipo_ == "pairing_not_found" || status_ == 404; }

private:
  std::string tipo_;
  int status_ = 0;
};

// What is sealed: the provider without its model list, its key and the
// packet's two-minute life.
struct Pacote {
  static constexpr std::int64_t kVidaMs = 120000;

  explicit Pacote(ProviderProfile provedor) : provedor(std::move(provedor)) {}
  Pacote(const Pacote&) = default;
  Pacote(Pacote&&) = default;
  Pacote& operator=(const Pacote&) = default;
  Pacote& operator=(Pacote&&) = default;
  // The key leaves no copy in freed memory.
  ~Pacote();

  ProviderProfile provedor;
  std::string chave; // empty when the sender has none stored
  std::int64_t criadoEm = 0; // ms since the epoch, the sender's clock
  std::int64_t expiraEm = 0;
  std::string origem; // the sending device's name; may be empty

  static Pacote deProvedor(const ProviderProfile& perfil, std::string chave, std::string origem);
  // Equal to now is not expired.
  bool vencido() const;
  nlohmann::ordered_json toJson() const;
  // Raises when `provedor` is not an object or not a profile.
  static Pacote fromJson(const nlohmann::json& objeto);
};

class Pareamento {
public:
  Pareamento() = delete;

  static constexpr std::string_view kAlfabeto = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  static constexpr std::string_view kPrefixoDoQr = "zerezipair:1:";
  static constexpr std::string_view kFormato = "pbkdf2-sha256/aes-gcm-256";
  static constexpr std::int64_t kIteracoes = 210000;
  static constexpr std::int64_t kMenosIteracoes = 1000;
  static constexpr std::int64_t kMaisIteracoes = 2000000;
  // Fixed in every copy that pairs, the QR reader's included: the salt of
  // the box id (23 characters) and the head of the associated data (18).
  static constexpr std::string_view kRotuloDaCaixa = "zerezi-pareamento-caixa";
  static constexpr std::string_view kPrefixoDoAad = "zerezi-pareamento|";
  static_assert(kRotuloDaCaixa.size() == 23 && kPrefixoDoAad.size() == 18);

  // Upper case, look-alikes mapped (I, L → 1; O → 0; U → V), anything
  // outside the alphabet dropped; the length is kept.
  static std::string normalizar(std::string_view texto);
  // "ABCD-EFGH"; under 5 characters unchanged.
  static std::string formatar(std::string_view texto);
  static bool codigoCompleto(std::string_view texto);
  static std::string novoCodigo();
  // Raises CodigoErrado unless the text normalises to 8 characters.
  static std::string _exigirCodigo(std::string_view texto);

  // 16 characters, the same on every device for the same code.
  static base::Tarefa<std::string> idDaCaixa(std::string codigo);
  static base::Tarefa<std::string> cifrar(Pacote pacote, std::string codigo);
  // Raises CodigoErrado, PareamentoExpirado or PareamentoIlegivel.
  static base::Tarefa<Pacote> decifrar(std::string texto, std::string codigo);
  static std::string textoDoQr(std::string_view codigo, std::string_view selado);

  // PBKDF2-HMAC-SHA256 of the normalised code, 32 bytes, on a worker.
  static base::Tarefa<std::string> _derivar(std::string codigo, std::string sal, std::int64_t iteracoes);
  // The header map's `v`, `k`, `it`, `s`, `n`, `x` after the fixed prefix.
  static std::string _aad(const nlohmann::ordered_json& cabecalho);
  static std::string _aleatorio(std::size_t n);
  // Unpadded base64url; std::invalid_argument for bad input.
  static std::string _deB64(std::string_view texto);

  // Milliseconds since the epoch; tests move it.
  static std::int64_t agoraMs();
  static std::function<std::int64_t()>& _relogio();
};

} // namespace zerezi
