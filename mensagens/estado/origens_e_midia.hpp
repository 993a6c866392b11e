#pragma once
// Origin labels, the visitor-text check and where media live on this
// device. Nothing here fails towards its caller.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

// The lower-case host of a website address, or empty.
std::string hostDaOrigem(std::string_view texto);
// The distinct hosts of a JSON list, in first-seen order.
std::vector<std::string> dominiosDaOrigem(const nlohmann::json& valor);
// The host of the page named in the note the website chat writes when a
// visitor arrives, or empty.
std::string hostDaNotaDoSite(std::string_view nota);
std::string nomeDaOrigem(std::string_view apelido, std::string_view canal, std::string_view origemNome,
                         std::string_view pista, std::string_view site);
// A label made unique among those in `usados` (which it joins), followed by
// the count in parentheses.
std::string rotuloUnico(std::string_view rotulo, std::int64_t contagem, std::set<std::string>& usados,
                        std::string_view detalhe);
// True when a website visitor's text must be hidden.
bool previaImpropriaDoVisitante(std::string_view texto);

// The local file of a media item; its folder (0700) is created, the file
// may not exist.
std::filesystem::path arquivoDaMidia(std::string_view contaId, std::string_view midiaId);
// Writes the bytes there (0600, flushed); failures are swallowed.
void guardarMidiaNoAparelho(std::string_view contaId, std::string_view midiaId, std::string_view bytes);

} // namespace zerezi
