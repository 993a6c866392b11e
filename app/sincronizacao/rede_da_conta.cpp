#include "app/sincronizacao/rede_da_conta.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

std::optional<std::pair<std::string, int>> destinoDaSondaDeRede(const std::string&) { return std::nullopt; }
std::string detalheDaFalhaRemota(const std::optional<std::string>&, bool) { return {}; }

void RedeDaConta::marcarFalhaDeRede() {}
void RedeDaConta::marcarRedeOk() {}
base::Tarefa<bool> RedeDaConta::recuperarDoServidor() { co_return false; }

} // namespace zerezi
