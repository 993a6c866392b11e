// The engine's CUDA build: its published packages, their checked download
// and the install into the engine's CUDA folder.
#include <string>

#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"

namespace zerezi {

bool IaLocal::cudaDisponivel() const { return false; }

void IaLocal::baixarCuda() {}

base::Tarefa<void> IaLocal::_extrairCuda(Download, std::string) { co_return; }

base::Tarefa<bool> IaLocal::cudaInstalado() const { co_return false; }

} // namespace zerezi
