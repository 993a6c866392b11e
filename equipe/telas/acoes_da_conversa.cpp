#include "equipe/telas/acoes_da_conversa.hpp"

namespace zerezi {

base::Tarefa<void> mostrarMenuDaConversa(GtkWidget*, largura::Ponto, nlohmann::json, std::function<void()>,
                                         OpcoesDoMenuDaConversa) {
  co_return;
}
base::Tarefa<void> executarAcaoDaConversa(GtkWidget*, std::string, nlohmann::json, OpcoesDaAcao) { co_return; }
base::Tarefa<bool> pararCompartilhamento(GtkWidget*, nlohmann::json) { co_return false; }
base::Tarefa<std::optional<std::string>> pedirTexto(GtkWidget*, std::string, std::string, std::string) {
  co_return std::nullopt;
}
base::Tarefa<std::optional<int>> escolherTempoDeSilencio(GtkWidget*) { co_return std::nullopt; }
base::Tarefa<std::optional<EscolhaDeEquipe>> escolherEquipeEPessoas(GtkWidget*) { co_return std::nullopt; }

} // namespace zerezi
