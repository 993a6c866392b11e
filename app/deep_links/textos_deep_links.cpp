#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Conversa aberta no Zerezi.", "Conversation opened in Zerezi.", "Conversación abierta en Zerezi.",
     "Zerezi で会話を開きました。"},
    {"Entre na conta que recebeu este link para abrir a conversa.",
     "Sign in to the account that received this link to open the conversation.",
     "Inicia sesión en la cuenta que recibió este enlace para abrir la conversación.",
     "会話を開くには、このリンクを受け取ったアカウントでサインインしてください。"},
    {"Este computador foi autorizado para a conversa.", "This computer was authorized for the conversation.",
     "Este ordenador fue autorizado para la conversación.", "このコンピューターは会話用に承認されました。"},
    {"Não foi possível autorizar. Confirme a conta e o computador escolhidos.",
     "Could not authorize. Check the chosen account and computer.",
     "No se pudo autorizar. Confirma la cuenta y el ordenador elegidos.",
     "承認できませんでした。選択したアカウントとコンピューターを確認してください。"},
    {"O pareamento deste computador ainda não está disponível.", "Pairing this computer is not available yet.",
     "El emparejamiento de este ordenador aún no está disponible.",
     "このコンピューターのペアリングはまだ利用できません。"},
    {"Autorizar este computador?", "Authorize this computer?", "¿Autorizar este ordenador?",
     "このコンピューターを承認しますか？"},
    {"Um link pede que este computador execute o trabalho da conversa “{conversa}”, comandada de outro aparelho. Autorize só se foi você quem pediu.",
     "A link asks this computer to carry out the work of the conversation “{conversa}”, driven from another device. Authorize only if you asked for it.",
     "Un enlace pide que este ordenador ejecute el trabajo de la conversación «{conversa}», dirigida desde otro dispositivo. Autoriza solo si fuiste tú quien lo pidió.",
     "リンクが、別のデバイスから操作される会話「{conversa}」の作業をこのコンピューターで実行するよう求めています。ご自身が依頼した場合のみ承認してください。"},
    {"Autorizar", "Authorize", "Autorizar", "承認"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
