#pragma once
// Command-line tests shared by the host and the application module, so that
// both read one argument list the same way.
#include <optional>
#include <string>
#include <vector>

namespace base {

// The trimmed value of the first argument that begins with "--zerezi-mascote=",
// or nothing when there is none or that value is blank.
std::optional<std::string> caminhoDoMascote(const std::vector<std::string>& args);

// Whether any argument mentions the messages window, ignoring ASCII case.
bool mencionaJanelaDeMensagens(const std::vector<std::string>& args);

// Whether one argument is exactly "--segundo-plano".
bool emSegundoPlano(const std::vector<std::string>& args);

} // namespace base
