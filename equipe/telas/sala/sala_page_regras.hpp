#pragma once
// What the room page draws, derived from the room's state on each redraw:
// the timeline, the pinned message, who has seen the last own message, and
// the header's lines. No widget here, so each rule is tested on its own.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"
#include "ui/pecas/pastilhas_compositor.hpp"

namespace zerezi::sala_page {

using nlohmann::json;

// The text before the first blank; the whole text without one.
std::string primeiraPalavra(const std::string& nome);
// A text key of a map, "" when absent or not a text.
std::string textoDe(const json& j, const char* chave);
bool verdadeiro(const json& j, const char* chave);

// The timeline: the service's messages not waiting in the queue, by `ordem`,
// then the pending ones in creation order, except those the queue holds.
std::vector<const json*> mensagensDaLinha(const std::vector<const json*>& doServico,
                                          const std::vector<const json*>& pendentes);
// The newest pinned message still standing, or null.
const json* ultimaFixada(const std::vector<const json*>& linha);
// The newest message written by `eu`, or null.
const json* ultimaMinha(const std::vector<const json*>& linha, const std::string& eu);
std::vector<ItemDaConversa> itensDaLinha(const std::vector<const json*>& linha, const std::string& eu);

// The room's members as texts, without `eu` and the AI.
std::vector<std::string> outrosDaSala(const json& sala, const std::string& eu);
// The people ({id, nome, foto}) who have seen `mensagem`: empty for a pending
// one; each of `outros` whose reading, else seen order, reaches its `ordem`.
std::vector<json> vistoPor(const json* mensagem, const std::vector<std::string>& outros,
                           const std::map<std::string, json>& leituras,
                           const std::map<std::string, std::int64_t>& vistas, const json& sala,
                           const std::vector<json>& membros);

struct AtividadeAoVivo {
  std::string texto; // "" when nothing is going on
  bool daIa = false;
};
bool iaAoVivo(const std::vector<const json*>& doServico, const std::vector<json>& presenca);
AtividadeAoVivo atividadeAoVivo(const std::vector<const json*>& doServico, const std::vector<json>& presenca,
                                const std::string& eu);
// Who is here, for the header's second line.
std::string quemEsta(const json& sala, const std::vector<json>& presenca, const std::string& eu,
                     const std::string& atividade, std::int64_t agora = -1);
// The header: "# nome" for a channel; the second line ("" for none).
std::string tituloDaSala(const json& sala);
std::string subtituloDaSala(const json& sala, const std::string& quemEsta);
TipoDaConversa tipoNoTopo(const json& sala);
// The side panel's width beside a body of `largura` pixels.
int larguraDoPainel(int largura);

} // namespace zerezi::sala_page
