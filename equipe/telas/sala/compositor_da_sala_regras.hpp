#pragma once
// The room composer's text rules: where a mention and an emoji go, what the
// filled button does, and the limit of waiting attachments.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/menus/menu_com_secoes.hpp"

namespace zerezi::sala_page {

// "@" and the first word of the person's name at the end of `texto`, after
// a blank when the text does not already end with one.
std::string textoComMencao(const std::string& texto, const std::string& nome);

struct TextoComCursor {
  std::string texto;
  int cursor = 0; // in characters
};
// The emoji in place of the selection [inicio, fim) (characters); at the end
// when the selection is not valid.
TextoComCursor textoComEmoji(const std::string& texto, int inicio, int fim, const std::string& emoji);

enum class AcaoDoBotao { gravar, enviar, enviarAudio };
AcaoDoBotao acaoDoBotao(bool gravando, const std::string& texto, std::size_t anexos);

// Whether `novos` more files would pass the waiting limit.
bool passaDoLimiteDeAnexos(std::size_t novos, std::size_t esperando);

// The emoji picker's entries, in order.
const std::vector<std::string>& emojisDoCompositor();
// The mention picker: the AI first, then each member but `eu`, in order;
// each value a person ({user_id, nome}).
std::vector<SecaoDoMenu<nlohmann::json>> secoesDeMencao(const std::vector<nlohmann::json>& membros,
                                                        const std::string& eu);

} // namespace zerezi::sala_page
