#pragma once
// Import of conversations from other assistants into the library.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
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
  // True when it wrote the conversation, false when the stored copy was the same.
  base::Tarefa<bool> importarConversa(ConversaDeFora c);
  // The number of conversations written.
  base::Tarefa<int> importarVarias(std::vector<ConversaDeFora> lista, OpcoesDeImportacao opcoes = {});
  base::Tarefa<bool> conversaJaImportada(ConversaDeFora c);
  // The id an earlier import stored it under (stable id first, then the legacy one).
  base::Tarefa<std::optional<std::string>> _idDaImportacaoExistente(ConversaDeFora c);
};

// The family inside the one state, for callers that include only this header.
ImportacaoDaBiblioteca& importacaoDaBiblioteca(AppState& estado);
const ImportacaoDaBiblioteca& importacaoDaBiblioteca(const AppState& estado);

} // namespace zerezi
