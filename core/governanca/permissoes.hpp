#pragma once
// What the AI may do: twelve gated capabilities, each denied, asked or
// allowed, and the two questions the entry point lets it put to the person.
#include <functional>
#include <map>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

enum class Capacidade {
  terminalLocal,
  terminalSsh,
  redeExterna,
  navegador,
  aplicativos,
  controleAparelho,
  arquivos,
  controleRemoto,
  mcp,
  agentes,
  obsidian,
  mensagens,
};
inline constexpr Capacidade kCapacidades[] = {
    Capacidade::terminalLocal, Capacidade::terminalSsh,      Capacidade::redeExterna, Capacidade::navegador,
    Capacidade::aplicativos,   Capacidade::controleAparelho, Capacidade::arquivos,    Capacidade::controleRemoto,
    Capacidade::mcp,           Capacidade::agentes,          Capacidade::obsidian,    Capacidade::mensagens,
};

enum class Permissao { negar, perguntar, permitir };

// The stored key ("terminal_local"), the Portuguese title (a source text
// for t()), the default setting, and a setting's stored name.
const char* idDe(Capacidade c);
const char* nomeDe(Capacidade c);
Permissao permissaoPadrao(Capacidade c);
const char* nomeDe(Permissao p);

class Permissoes {
public:
  static Permissoes& instance();

  // The capability and the reason text; granted or not.
  using PerguntarCapacidade = std::function<base::Tarefa<bool>(Capacidade, std::string motivo)>;
  // What is about to be written and why; approved or not.
  using AprovarEscrita = std::function<base::Tarefa<bool>(std::string oque, std::string porque)>;

  // Given by the entry point; both answer "no" without a screen to ask on.
  PerguntarCapacidade perguntarCapacidade;
  AprovarEscrita aprovarEscrita;

  // Ask through the installed questions; "no" when none is installed.
  base::Tarefa<bool> perguntar(Capacidade c, std::string motivo);
  base::Tarefa<bool> aprovar(std::string oque, std::string porque);

  // Drops the cached states, so they are read from the settings again.
  void carregar();
  // Capability key -> setting name, for all twelve.
  std::map<std::string, std::string> fotografia();

  // True while code runs inside the companion's folder fence.
  static bool naCercaDaDazudir();

  // Holds the companion's fence for its lifetime (nested holds count).
  class CercaDaDazudir {
  public:
    CercaDaDazudir();
    ~CercaDaDazudir();
    CercaDaDazudir(const CercaDaDazudir&) = delete;
    CercaDaDazudir& operator=(const CercaDaDazudir&) = delete;
  };

private:
  // Stored `portas` per project key, read on first use.
  std::map<std::string, std::map<std::string, std::string>> cache_;
};

} // namespace zerezi
