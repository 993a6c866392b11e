#pragma once
// The card under an answer whose turn changed files: how many files and
// lines, a row per file (four at first), and the inline review that opens
// every row, or the code-review dialog when the turn's checkpoint allows it.
#include <optional>
#include <string>
#include <vector>

#include "ui/revisao_de_codigo/publico/revisao_de_codigo.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcaoDaIa;

struct EntradasDoCartaoDeEdicoes {
  const std::vector<AcaoDaIa>* edicoes = nullptr; // the file edits, in message order; read during the call
  std::string chave;                              // "<message id>#arquivos"
  // The code review of the turn's checkpoint, when the answer has one.
  std::optional<EntradasDaRevisaoDeCodigo> revisao;
};

// Whether "Revisar" opens the code-review dialog rather than the inline review.
bool temRevisaoProfissional(const std::optional<EntradasDaRevisaoDeCodigo>& revisao);

GtkWidget* CartaoDeEdicoes(const EntradasDoCartaoDeEdicoes& entradas);
void atualizarCartaoDeEdicoes(GtkWidget* cartao, const EntradasDoCartaoDeEdicoes& entradas);

} // namespace zerezi
