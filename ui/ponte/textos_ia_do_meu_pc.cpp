#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A potência do PC no seu celular", "Your PC's power on your phone", "La potencia del PC en tu móvil", "PC のパワーをスマートフォンで"},
    {"Acesso revogado no PC. Pareie de novo.", "Access revoked on the PC. Pair again.", "Acceso revocado en el PC. Empareja de nuevo.", "PC でアクセスが取り消されました。もう一度ペアリングしてください。"},
    {"Colar o código do QR", "Paste the QR code", "Pegar el código del QR", "QR のコードを貼り付け"},
    {"Conectar um computador", "Connect a computer", "Conectar un ordenador", "コンピューターを接続"},
    {"Conversa cifrada", "Encrypted conversation", "Conversación cifrada", "暗号化された会話"},
    {"Converse com a IA que roda no seu computador: em casa pelo Wi-Fi e, fora de casa, pela sua conta Zerezi. A conversa vai cifrada ponta a ponta — nosso servidor só repassa, não lê e não guarda.", "Talk to the AI that runs on your computer: at home over Wi-Fi and, away from home, through your Zerezi account. The conversation is end-to-end encrypted — our server only relays, it does not read or keep it.", "Conversa con la IA que corre en tu ordenador: en casa por Wi-Fi y, fuera de casa, por tu cuenta Zerezi. La conversación va cifrada de extremo a extremo — nuestro servidor solo retransmite, no la lee ni la guarda.", "コンピューターで動く AI と会話できます。自宅では Wi-Fi で、外出先では Zerezi アカウント経由で。会話はエンドツーエンドで暗号化され、サーバーは中継するだけで読んだり保存したりしません。"},
    {"Desligado: a conversa avisa que o PC está fora em vez de trocar de motor.", "Off: the conversation says the PC is away instead of switching engines.", "Apagado: la conversación avisa que el PC está fuera en vez de cambiar de motor.", "オフ: エンジンを切り替えずに、PC に接続できないことを会話で知らせます。"},
    {"Esquecer este PC", "Forget this PC", "Olvidar este PC", "この PC を削除"},
    {"Esquecer este PC?", "Forget this PC?", "¿Olvidar este PC?", "この PC を削除しますか？"},
    {"IA do meu PC", "My PC's AI", "IA de mi PC", "自分の PC の AI"},
    {"Ler o QR do PC", "Read the PC's QR", "Leer el QR del PC", "PC の QR を読み取る"},
    {"Modelos, contexto e auto-sugestão são configurados na IA local do computador.", "Models, context and auto-suggestion are set in the computer's local AI.", "Los modelos, el contexto y la autosugerencia se configuran en la IA local del ordenador.", "モデル、コンテキスト、自動提案はコンピューターのローカル AI で設定します。"},
    {"Na rede de casa, mas a IA local do PC está desligada", "On the home network, but the PC's local AI is off", "En la red de casa, pero la IA local del PC está apagada", "自宅のネットワーク上ですが、PC のローカル AI はオフです"},
    {"No computador: Zerezi › IA local › ligue a IA local e \"Usar no celular\" › Parear celular.", "On the computer: Zerezi › Local AI › switch on local AI and \"Use on the phone\" › Pair a phone.", "En el ordenador: Zerezi › IA local › enciende la IA local y \"Usar en el móvil\" › Emparejar móvil.", "コンピューターで: Zerezi › ローカル AI › ローカル AI と「スマートフォンで使う」をオン › スマートフォンをペアリング。"},
    {"Não consegui abrir a câmera. Verifique a permissão do aplicativo.", "I couldn't open the camera. Check the app's permission.", "No pude abrir la cámara. Verifica el permiso de la aplicación.", "カメラを開けませんでした。アプリの権限を確認してください。"},
    {"O provedor \"IA do meu PC\" deste computador sai do seletor. Para voltar, pareie de novo.", "This computer's \"My PC's AI\" provider leaves the picker. To come back, pair again.", "El proveedor \"IA de mi PC\" de este ordenador sale del selector. Para volver, empareja de nuevo.", "このコンピューターの「自分の PC の AI」プロバイダーが選択肢から消えます。戻すには、もう一度ペアリングしてください。"},
    {"Offline: o PC pode estar dormindo ou desligado", "Offline: the PC may be asleep or switched off", "Sin conexión: el PC puede estar suspendido o apagado", "オフライン: PC がスリープ中か電源が切れている可能性があります"},
    {"Online · na rede de casa", "Online · on the home network", "En línea · en la red de casa", "オンライン · 自宅のネットワーク"},
    {"Online · pela internet (cifrado)", "Online · over the internet (encrypted)", "En línea · por internet (cifrado)", "オンライン · インターネット経由 (暗号化)"},
    {"Pareado com {pc}. Escolha \"IA do meu PC\" no seletor de modelo.", "Paired with {pc}. Choose \"My PC's AI\" in the model picker.", "Emparejado con {pc}. Elige \"IA de mi PC\" en el selector de modelo.", "{pc} とペアリングしました。モデル選択で「自分の PC の AI」を選んでください。"},
    {"Parear", "Pair", "Emparejar", "ペアリング"},
    {"Parear com o PC (ler QR)", "Pair with the PC (read QR)", "Emparejar con el PC (leer QR)", "PC とペアリング (QR を読み取る)"},
    {"Pela internet, mas a IA local do PC está desligada", "Over the internet, but the PC's local AI is off", "Por internet, pero la IA local del PC está apagada", "インターネット経由ですが、PC のローカル AI はオフです"},
    {"Procurando o PC…", "Looking for the PC…", "Buscando el PC…", "PC を探しています…"},
    {"Se o PC não responder, usar a nuvem do Zerezi", "If the PC does not answer, use the Zerezi cloud", "Si el PC no responde, usar la nube de Zerezi", "PC が応答しないときは Zerezi のクラウドを使う"},
    {"Seu primeiro PC aparece aqui após o pareamento.", "Your first PC shows up here after pairing.", "Tu primer PC aparece aquí tras el emparejamiento.", "ペアリングすると、最初の PC がここに表示されます。"},
    {"Usar a IA do seu computador neste aparelho.", "Use your computer's AI on this device.", "Usar la IA de tu ordenador en este aparato.", "この端末でコンピューターの AI を使います。"},
    {"{n} PCs pareados", "{n} paired PCs", "{n} PCs emparejados", "ペアリング済みの PC {n} 台"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
