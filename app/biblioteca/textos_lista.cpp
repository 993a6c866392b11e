// Texts of the conversation list's folders and of the media library.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Esta pasta é uma conexão. Para tirá-la daqui, exclua a conexão em Conexões remotas.",
     "This folder is a connection. To remove it from here, delete the connection in Remote connections.",
     "Esta carpeta es una conexión. Para quitarla de aquí, elimina la conexión en Conexiones remotas.",
     "このフォルダは接続です。ここから外すには、リモート接続で接続を削除してください。"},
    {"Esta pasta tem conversas dentro. Mova ou exclua as conversas antes de excluir a pasta.",
     "This folder has conversations in it. Move or delete the conversations before deleting the folder.",
     "Esta carpeta tiene conversaciones. Mueve o elimina las conversaciones antes de eliminar la carpeta.",
     "このフォルダには会話があります。フォルダを削除する前に、会話を移動または削除してください。"},
    {"Não apaguei a mídia: conecte a conta para confirmar a exclusão em todos os aparelhos.",
     "I did not delete the media: connect your account to confirm the deletion on all devices.",
     "No eliminé el archivo: conecta la cuenta para confirmar la eliminación en todos los dispositivos.",
     "メディアを削除していません：すべての端末で削除を確定するには、アカウントに接続してください。"},
    {"Não apaguei a mídia: a conta não confirmou. ", "I did not delete the media: the account did not confirm. ",
     "No eliminé el archivo: la cuenta no lo confirmó. ", "メディアを削除していません：アカウントが確認しませんでした。"},
    {"Entre na conta e ative a sincronia desta conversa para usar a nuvem.",
     "Sign in and turn on sync for this conversation to use the cloud.",
     "Inicia sesión y activa la sincronización de esta conversación para usar la nube.",
     "クラウドを使うには、アカウントにログインしてこの会話の同期を有効にしてください。"},
    {"O arquivo local não existe ou não é permitido na Biblioteca.",
     "The local file does not exist or is not allowed in the Library.",
     "El archivo local no existe o no está permitido en la Biblioteca.",
     "ローカルファイルが存在しないか、ライブラリで許可されていません。"},
    {"A conversa ainda está sincronizando. Tente novamente em instantes.",
     "The conversation is still syncing. Try again in a moment.",
     "La conversación todavía se está sincronizando. Inténtalo de nuevo en unos instantes.",
     "会話はまだ同期中です。しばらくしてからもう一度お試しください。"},
    {"a nuvem não confirmou o arquivo", "the cloud did not confirm the file", "la nube no confirmó el archivo",
     "クラウドがファイルを確認しませんでした"},
    {"Não enviei o arquivo para a nuvem: ", "I did not send the file to the cloud: ",
     "No envié el archivo a la nube: ", "ファイルをクラウドに送信していません："},
    {"Não retirei o arquivo da nuvem: ", "I did not take the file out of the cloud: ",
     "No saqué el archivo de la nube: ", "ファイルをクラウドから外していません："},
    {"Não encontrei este arquivo na Biblioteca desta conversa.",
     "I could not find this file in this conversation's Library.",
     "No encontré este archivo en la Biblioteca de esta conversación.",
     "この会話のライブラリにこのファイルが見つかりませんでした。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
