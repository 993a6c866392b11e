#pragma once
// The desktop's opener behind the device tools: a folder in the file
// manager, a file or a web link in its default program.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

// True when something took `uri` (file:, http or https). A file is judged
// and opened where its links lead at that moment. A file the opener
// refuses after all (a program) throws std::invalid_argument, so the call
// fails instead of reading as "no program found". `lancar` starts the file
// manager's argument vector and says whether it started.
base::Tarefa<bool> abrirUriNoAparelho(std::string uri,
                                      std::function<bool(const std::vector<std::string>&)> lancar);

} // namespace zerezi
