#include "mensagens/estado/acoes_conversa_textos.hpp"

#include "textos/idioma.hpp"

namespace zerezi::acoes_conversa_textos {
namespace acoes_conversa_textos_detalhe {

struct Linha {
  std::string_view fonte, en, es, ja;
};

constexpr Linha kTabela[] = {
    {"Mensagem indisponível para fixar.", "Message unavailable for pinning.", "Mensaje no disponible para fijar.",
     "このメッセージは固定できません。"},
    {"Reação indisponível.", "Reaction unavailable.", "Reacción no disponible.", "リアクションは利用できません。"},
    {"Encaminhamento indisponível.", "Forwarding unavailable.", "Reenvío no disponible.", "転送は利用できません。"},
    {"A janela de resposta deste contato está fechada.", "The reply window for this contact is closed.",
     "El plazo para responder a este contacto ha finalizado.", "この連絡先への返信期限が切れています。"},
    {"Tipo de mídia indisponível.", "Media type unavailable.", "Tipo de archivo no disponible.",
     "メディア形式を利用できません。"},
    {"A conta mudou. Abra a conversa novamente.", "The account changed. Open the conversation again.",
     "La cuenta ha cambiado. Abre la conversación de nuevo.", "アカウントが変わりました。会話を開き直してください。"},
    {"Fixar neste aparelho", "Pin on this device", "Fijar en este dispositivo", "この端末で固定"},
    {"Desafixar neste aparelho", "Unpin on this device", "Desfijar en este dispositivo", "この端末の固定を解除"},
    {"Fixada neste aparelho", "Pinned on this device", "Fijada en este dispositivo", "この端末で固定済み"},
    {"Encaminhar", "Forward", "Reenviar", "転送"},
    {"Encaminhar mensagem", "Forward message", "Reenviar mensaje", "メッセージを転送"},
    {"Enviar uma cópia para", "Send a copy to", "Enviar una copia a", "コピーの送信先"},
    {"Nenhuma conversa disponível para este envio.", "No conversations available for this message.",
     "No hay conversaciones disponibles para este envío.", "このメッセージを送信できる会話がありません。"},
    {"Encaminhar esta cópia?", "Forward this copy?", "¿Reenviar esta copia?", "このコピーを転送しますか？"},
    {"Reagir", "React", "Reaccionar", "リアクション"},
    {"Cópia enviada.", "Copy sent.", "Copia enviada.", "コピーを送信しました。"},
    {"Reação enviada.", "Reaction sent.", "Reacción enviada.", "リアクションを送信しました。"},
};

} // namespace acoes_conversa_textos_detalhe

std::string textoAcaoMensagem(std::string_view texto) {
  using acoes_conversa_textos_detalhe::kTabela;
  const std::string& idioma = Idioma::atual();
  for (const auto& l : kTabela) {
    if (l.fonte != texto) continue;
    if (idioma == "en") return std::string(l.en);
    if (idioma == "es") return std::string(l.es);
    if (idioma == "ja") return std::string(l.ja);
    break;
  }
  return std::string(texto);
}

} // namespace zerezi::acoes_conversa_textos
