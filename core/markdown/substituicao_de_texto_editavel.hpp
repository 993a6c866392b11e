#pragma once
// Replacing the content of one prose block of an answer, the way the person
// edited it in the message view.
#include <optional>
#include <string>
#include <string_view>

namespace zerezi {

// In `texto`, among the fenced blocks (three or more back-ticks or tildes)
// whose language word is a prose one and whose content equals `antigo` (line
// ends compared after CR LF becomes LF), the one at `indice` (from 0) gets
// `novo` as its content, with CR LF line ends when the block used them.
// None when there is no such block.
std::optional<std::string> substituirBlocoDeTextoEditavel(std::string_view antigo, std::string_view texto,
                                                          std::string_view novo, int indice);

} // namespace zerezi
