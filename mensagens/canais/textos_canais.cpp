#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Entre na sua conta Zerezi para usar Mensagens.", "Sign in to your Zerezi account to use Messages.",
     "Inicia sesión en tu cuenta de Zerezi para usar Mensajes.", "メッセージを使うには Zerezi アカウントにサインインしてください。"},
    {"A conta mudou. Abra a conversa novamente.", "The account changed. Open the conversation again.",
     "La cuenta cambió. Abre la conversación de nuevo.", "アカウントが変わりました。会話をもう一度開いてください。"},
    {"Entre no Facebook, escolha as Páginas e autorize. Depois, na página do navegador, digite este código.",
     "Sign in to Facebook, choose the Pages and authorise. Then type this code on the browser page.",
     "Entra en Facebook, elige las Páginas y autoriza. Después, en la página del navegador, escribe este código.",
     "Facebook にログインし、ページを選んで許可してください。その後、ブラウザーのページにこのコードを入力してください。"},
    {"Falta um passo: digite este código na página que abriu no navegador.",
     "One step left: type this code on the page that opened in the browser.",
     "Falta un paso: escribe este código en la página que se abrió en el navegador.",
     "あと一歩です：ブラウザーで開いたページにこのコードを入力してください。"},
    {"Escolha as Páginas", "Choose the Pages", "Elige las Páginas", "ページを選択"},
    {"Já conectada", "Already connected", "Ya conectada", "接続済み"},
    {"Página oficial da Tamsel: não entra na caixa do Zerezi.",
     "Tamsel's official Page: it does not join the Zerezi inbox.",
     "Página oficial de Tamsel: no entra en la bandeja de Zerezi.",
     "Tamsel の公式ページです：Zerezi の受信箱には入りません。"},
    {"Você não tem permissão para responder mensagens desta Página.",
     "You are not allowed to answer this Page's messages.",
     "No tienes permiso para responder los mensajes de esta Página.",
     "このページのメッセージに返信する権限がありません。"},
    {"Sem conta profissional do Instagram ligada a esta Página.",
     "No Instagram professional account linked to this Page.",
     "Sin cuenta profesional de Instagram vinculada a esta Página.",
     "このページにリンクされた Instagram プロアカウントはありません。"},
    {"A Meta não mostrou nenhuma Página. Confira se você administra uma Página do Facebook e se marcou ela na "
     "autorização.",
     "Meta showed no Page. Check that you manage a Facebook Page and that you ticked it in the authorisation.",
     "Meta no mostró ninguna Página. Comprueba que administras una Página de Facebook y que la marcaste en la "
     "autorización.",
     "Meta にページが表示されませんでした。Facebook ページを管理していて、許可のときにそのページを選んだか確認してください。"},
    {"Não consegui abrir a autorização agora.", "I couldn't open the authorisation right now.",
     "No pude abrir la autorización ahora.", "今は認証ページを開けませんでした。"},
    {"Conectada. As mensagens novas chegam em Mensagens.", "Connected. New messages arrive in Messages.",
     "Conectada. Los mensajes nuevos llegan a Mensajes.", "接続しました。新しいメッセージはメッセージに届きます。"},
    {"Conectadas. As mensagens novas chegam em Mensagens.", "Connected. New messages arrive in Messages.",
     "Conectadas. Los mensajes nuevos llegan a Mensajes.", "接続しました。新しいメッセージはメッセージに届きます。"},
    {"O atendimento do seu site entra em Mensagens.", "Your website's support arrives in Messages.",
     "La atención de tu sitio entra en Mensajes.", "サイトのサポートはメッセージに届きます。"},
    {"Canais de Mensagens", "Messaging channels", "Canales de mensajes", "メッセージチャネル"},
    {"LINE WORKS usa um bot da empresa. Não permite ler conversas entre pessoas.",
     "LINE WORKS uses a company bot. It does not allow reading conversations between people.",
     "LINE WORKS usa un bot de la empresa. No permite leer conversaciones entre personas.",
     "LINE WORKS は会社のボットを使います。人同士の会話は読めません。"},
    {"Nenhuma conta foi conectada. Tente novamente.", "No account was connected. Try again.",
     "No se conectó ninguna cuenta. Inténtalo de nuevo.", "接続されたアカウントはありません。もう一度お試しください。"},
    {"A conta mudou. Abra a conexão novamente.", "The account changed. Open the connection again.",
     "La cuenta cambió. Abre la conexión de nuevo.", "アカウントが変わりました。接続をもう一度開いてください。"},
    {"Conexão pronta", "Connection ready", "Conexión lista", "接続の準備ができました"},
    {"LINE pessoal não tem API. Conecte uma LINE Official Account com Messaging API.",
     "Personal LINE has no API. Connect a LINE Official Account with the Messaging API.",
     "LINE personal no tiene API. Conecta una LINE Official Account con Messaging API.",
     "個人の LINE には API がありません。Messaging API を使う LINE 公式アカウントを接続してください。"},
    {"O bot não lê suas conversas pessoais. A pessoa precisa iniciar a conversa com ele.",
     "The bot does not read your personal conversations. The person has to start the conversation with it.",
     "El bot no lee tus conversaciones personales. La persona tiene que iniciar la conversación con él.",
     "ボットはあなたの個人的な会話を読みません。相手がボットとの会話を始める必要があります。"},
    {"No LINE Developers, abra o canal Messaging API e copie Channel ID, Channel secret e o token de acesso longo.",
     "In LINE Developers, open the Messaging API channel and copy the Channel ID, the Channel secret and the "
     "long-lived access token.",
     "En LINE Developers, abre el canal de Messaging API y copia Channel ID, Channel secret y el token de acceso de "
     "larga duración.",
     "LINE Developers で Messaging API チャネルを開き、Channel ID、Channel secret、長期のアクセストークンをコピーしてください。"},
    {"Crie seu bot no @BotFather e cole o token. O Zerezi recebe mensagens enviadas ao bot, inclusive em grupos onde "
     "ele participa. O modo de privacidade do bot limita o que chega dos grupos.",
     "Create your bot with @BotFather and paste the token. Zerezi receives the messages sent to the bot, also in "
     "groups it belongs to. The bot's privacy mode limits what arrives from groups.",
     "Crea tu bot en @BotFather y pega el token. Zerezi recibe los mensajes enviados al bot, también en grupos donde "
     "participa. El modo de privacidad del bot limita lo que llega de los grupos.",
     "@BotFather でボットを作成してトークンを貼り付けてください。Zerezi はボットに送られたメッセージを、ボットが参加するグループの分も受け取ります。"
     "ボットのプライバシーモードにより、グループから届く内容は制限されます。"},
    {"Apelido da conta", "Account nickname", "Apodo de la cuenta", "アカウントのニックネーム"},
    {"Channel ID", "Channel ID", "Channel ID", "Channel ID"},
    {"Channel secret", "Channel secret", "Channel secret", "Channel secret"},
    {"Token de acesso longo", "Long-lived access token", "Token de acceso de larga duración", "長期のアクセストークン"},
    {"Token do bot", "Bot token", "Token del bot", "ボットのトークン"},
    {"Depois de conectar, copie o webhook abaixo no LINE Official Account Manager e ative Usar webhook. Mantenha o "
     "modo Chat ligado.",
     "After connecting, copy the webhook below into LINE Official Account Manager and turn on Use webhook. Keep Chat "
     "mode on.",
     "Después de conectar, copia el webhook de abajo en LINE Official Account Manager y activa Usar webhook. Mantén "
     "el modo Chat activado.",
     "接続後、下の Webhook を LINE Official Account Manager にコピーし、「Webhook を利用」をオンにしてください。チャットモードはオンのままにしてください。"},
    {"Webhook da conta", "Account webhook", "Webhook de la cuenta", "アカウントの Webhook"},
    {"Preencha todos os campos.", "Fill in every field.", "Completa todos los campos.", "すべての項目を入力してください。"},
    {"Confira o formato dos dados da conta.", "Check the format of the account's data.",
     "Revisa el formato de los datos de la cuenta.", "アカウント情報の形式を確認してください。"},
    {"Não consegui conectar. Confira os dados e tente novamente.", "I couldn't connect. Check the data and try again.",
     "No pude conectar. Revisa los datos e inténtalo de nuevo.", "接続できませんでした。入力内容を確認して、もう一度お試しください。"},
    {"Desconectar este mensageiro?", "Disconnect this messenger?", "¿Desconectar este mensajero?",
     "このメッセンジャーの接続を解除しますか？"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
