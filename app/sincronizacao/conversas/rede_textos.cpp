// Texts of sync failures and of conversations whose server is not connected.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Não consegui falar com o servidor agora. Vou tentar de novo sozinho.",
     "I could not reach the server just now. I will try again on my own.",
     "No pude comunicarme con el servidor ahora. Lo volveré a intentar por mi cuenta.",
     "今はサーバーに接続できませんでした。自動でもう一度試します。"},
    {"Sua sessão expirou. Entre de novo na conta para sincronizar.",
     "Your session has expired. Sign in to your account again to sync.",
     "Tu sesión expiró. Vuelve a iniciar sesión en la cuenta para sincronizar.",
     "セッションの有効期限が切れました。同期するにはもう一度アカウントにログインしてください。"},
    {"Não consegui terminar a sincronização agora. Vou tentar de novo sozinho.",
     "I could not finish syncing just now. I will try again on my own.",
     "No pude terminar la sincronización ahora. Lo volveré a intentar por mi cuenta.",
     "今は同期を完了できませんでした。自動でもう一度試します。"},
    {"Esta conversa trabalha nesse servidor. Estou tentando reconectar sozinho — se quiser não esperar, use o botão.",
     "This conversation works on that server. I am trying to reconnect on my own — if you do not want to wait, use "
     "the button.",
     "Esta conversación trabaja en ese servidor. Estoy intentando reconectar por mi cuenta; si no quieres esperar, "
     "usa el botón.",
     "この会話はそのサーバーで動作します。自動で再接続を試みています。待たない場合はボタンを使ってください。"},
    {"Esta conversa trabalha nesse servidor. Corrija o motivo e reconecte para continuar.",
     "This conversation works on that server. Fix the cause and reconnect to continue.",
     "Esta conversación trabaja en ese servidor. Corrige el motivo y vuelve a conectar para continuar.",
     "この会話はそのサーバーで動作します。原因を直して再接続すると続けられます。"},
    {"Motivo da falha:", "Reason for the failure:", "Motivo del fallo:", "失敗の理由："},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
