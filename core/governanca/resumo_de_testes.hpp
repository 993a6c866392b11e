#pragma once
// The text a validation gives the model: every command's output cut for the
// model, joined by blank lines. No test runner is recognised yet, so no
// summary comes first.
#include <string>
#include <vector>

namespace zerezi::resumo_de_testes {

// `saidas` each begin with "$ <command>"; `raiz` is the project's root.
std::string saidaComResumoDeTestes(const std::vector<std::string>& saidas, const std::string& raiz);

} // namespace zerezi::resumo_de_testes
