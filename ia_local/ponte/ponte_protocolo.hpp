#pragma once
// What crosses the phone bridge's wire: lines, the invite, the discovery
// datagrams, the local addresses and the errors of the bridge.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

// Every message of the bridge keeps its keys in the order written.
using JsonDaPonte = nlohmann::ordered_json;

namespace ponte {
inline constexpr int kPortaTcp = 47815;
inline constexpr int kPortaDescoberta = 47816;
// A peer that sends more than this after its last line end is cut off.
inline constexpr std::size_t kMaxLinha = 6 * 1048576;
inline constexpr const char* kPrefixoDoConvite = "zereziponte:1:";
std::int64_t agoraMs();
} // namespace ponte

// "quadro cifrado inválido"
class PonteCifraErro : public std::runtime_error {
public:
  PonteCifraErro();
};

// "convite inválido: " + "outro" | "formato" | "vencido"
class ConviteInvalido : public std::runtime_error {
public:
  explicit ConviteInvalido(std::string motivo);
  const std::string& motivo() const { return motivo_; }

private:
  std::string motivo_;
};

// "ponte recusada: " + the computer's reason
class PonteRecusada : public std::runtime_error {
public:
  explicit PonteRecusada(std::string motivo);
  const std::string& motivo() const { return motivo_; }

private:
  std::string motivo_;
};

// A relay answer outside 200–299: "repasse <status> <tipo>: <mensagem>"
class RepasseErro : public std::runtime_error {
public:
  RepasseErro(int status, std::string tipo, std::string mensagem);
  int status() const { return status_; }
  const std::string& tipo() const { return tipo_; }
  const std::string& mensagem() const { return mensagem_; }
  bool pcOffline() const { return tipo_ == "pc_offline"; }

private:
  int status_;
  std::string tipo_;
  std::string mensagem_;
};

struct ConviteDaPonte {
  std::string pc;
  std::string n;
  std::string k; // the computer's X25519 public key, 32 bytes
  std::string s; // the invite secret, 16 bytes or more
  std::vector<std::string> e;
  std::int64_t x = 0; // expiry, ms since the epoch

  static bool pareceConvite(std::string_view texto);
  // Raises ConviteInvalido.
  static ConviteDaPonte ler(std::string_view texto);
  static ConviteDaPonte ler(std::string_view texto, std::int64_t agoraMs);
  std::string paraQr() const;
};

struct PonteProtocolo {
  // The object of one line, or nothing when it is not a JSON object.
  static std::optional<JsonDaPonte> lerLinha(std::string_view linha);
  // One compact JSON line, without the line end.
  static std::string escreverLinha(const JsonDaPonte& objeto);
  // This computer's private addresses as "address:port"; never fails.
  static base::Tarefa<std::vector<std::string>> enderecosLocais(int porta);
  // The same, from a listing of (interface name, address text); for tests.
  static std::vector<std::string> filtrarEnderecos(const std::vector<std::pair<std::string, std::string>>& interfaces,
                                                   int porta);
  static bool enderecoPrivado(std::string_view endereco);
  static std::string marcaDoPc(std::string_view pc);
};

} // namespace zerezi
