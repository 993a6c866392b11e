#pragma once
// Starting with the desktop session: the user's autostart entry, which starts
// the program hidden in the tray (--segundo-plano). Pages that show the
// switch listen to it.
#include <functional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class InicioComSistema : public base::Ouvivel {
public:
  // Where the entry goes and what it starts.
  struct Ambiente {
    std::string plataforma = "linux";
    std::string executavel;  // resolved path of the program
    std::string home;        // empty: no home folder known
  };

  // The running process's: /proc/self/exe, HOME (else USERPROFILE).
  static Ambiente ambienteDoProcesso();
  static InicioComSistema& instance();

  explicit InicioComSistema(Ambiente ambiente);

  // Stores the user's choice once the entry changed; start-up sets it to the
  // settings store.
  std::function<base::Tarefa<void>(bool)> guardarEscolha;

  bool suportado() const;
  // <home>/.config/autostart/chat-zerezi-ia.desktop
  std::string arquivo() const;
  bool ativo() const { return ativo_; }

  // Reads whether the entry exists; notifies. Answers the new state.
  base::Tarefa<bool> carregar();
  // Writes the entry (replacing an older one) or removes it; raises
  // "autostart_invalid_path", "autostart_home_missing" or a file error,
  // leaving the state as it was.
  base::Tarefa<void> definir(bool valor);

  // The entry's text for this executable.
  std::string entrada() const;
  // An argument quoted for Exec= of a desktop entry, with the key file's
  // own escaping on top.
  static std::string execDesktop(const std::string& caminho);

private:
  Ambiente ambiente_;
  bool ativo_ = false;
};

} // namespace zerezi
