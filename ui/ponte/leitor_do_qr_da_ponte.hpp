#pragma once
// The camera reader of a computer's pairing QR code: a page with the live
// picture that closes on the first code of the bridge it sees.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct OpcoesDoLeitor {
  // Where the cameras are looked for ("video*" inside it).
  std::string pastaDosDispositivos = "/dev";
  // A pipeline's source part in place of the camera (a picture file in a
  // test); used as it is, ahead of the reading elements.
  std::string fonte;
};

namespace leitor_do_qr_da_ponte {

// The first text of `lote` that, trimmed, begins with the bridge's prefix,
// as it was read (untrimmed); none when the batch holds no such code.
std::optional<std::string> codigoDaPonte(const std::vector<std::string>& lote);

} // namespace leitor_do_qr_da_ponte

// Pushes the reader page ("ponte-leitor") on the navigator `origem` stands
// in and completes with the code read, or none when the page is left.
base::Tarefa<std::optional<std::string>> lerQrDaPonte(GtkWidget* origem, OpcoesDoLeitor opcoes = {});

} // namespace zerezi
