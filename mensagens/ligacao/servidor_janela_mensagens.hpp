#pragma once
// The main process's end of one messages window's link: an HTTP server on
// 127.0.0.1 that only that window can talk to (bearer key, no browser
// headers, exact Host), running its commands one at a time and keeping each
// result for a while so the window can fetch it.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/tarefa.hpp"
#include "mensagens/ligacao/janelas_mensagens.hpp"

namespace zerezi {

struct ConfiguracaoLigacaoJanela {
  int porta = 0;
  std::string token; // 64 lower-case hexadecimal digits; never on a command line
};

class ServidorJanelaMensagens {
public:
  using Valida = std::function<bool()>;
  using Ocupado = std::function<bool()>;
  using Executar = std::function<base::Tarefa<JsonJanela>(ComandoJanelaMensagens, JsonJanela)>;
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;

  // ErroProtocoloJanelaMensagens `sessaoRevogada` when `valida` says no
  // before or right after binding; a bind failure passes on.
  static std::shared_ptr<ServidorJanelaMensagens> abrir(Valida valida, Ocupado ocupado, Executar executar,
                                                        Relogio relogio = {});
  ~ServidorJanelaMensagens();
  ServidorJanelaMensagens(const ServidorJanelaMensagens&) = delete;
  ServidorJanelaMensagens& operator=(const ServidorJanelaMensagens&) = delete;

  const ConfiguracaoLigacaoJanela& configuracao() const;
  bool emAtividade() const;
  // Idempotent: waiting entries get `revogada`, the listener closes.
  void revogar();
  bool revogado() const;

  struct Estado;

private:
  explicit ServidorJanelaMensagens(std::shared_ptr<Estado> estado);
  std::shared_ptr<Estado> e_;
};

// Compares two texts in time that depends only on their length.
bool iguaisEmTempoConstante(std::string_view a, std::string_view b);

} // namespace zerezi
