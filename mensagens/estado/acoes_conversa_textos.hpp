#pragma once
// The texts of message and conversation actions have their own small table:
// the inbox's data layer refuses with them as well as the screens.
#include <string>
#include <string_view>

namespace zerezi::acoes_conversa_textos {

// `texto` in the interface's language ("en", "es", "ja"); any other
// language, or a text the table lacks, gives `texto` back.
std::string textoAcaoMensagem(std::string_view texto);

} // namespace zerezi::acoes_conversa_textos
