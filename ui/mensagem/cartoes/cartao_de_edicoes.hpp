#pragma once
// The card under an answer whose turn changed files: how many files and
// lines, a row per file (four at first), and the inline review that opens
// every row.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcaoDaIa;

struct EntradasDoCartaoDeEdicoes {
  const std::vector<AcaoDaIa>* edicoes = nullptr; // the file edits, in message order; read during the call
  std::string chave;                              // "<message id>#arquivos"
};

GtkWidget* CartaoDeEdicoes(const EntradasDoCartaoDeEdicoes& entradas);
void atualizarCartaoDeEdicoes(GtkWidget* cartao, const EntradasDoCartaoDeEdicoes& entradas);

} // namespace zerezi
