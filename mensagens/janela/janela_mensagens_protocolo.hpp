#pragma once
// How the main process starts a messages window: the link's port on the
// command line, its key through an inherited pipe (never in argv, which any
// local user can read in /proc, nor in the environment), and the window's
// look in the first snapshot.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

enum class ModoDoTema;

// The option naming the inherited descriptor the link key comes through.
inline constexpr const char* kOpcaoDoCanalDaChave = "--zerezi-mensagens-chave-fd=";

struct ConfiguracaoJanelaMensagens {
  int porta = 0;
  std::string token; // 64 lower-case hexadecimal digits

  // Validates: port 1..65535, token ^[0-9a-f]{64}$; else
  // ErroDeFormato("janela_mensagens_argumentos").
  static ConfiguracaoJanelaMensagens criar(int porta, std::string token);

  // The window's options: "--zerezi-mensagens-window=1" and
  // "--zerezi-mensagens-port=<port>". The key goes through the pipe.
  std::vector<std::string> argumentos() const;
  // For logs: the key is never part of it.
  std::string texto() const;

  friend bool operator==(const ConfiguracaoJanelaMensagens&, const ConfiguracaoJanelaMensagens&) = default;
};

// Nothing when no argument mentions the messages window (ignoring case).
// Otherwise exactly --zerezi-mensagens-window=1 and
// --zerezi-mensagens-port=<1..65535>, each once, with `chave` a valid key;
// a key option, any other argument or a missing key throws
// ErroDeFormato("janela_mensagens_argumentos").
std::optional<ConfiguracaoJanelaMensagens> analisarArgumentosJanelaMensagens(const std::vector<std::string>& args,
                                                                             const std::optional<std::string>& chave);
// The same for a whole command line: besides those two options exactly one
// --zerezi-mensagens-chave-fd=<n>, the pipe the key is read from (and
// closed) on the first call; later calls answer the same key. A missing,
// closed, silent or empty pipe throws as a bad key does.
std::optional<ConfiguracaoJanelaMensagens> analisarArgumentosJanelaMensagens(const std::vector<std::string>& args);

// The window's look, chosen by the main process.
struct AparenciaJanelaConversa {
  ModoDoTema tema{};
  double escalaFonte = 1.0; // 0.5 to 3.0
  std::string idioma = "pt"; // "pt", "en", "es" or "ja"
  std::int64_t pidPai = 0;   // > 0

  nlohmann::json paraJson() const;
  // Refuses (ErroDeFormato("aparencia_janela_invalida")) anything but an
  // object whose four values keep the rules above; a value out of range is
  // refused, not limited.
  static AparenciaJanelaConversa deJson(const nlohmann::json& valor);

  friend bool operator==(const AparenciaJanelaConversa&, const AparenciaJanelaConversa&) = default;
};

} // namespace zerezi
