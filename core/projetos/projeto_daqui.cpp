#include "core/projetos/projeto_daqui.hpp"

#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

bool daquiMesmo(const Projeto& projeto) {
  if (projeto.onde != OndeMora::local) return true;
  const std::string dono = base::aparar(projeto.dono);
  if (!dono.empty()) return dono == base::aparar(Projetos::esteAparelho());
  return caminhoCompativelComPlataforma(projeto.caminho);
}

} // namespace zerezi
