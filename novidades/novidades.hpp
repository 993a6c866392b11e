#pragma once
// The news as the rest of the application reaches them: the one source,
// the news language, the news page and the check shortly after start-up.
#include <functional>
#include <string>

#include "base/tarefa.hpp"
#include "novidades/servico.hpp"
#include "novidades/tema.hpp"

namespace zerezi {

class NovidadesDoZerezi {
public:
  // What only the screens can do, installed by the start-up wiring.
  struct Telas {
    MostrarNovidades mostrar;    // the modal; completes when it closes
    std::function<void()> abrir; // the news page
  };
  static void instalarTelas(Telas telas);

  // The application's source, made at first use: the shipped history, the
  // feed at the build's address (ZEREZI_NOVIDADES_URL in the environment
  // overrides it), 4 s, the process's settings.
  static const FonteNovidades& fonte();
  // Under the test harness (ZEREZI_EM_TESTE is "true") the start-up check
  // stays quiet: no window pops over another test, nothing leaves the machine.
  static bool emTeste();
  // The news language for the interface language now.
  static std::string lingua();
  // The modal's theme: the application's primary colour as the accent.
  static TemaNovidades tema();
  static void abrir();

  // Set by the entry point after the boot: the application was already set
  // up (a provider, or the welcome skipped) when this process started.
  static void definirBoasVindasFeitas(bool feitas);
  static bool boasVindasFeitas();

  // Once per process, 1200 ms after the main chat page's first frame: the
  // notes of a version just moved to and unseen announcements, in the modal.
  // `montada` tells whether the page that asked is still on screen.
  static base::Tarefa<void> conferirNaAbertura(std::function<bool()> montada = {});
  // The check without the once-per-process guard: the wait, then the
  // decision, the modal and the record.
  static base::Tarefa<void> conferir(std::function<bool()> montada);
};

} // namespace zerezi
