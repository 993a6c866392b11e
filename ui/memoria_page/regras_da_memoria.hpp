#pragma once
// What the memory page says about a memory and about a sync, and the record
// it writes from the editor: plain functions, without a screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/registros/memoria.hpp"

namespace zerezi::memoria_page {

struct ResumoDaMemoria {
  std::string texto; // translated
  bool erro = false; // drawn in the error colour
};

// The origin (translated) and the sync state, joined by " · ".
ResumoDaMemoria resumoDaMemoria(const Memoria& memoria);

// The notice after a manual sync: the sync's failure text when there is one,
// else the number of memories it changed, else that nothing needed it.
std::string avisoDaSincronizacao(const std::string& erroDaSincronizacao, int mudancas);

// The record to write for the editor's text: a new memory typed here (no
// `antes`) or `antes` with the new text; none for a text of only blanks.
std::optional<Memoria> memoriaDoEditor(const std::optional<Memoria>& antes, std::string_view texto,
                                       const std::string& conta, std::int64_t agora);

} // namespace zerezi::memoria_page
