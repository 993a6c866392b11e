#pragma once
// The compose box's microphone: pressed, it records until pressed again;
// the recording then goes to the speech-to-text of the account's provider
// (else the active one) and its text to `aoDitar`. One dictation runs at a
// time in the process; the other compose boxes' microphones wait for it.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct CamposDoDitado {
  AppState& app;
  // Who the dictation writes for, as the dictation controller names it.
  const void* alvo = nullptr;
  std::function<void(const std::string& texto)> aoDitar;
  // Already translated; `erro` marks a failure.
  std::function<void(const std::string& texto, bool erro)> aoAvisar;
};

// The button ("compositor-ditar"); a recording still running when it goes
// is thrown away.
GtkWidget* BotaoDeDitado(CamposDoDitado campos);

} // namespace zerezi
