#pragma once
// Asks the person whether to trust a server's SSH host key seen for the
// first time, or one that changed since it was trusted. The main window
// installs it as the SSH layer's prompt; storing the answer is the caller's.
#include "base/tarefa.hpp"
#include "core/terminal/chaves_conhecidas.hpp"

namespace zerezi {

// True to trust the key. Without a window to ask in (or dismissed without a
// button), a first-time key is trusted and a changed one is not. The panel is
// "identidade_servidor".
base::Tarefa<bool> perguntarIdentidade(DesafioDeIdentidade desafio);

} // namespace zerezi
