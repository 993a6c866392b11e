// Translations of the room's attachments and voice notes ("Máximo de 6
// anexos em espera." and the player's texts are translated elsewhere).
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_anexos_da_sala_detalhe {

constexpr Traducao kLinhas[] = {
    {"Anexo grande demais (até 4 MB).", "Attachment too large (up to 4 MB).", "Adjunto demasiado grande (hasta 4 MB).",
     "添付ファイルが大きすぎます（4 MB まで）。"},
    {"Preciso da permissão de microfone.", "I need access to the microphone.", "Necesito permiso para el micrófono.",
     "マイクへのアクセスが必要です。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_anexos_da_sala_detalhe
} // namespace zerezi::textos
