#pragma once
// Import of conversations from other assistants into the library.
#include <functional>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct ConversaDeFora;

struct OpcoesDeImportacao {
  bool atualizarTela = true;
  std::function<void(int feitas, int total)> progresso;
  bool registrarFontes = true;
};

class ImportacaoDaBiblioteca : public FamiliaDoEstado<ImportacaoDaBiblioteca> {
public:
  // The number of conversations written.
  base::Tarefa<int> importarVarias(std::vector<ConversaDeFora> lista, OpcoesDeImportacao opcoes = {});
};

} // namespace zerezi
