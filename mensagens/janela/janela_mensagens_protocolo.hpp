#pragma once
// The command line by which the main process starts the messages window.
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

struct ConfiguracaoJanelaMensagens {
  int porta = 0;
  std::string token; // 64 lower-case hexadecimal digits
  friend bool operator==(const ConfiguracaoJanelaMensagens&, const ConfiguracaoJanelaMensagens&) = default;
};

// Nothing when no argument mentions the messages window (ignoring case).
// Otherwise exactly --zerezi-mensagens-window=1, --zerezi-mensagens-port=<1..65535>
// and --zerezi-mensagens-token=<token>, each once; anything else throws
// ErroDeFormato("janela_mensagens_argumentos").
std::optional<ConfiguracaoJanelaMensagens> analisarArgumentosJanelaMensagens(const std::vector<std::string>& args);

} // namespace zerezi
