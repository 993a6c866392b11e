#pragma once
// The native side of device control on this desktop: the visible controls
// are read through the accessibility bus and acted on through the X test
// extension. Every call blocks: run it on a worker.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace plataforma::controle_aparelho {

// A refusal of the platform, with a text for the model or none.
class Recusa : public std::runtime_error {
public:
  explicit Recusa(std::optional<std::string> mensagem)
      : std::runtime_error(mensagem.value_or("")), mensagem_(std::move(mensagem)) {}
  const std::optional<std::string>& mensagem() const { return mensagem_; }

private:
  std::optional<std::string> mensagem_;
};

enum class Sessao { x11, wayland, semTela };
// Wayland lets no client read or drive another's windows, so a Wayland
// session (XWayland included) never counts as X11.
Sessao sessao();
// An X11 session whose server has the test extension.
bool disponivel();

// One control of the screen, in screen pixels.
struct ControleVisivel {
  std::string papel;
  std::string nome;
  std::string texto;
  int x = 0, y = 0, largura = 0, altura = 0;
  bool focado = false, marcado = false, desativado = false;
};

struct Leitura {
  std::string janela;
  std::string aplicativo;
  int larguraDaTela = 0, alturaDaTela = 0;
  std::vector<ControleVisivel> controles;
};

// The active window's controls (every showing window's when none is
// active). Password fields are left out whole.
Leitura ler();
nlohmann::json observar();
// The argument map of one action (its `acao` set) to {ok, mensagem}.
nlohmann::json agir(const nlohmann::json& argumentos);

// The control named `texto`: the exact name first (any case, blanks
// collapsed), then the first that starts with it, then one that contains it.
const ControleVisivel* controlePorTexto(const Leitura& leitura, const std::string& texto);

} // namespace plataforma::controle_aparelho
