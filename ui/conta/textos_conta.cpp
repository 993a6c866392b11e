#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Pular boas-vindas", "Skip welcome", "Omitir la bienvenida", "ようこそをスキップ"},

    // Welcome page
    {"Converse, mande uma foto, peça para procurar na internet. Sem cadastro "
     "para começar.",
     "Chat, send a photo, ask it to search the web. No sign-up to get started.",
     "Conversa, manda una foto, pide que busque en internet. Sin registro para "
     "empezar.",
     "会話して、写真を送って、ネット検索を頼めます。始めるのに登録は不要です"
     "。"},
    {"Começa funcionando", "Works from the start", "Funciona desde el principio", "すぐに使えます"},
    {"O provedor da casa já vem pronto. É só falar.", "The built-in provider comes ready. Just talk.",
     "El proveedor de la casa ya viene listo. Solo habla.", "標準のプロバイダーは準備済みです。話しかけるだけです。"},
    {"Sem conta, tudo fica no aparelho", "Without an account, everything stays on the device",
     "Sin cuenta, todo queda en el dispositivo", "アカウントなしなら、すべてこのデバイスに残ります"},
    {"As conversas não saem daqui. Nada é enviado para lugar nenhum além do "
     "modelo.",
     "Conversations stay here. Nothing is sent anywhere but to the model.",
     "Las conversaciones no salen de aquí. Nada se envía a ningún lado salvo "
     "al modelo.",
     "会話はここから出ません。モデル以外にはどこにも送られません。"},
    {"Com conta, acompanha você", "With an account, it follows you", "Con cuenta, te acompaña",
     "アカウントがあれば、どこでも続きから"},
    {"O histórico sincroniza e você continua a conversa em outro aparelho ou "
     "no site.",
     "Your history syncs and you carry on the conversation on another device "
     "or on the website.",
     "El historial se sincroniza y sigues la conversación en otro dispositivo "
     "o en el sitio.",
     "履歴が同期され、別のデバイスやウェブサイトで会話を続けられます。"},
    {"Começar a conversar", "Start chatting", "Empezar a conversar", "会話を始める"},
    {"Preparando...", "Getting ready...", "Preparando...", "準備中..."},
    {"Não mostrar esta tela de novo", "Don't show this screen again", "No volver a mostrar esta pantalla",
     "この画面を次から表示しない"},
    {"Tenho a chave de outro provedor", "I have a key from another provider", "Tengo la clave de otro proveedor",
     "別のプロバイダーのキーを持っています"},
    {"A preparação demorou demais. Confira a internet e, no Linux, se o "
     "chaveiro do sistema está disponível. Depois "
     "tente novamente.",
     "Getting ready took too long. Check your internet and, on Linux, whether "
     "the system keyring is available. Then "
     "try again.",
     "La preparación tardó demasiado. Revisa internet y, en Linux, si el "
     "llavero del sistema está disponible. Luego "
     "inténtalo de nuevo.",
     "準備に時間がかかりすぎました。インターネット接続と、Linux "
     "ではシステムのキーリングが使えるかを確認してから、もう一度お試しください"
     "。"},
    {"Não consegui preparar o app agora. Confira sua internet e tente de novo.",
     "I couldn't get the app ready now. Check your internet and try again.",
     "No pude preparar la app ahora. Revisa tu internet e inténtalo de nuevo.",
     "今はアプリを準備できませんでした。インターネット接続を確認して、もう一度"
     "お試しください。"},

    // Sign-in page
    {"Crie sua conta Zerezi. Depois é só conversar: a chave de acesso fica "
     "guardada no aparelho automaticamente.",
     "Create your Zerezi account. Then just chat: the access key is kept on "
     "the device automatically.",
     "Crea tu cuenta Zerezi. Después solo conversa: la clave de acceso se "
     "guarda en el dispositivo automáticamente.",
     "Zerezi "
     "アカウントを作成しましょう。あとは会話するだけ。アクセスキーは自動でデバ"
     "イスに保存されます。"},
    {"Entre com o e-mail e a senha da sua conta Zerezi.",
     "Sign in with the e-mail and password of your Zerezi account.",
     "Inicia sesión con el correo y la contraseña de tu cuenta Zerezi.",
     "Zerezi アカウントのメールアドレスとパスワードでログインしてください。"},
    {"Seu nome", "Your name", "Tu nombre", "お名前"},
    {"E-mail", "E-mail", "Correo electrónico", "メールアドレス"},
    {"Senha", "Password", "Contraseña", "パスワード"},
    {"Mostrar senha", "Show password", "Mostrar contraseña", "パスワードを表示"},
    {"Ocultar senha", "Hide password", "Ocultar contraseña", "パスワードを隠す"},
    {"Pelo menos 8 caracteres.", "At least 8 characters.", "Al menos 8 caracteres.", "8 文字以上。"},
    {"Código ou link de quem indicou (opcional)", "Code or link from whoever referred you (optional)",
     "Código o enlace de quien te invitó (opcional)", "紹介者のコードまたはリンク（任意）"},
    {"Cole o convite. O benefício é conferido antes de criar a conta.",
     "Paste the invitation. The benefit is checked before the account is "
     "created.",
     "Pega la invitación. El beneficio se verifica antes de crear la cuenta.",
     "招待を貼り付けてください。特典はアカウント作成前に確認されます。"},
    {"Li e aceito os", "I have read and accept the", "Leí y acepto los", "次の内容を読み、同意します："},
    {"Termos de Uso", "Terms of Use", "Términos de uso", "利用規約"},
    {"e a", "and the", "y la", "および"},
    {"Política de Privacidade", "Privacy Policy", "Política de privacidad", "プライバシーポリシー"},
    {"ou", "or", "o", "または"},
    {"Já tenho conta, quero entrar", "I already have an account, sign me in", "Ya tengo cuenta, quiero entrar",
     "アカウントを持っているのでログインする"},
    {"Não tenho conta, quero criar", "I don't have an account, create one", "No tengo cuenta, quiero crear una",
     "アカウントがないので作成する"},
    {"Esqueci minha senha", "I forgot my password", "Olvidé mi contraseña", "パスワードを忘れた"},
    {"Sua senha vai direto para o servidor da conta e não fica guardada aqui. "
     "O que fica é a chave de acesso, "
     "guardada no cofre criptografado do sistema.",
     "Your password goes straight to the account server and is not kept here. "
     "What stays is the access key, kept in "
     "the system's encrypted keyring.",
     "Tu contraseña va directo al servidor de la cuenta y no se guarda aquí. "
     "Lo que queda es la clave de acceso, "
     "guardada en el llavero cifrado del sistema.",
     "パスワードはアカウントサーバーに直接送られ、ここには保存されません。保存"
     "されるのはアクセスキーだけで、システムの暗号化されたキーリングに保管され"
     "ます。"},
    {"Informe um e-mail válido.", "Enter a valid e-mail.", "Indica un correo válido.",
     "有効なメールアドレスを入力してください。"},
    {"A senha precisa de pelo menos 8 caracteres.", "The password needs at least 8 characters.",
     "La contraseña necesita al menos 8 caracteres.", "パスワードは 8 文字以上必要です。"},
    {"Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.",
     "To create the account, accept the Terms of Use and the Privacy Policy.",
     "Para crear la cuenta, acepta los Términos de uso y la Política de "
     "privacidad.",
     "アカウントを作成するには、利用規約とプライバシーポリシーに同意してくださ"
     "い。"},
    {"E-mail ou senha não conferem. A senha diferencia letras maiúsculas e "
     "minúsculas.",
     "E-mail or password don't match. The password is case-sensitive.",
     "El correo o la contraseña no coinciden. La contraseña distingue "
     "mayúsculas y minúsculas.",
     "メールアドレスまたはパスワードが一致しません。パスワードは大文字と小文字"
     "を区別します。"},
    {"Muitas tentativas seguidas. Espere alguns minutos e tente de novo.",
     "Too many attempts in a row. Wait a few minutes and try again.",
     "Demasiados intentos seguidos. Espera unos minutos e inténtalo de nuevo.",
     "試行回数が多すぎます。数分待ってからもう一度お試しください。"},
    {"O servidor de contas não respondeu agora. Tente de novo em instantes.",
     "The account server didn't answer just now. Try again in a moment.",
     "El servidor de cuentas no respondió ahora. Inténtalo de nuevo en un "
     "momento.",
     "アカウントサーバーが応答しませんでした。しばらくしてからもう一度お試しく"
     "ださい。"},
    {"Não consegui falar com o servidor. Confira a internet e tente de novo.",
     "I couldn't reach the server. Check your internet and try again.",
     "No pude hablar con el servidor. Revisa internet e inténtalo de nuevo.",
     "サーバーに接続できませんでした。インターネット接続を確認して、もう一度お"
     "試しください。"},
    {"Diga o e-mail da conta — ou o seu e-mail de recuperação, se você "
     "cadastrou um. Mandamos um link para criar uma "
     "senha nova.",
     "Tell us the account's e-mail — or your recovery e-mail, if you set one. "
     "We'll send a link to create a new "
     "password.",
     "Dinos el correo de la cuenta — o tu correo de recuperación, si "
     "registraste uno. Te enviamos un enlace para crear "
     "una contraseña nueva.",
     "アカウントのメールアドレス（登録していれば回復用メールアドレス）を入力し"
     "てください。新しいパスワードを作成するリンクを送ります。"},
    {"Mandar link", "Send link", "Enviar enlace", "リンクを送る"},
    {"Confira seu e-mail", "Check your e-mail", "Revisa tu correo", "メールを確認してください"},
    {"Se existir uma conta com esse endereço, o link para criar uma senha nova "
     "já está a caminho. Ele vale por 2 horas.",
     "If there is an account with that address, the link to create a new "
     "password is on its way. It is valid for 2 "
     "hours.",
     "Si existe una cuenta con esa dirección, el enlace para crear una "
     "contraseña nueva ya va en camino. Vale por 2 "
     "horas.",
     "そのアドレスのアカウントがあれば、新しいパスワードを作成するリンクが届き"
     "ます。有効期限は 2 時間です。"},
    {"Entendi", "Got it", "Entendido", "わかりました"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
