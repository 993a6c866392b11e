#pragma once
// What the cleaning, the publisher and the room media reads share.
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

class MidiaDaAcao;

namespace miniaturas_compartilhadas {

// No single medium above this goes out or comes in.
inline constexpr std::size_t kMaiorMidia = 4194304;
inline constexpr std::size_t kMaximoDeAcoes = 40;
inline constexpr std::size_t kMaximoDeMidias = 24;

bool hexMinusculo(std::string_view texto, std::size_t digitos);
// An https address on a public host that any member may load as it is.
bool webSegura(std::string_view texto);
// A room medium reference of the room `salaId`.
bool referenciaDaSala(std::string_view texto, std::string_view salaId);
// The content id of a room medium reference.
std::string idDoConteudo(std::string_view referencia);
// `/v1/zu/video/<id>/capa`: the cover of a video made for the account.
bool capaPrivada(std::string_view texto);
// The last path component, backslashes read as slashes.
std::string nomeDoArquivo(std::string_view nome);
// The bare name without its extension ("capa" when empty) and the raster's own.
std::string nomeDoRaster(std::string_view nome, std::string_view mime);
// Sources and thumbnails of every medium that is sensitive or ephemeral once
// the protection has spread over the list: none of them may be shared.
std::set<std::string> referenciasRestritas(const std::vector<MidiaDaAcao>& midias);

} // namespace miniaturas_compartilhadas
} // namespace zerezi
