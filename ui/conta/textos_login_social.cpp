#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    // Social sign-in
    {"Continuar com Google", "Continue with Google", "Continuar con Google", "Google で続ける"},
    {"Continuar com Facebook", "Continue with Facebook", "Continuar con Facebook", "Facebook で続ける"},
    {"Continuar com a Apple", "Continue with Apple", "Continuar con Apple", "Apple で続ける"},
    {"Cadastrar com a Apple", "Sign up with Apple", "Registrarse con Apple", "Apple で登録"},
    {"Criar sua conta do Zerezi", "Create your Zerezi account", "Crea tu cuenta de Zerezi", "Zerezi アカウントを作成"},
    {"Ainda não existe conta para este login. Quer criar uma agora?",
     "There is no account for this login yet. Create one now?",
     "Todavía no existe una cuenta para este inicio de sesión. ¿Quieres crear una ahora?",
     "このログインのアカウントはまだありません。今すぐ作成しますか？"},
    {"Ainda não existe conta para", "There is no account yet for", "Todavía no existe una cuenta para",
     "まだアカウントがありません:"},
    {"Quer criar uma agora?", "Create one now?", "¿Quieres crear una ahora?", "今すぐ作成しますか？"},
    {"Esta conta já existe", "This account already exists", "Esta cuenta ya existe", "このアカウントはすでに存在します"},
    {"Já existe uma conta do Zerezi com o e-mail", "There is already a Zerezi account with the e-mail",
     "Ya existe una cuenta de Zerezi con el correo", "次のメールアドレスの Zerezi アカウントがすでにあります:"},
    {"Para entrar com", "To sign in with", "Para iniciar sesión con", "次でログインするには:"},
    {"nela, confirme que a conta é sua. Nada é juntado sem essa confirmação.",
     "to it, confirm that the account is yours. Nothing is merged without this confirmation.",
     "en ella, confirma que la cuenta es tuya. Nada se une sin esta confirmación.",
     "このアカウントがあなたのものであることを確認してください。確認なしに統合されることはありません。"},
    {"Senha atual da conta", "Current account password", "Contraseña actual de la cuenta",
     "アカウントの現在のパスワード"},
    {"Mandamos um código de 6 dígitos para", "We sent a 6-digit code to", "Enviamos un código de 6 dígitos a",
     "6 桁のコードを送信しました:"},
    {"Código do e-mail", "Code from the e-mail", "Código del correo", "メールのコード"},
    {"Prefiro receber um código no e-mail", "I'd rather get a code by e-mail", "Prefiero recibir un código por correo",
     "メールでコードを受け取る"},
    {"Mandar código para o e-mail", "Send a code to the e-mail", "Enviar código al correo", "メールにコードを送る"},
    {"Confirmar e vincular", "Confirm and link", "Confirmar y vincular", "確認して連携"},

    // Linked logins
    {"Logins vinculados", "Linked logins", "Inicios de sesión vinculados", "連携済みのログイン"},
    {"Entre na sua conta para ver os logins vinculados.", "Sign in to your account to see the linked logins.",
     "Inicia sesión en tu cuenta para ver los inicios de sesión vinculados.",
     "連携済みのログインを見るにはアカウントにログインしてください。"},
    {"Entrar com", "Sign in with", "Iniciar sesión con", "ログイン:"},
    {"Não vinculado", "Not linked", "No vinculado", "未連携"},
    {"Vinculado", "Linked", "Vinculado", "連携済み"},
    {"Vincular", "Link", "Vincular", "連携"},
    {"Desvincular", "Unlink", "Desvincular", "連携を解除"},
    {"vinculado. Agora você pode entrar com ele.", "linked. You can now sign in with it.",
     "vinculado. Ahora puedes iniciar sesión con él.", "を連携しました。これでログインに使えます。"},
    {"desvinculado.", "unlinked.", "desvinculado.", "の連携を解除しました。"},
    {"Você deixa de entrar com a Apple nesta conta e o acesso do Zerezi ao seu Apple ID é revogado.",
     "You will no longer sign in with Apple on this account and Zerezi's access to your Apple ID is revoked.",
     "Dejarás de iniciar sesión con Apple en esta cuenta y se revocará el acceso de Zerezi a tu Apple ID.",
     "このアカウントで Apple によるログインができなくなり、Zerezi の Apple ID へのアクセスは取り消されます。"},
    {"Você deixa de entrar com", "You will no longer sign in with", "Dejarás de iniciar sesión con",
     "次でのログインができなくなります:"},
    {"nesta conta. Dá para vincular de novo depois.", "on this account. You can link it again later.",
     "en esta cuenta. Puedes vincularlo de nuevo después.", "（このアカウント）。後でもう一度連携できます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
