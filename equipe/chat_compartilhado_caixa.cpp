#include "equipe/chat_compartilhado.hpp"

namespace zerezi {

// Placeholders until the inbox follow-up lands.
base::Tarefa<bool> ChatCompartilhado::confirmarFimDoCompartilhamento(std::string, nlohmann::json) { co_return false; }
void ChatCompartilhado::_aoMudarCaixa() {}
void ChatCompartilhado::_acompanharTarefaDaCaixa(const std::string&, std::function<base::Tarefa<void>()>) {}
base::Tarefa<void> ChatCompartilhado::_verificarRevogacao(std::string) { co_return; }
base::Tarefa<void> ChatCompartilhado::_confirmarReabertura(std::string) { co_return; }
base::Tarefa<bool> ChatCompartilhado::_recuperarFim(std::string, bool) { co_return false; }

} // namespace zerezi
