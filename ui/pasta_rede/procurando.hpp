#pragma once
// The panel that finds the folders other devices of the person share on the
// local network, pairs the chosen one by the code on its screen and hands
// back the new LAN project.
#include <functional>
#include <optional>

#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Opens the panel (460 × 480); the paired project, or nothing when it closed
// without pairing.
base::Tarefa<std::optional<Projeto>> abrirPastaDeOutroAparelho(GtkWidget* contexto);

// The HTTP port of this computer's own share (0 when not sharing), left out
// of the devices found; the share's owner installs it.
std::function<int()>& portaDoCompartilhamentoDaqui();

} // namespace zerezi
