#include "app/projetos/projetos_remotos.hpp"

#include "app/estado/app_state.hpp"

namespace zerezi {

base::Tarefa<bool> ProjetosRemotos::conectarProjetoRemoto(std::string, std::string, OpcoesDaConexaoRemota) {
  co_return false;
}
const ProviderProfile* ProjetosRemotos::provedorDaCasa() const { return nullptr; }
bool ProjetosRemotos::ehDaCasa(const ProviderProfile&) const { return false; }
void ProjetosRemotos::_ligarServidorDaCasa(bool) {}
void ProjetosRemotos::esquecerFalhasDeSsh() { falhasDeSsh.clear(); }

} // namespace zerezi
