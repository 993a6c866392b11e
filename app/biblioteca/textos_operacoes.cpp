// Translations of the library operations' texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"IA local desligada — continuando no Zerezi.", "Local AI turned off — continuing on Zerezi.",
     "IA local apagada — continuando en Zerezi.", "ローカル AI がオフです — Zerezi で続けます。"},
    {"A IA local está desligada. Escolha outro modelo no topo da conversa.",
     "Local AI is turned off. Choose another model at the top of the conversation.",
     "La IA local está apagada. Elige otro modelo en la parte superior de la conversación.",
     "ローカル AI がオフです。会話の上部で別のモデルを選んでください。"},
    {"O nome mudou aqui, mas não no servidor.", "The name changed here, but not on the server.",
     "El nombre cambió aquí, pero no en el servidor.", "名前はここでは変わりましたが、サーバーでは変わっていません。"},
    {"Não apaguei: conecte a conta para confirmar a exclusão em todos os aparelhos.",
     "Not deleted: connect your account to confirm the deletion on all devices.",
     "No lo borré: conecta la cuenta para confirmar la eliminación en todos los dispositivos.",
     "削除していません：すべてのデバイスで削除を確定するには、アカウントに接続してください。"},
    {"A conversa estava mudando em outro aparelho e ainda não foi apagada. Tente apagar de novo em instantes.",
     "The conversation was changing on another device and has not been deleted yet. Try deleting it again in a moment.",
     "La conversación estaba cambiando en otro dispositivo y todavía no se borró. Intenta borrarla de nuevo en unos instantes.",
     "会話が別のデバイスで変更中だったため、まだ削除されていません。しばらくしてからもう一度削除してください。"},
    {"Não apaguei: a conta não confirmou a exclusão. ", "Not deleted: the account did not confirm the deletion. ",
     "No lo borré: la cuenta no confirmó la eliminación. ", "削除していません：アカウントが削除を確認しませんでした。"},
    {"Abra uma conversa primeiro.", "Open a conversation first.", "Abre una conversación primero.",
     "先に会話を開いてください。"},
    {"Entre na sua conta para compartilhar uma conversa.", "Sign in to your account to share a conversation.",
     "Inicia sesión en tu cuenta para compartir una conversación.", "会話を共有するにはアカウントにログインしてください。"},
    {"Esta conversa ainda não subiu para a sua conta.", "This conversation has not been uploaded to your account yet.",
     "Esta conversación todavía no se subió a tu cuenta.", "この会話はまだアカウントにアップロードされていません。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
