#pragma once
// Remote projects of conversations: SSH connections, the account's key
// vault, the maker's house server and cloud.
#include <optional>
#include <set>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class ProviderProfile;

struct OpcoesDaConexaoRemota {
  bool forcar = false;
  std::optional<std::string> identidadeProjeto;
};

class ProjetosRemotos : public FamiliaDoEstado<ProjetosRemotos> {
public:
  std::set<std::string> conectandoProjeto;
  std::set<std::string> falhasDeSsh;
  std::optional<std::string> erroDasMemorias;

  base::Tarefa<bool> conectarProjetoRemoto(std::string conversaId, std::string projeto,
                                           OpcoesDaConexaoRemota opcoes = {});
  // The maker's own provider in the list, or none.
  const ProviderProfile* provedorDaCasa() const;
  bool ehDaCasa(const ProviderProfile& perfil) const;
  void _ligarServidorDaCasa(bool forcarCatalogo = false);
  void esquecerFalhasDeSsh();
};

} // namespace zerezi
