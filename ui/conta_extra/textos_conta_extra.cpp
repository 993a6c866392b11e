#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    // Recovery address
    {"Um segundo endereço, só para o dia em que você perder o acesso ao primeiro. É por ele que dá para voltar "
     "para a sua conta.",
     "A second address, only for the day you lose access to the first one. It is how you get back into your "
     "account.",
     "Una segunda dirección, solo para el día en que pierdas el acceso a la primera. Con ella puedes volver a tu "
     "cuenta.",
     "1つ目のアドレスにアクセスできなくなったときのための2つ目のアドレスです。これでアカウントに戻れます。"},
    {"confirmado", "confirmed", "confirmado", "確認済み"},
    {"Trocar", "Change", "Cambiar", "変更"},
    {"Mandar código", "Send code", "Enviar código", "コードを送信"},
    {"Mandar outro código", "Send another code", "Enviar otro código", "別のコードを送信"},
    {"Código que chegou por e-mail", "Code you received by e-mail", "Código que llegó por correo",
     "メールで届いたコード"},
    {"Confirmar", "Confirm", "Confirmar", "確認"},
    {"Mandamos um código de 6 dígitos para esse endereço.", "We sent a 6-digit code to that address.",
     "Enviamos un código de 6 dígitos a esa dirección.", "そのアドレスに6桁のコードを送信しました。"},
    {"Não consegui agora. Tente de novo.", "That didn't work right now. Try again.",
     "No pude hacerlo ahora. Inténtalo de nuevo.", "今はできませんでした。もう一度お試しください。"},
    {"Entre na sua conta primeiro.", "Sign in to your account first.", "Inicia sesión en tu cuenta primero.",
     "先にアカウントにログインしてください。"},
    {"Tirar o e-mail de recuperação?", "Remove the recovery e-mail?", "¿Quitar el correo de recuperación?",
     "復旧用メールアドレスを削除しますか?"},
    {"Sem ele, perder a senha do e-mail principal significa perder a conta — e com ela o histórico das suas "
     "conversas.",
     "Without it, losing the password of your main e-mail means losing the account — and with it your "
     "conversation history.",
     "Sin él, perder la contraseña del correo principal significa perder la cuenta, y con ella el historial de "
     "tus conversaciones.",
     "これがないと、メインのメールのパスワードを失うとアカウントを失い、会話の履歴も失われます。"},

    // Official connectors
    {"Conectores oficiais", "Official connectors", "Conectores oficiales", "公式コネクタ"},
    {"Serviços que o Zerezi acessa pelo login oficial de cada um. A autorização fica no servidor; este aparelho "
     "nunca guarda a senha nem o token.",
     "Services Zerezi reaches through each one's official sign-in. The authorisation stays on the server; this "
     "device never keeps the password or the token.",
     "Servicios a los que Zerezi accede con el inicio de sesión oficial de cada uno. La autorización queda en el "
     "servidor; este dispositivo nunca guarda la contraseña ni el token.",
     "Zerezi が各サービスの公式ログインでアクセスするサービスです。認可はサーバーに保存され、このデバイスが"
     "パスワードやトークンを保存することはありません。"},
    {"Não consegui carregar os conectores agora.", "Couldn't load the connectors right now.",
     "No pude cargar los conectores ahora.", "今はコネクタを読み込めませんでした。"},
    {"Entre na sua conta para conectar serviços.", "Sign in to your account to connect services.",
     "Inicia sesión en tu cuenta para conectar servicios.", "サービスを接続するにはアカウントにログインしてください。"},
    {"Aguardando a autorização no navegador…", "Waiting for the authorisation in the browser…",
     "Esperando la autorización en el navegador…", "ブラウザでの認可を待っています…"},
    {"Disponível", "Available", "Disponible", "利用可能"},

    // Account deletion
    {"Excluir minha conta?", "Delete my account?", "¿Eliminar mi cuenta?", "アカウントを削除しますか?"},
    {"Apaga para sempre a sua conta, as conversas guardadas no servidor, os arquivos que você enviou e o saldo "
     "que ainda houver. Não dá para desfazer nem para recuperar depois.",
     "Deletes for good your account, the conversations kept on the server, the files you sent and any balance "
     "left. It cannot be undone or recovered later.",
     "Borra para siempre tu cuenta, las conversaciones guardadas en el servidor, los archivos que enviaste y el "
     "saldo que quede. No se puede deshacer ni recuperar después.",
     "アカウント、サーバーに保存された会話、送信したファイル、残っている残高を完全に削除します。元に戻すことも"
     "後から復元することもできません。"},
    {"Sua senha atual", "Your current password", "Tu contraseña actual", "現在のパスワード"},
    {"Deixe em branco se você entra pelo Google, pelo Facebook ou pela Apple.",
     "Leave it blank if you sign in with Google, Facebook or Apple.",
     "Déjalo en blanco si inicias sesión con Google, Facebook o Apple.",
     "Google、Facebook、Apple でログインしている場合は空欄のままにしてください。"},
    {"Entendi que não dá para desfazer.", "I understand this cannot be undone.", "Entiendo que no se puede deshacer.",
     "元に戻せないことを理解しました。"},

    // Legal page
    {"Este documento abre no navegador.", "This document opens in the browser.", "Este documento se abre en el navegador.",
     "このドキュメントはブラウザで開きます。"},
    {"Conta excluída. Não sobrou nada nosso.", "Account deleted. Nothing of ours is left.",
     "Cuenta eliminada. No quedó nada nuestro.", "アカウントを削除しました。私たちのデータは何も残っていません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
