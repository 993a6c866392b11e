#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Aparelhos com acesso", "Devices with access", "Aparatos con acceso", "アクセスできる端末"},
    {"Com a IA local desligada, este PC fica só na sua conta, sem porta aberta, para a Web e o celular pareados ligarem a IA de longe e verem o hardware.", "With local AI off, this PC stays only in your account, with no open port, so the Web and the paired phone can switch the AI on from afar and see the hardware.", "Con la IA local apagada, este PC queda solo en tu cuenta, sin puerto abierto, para que la Web y el móvil emparejado enciendan la IA a distancia y vean el hardware.", "ローカル AI がオフのとき、この PC はポートを開けずにアカウント上にだけ存在し、Web とペアリングしたスマートフォンが遠隔で AI をオンにしたりハードウェアを確認したりできます。"},
    {"Copiar código para a Web", "Copy code for the Web", "Copiar código para la Web", "Web 用にコードをコピー"},
    {"Código QR para parear o celular", "QR code to pair the phone", "Código QR para emparejar el móvil", "スマートフォンをペアリングする QR コード"},
    {"Código copiado. Cole na Web do Zerezi › IA local.", "Code copied. Paste it in the Zerezi Web › Local AI.", "Código copiado. Pégalo en la Web de Zerezi › IA local.", "コードをコピーしました。Zerezi の Web › ローカル AI に貼り付けてください。"},
    {"Equipes", "Teams", "Equipos", "チーム"},
    {"Este QR venceu.", "This QR has expired.", "Este QR venció.", "この QR は期限切れです。"},
    {"Feche e gere outro.", "Close it and make another.", "Ciérralo y genera otro.", "閉じて、新しいものを作ってください。"},
    {"Fora de casa: conectando…", "Away from home: connecting…", "Fuera de casa: conectando…", "外出先: 接続中…"},
    {"Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)", "Away from home: ready, through your account (end-to-end encrypted)", "Fuera de casa: listo, por tu cuenta (cifrado de extremo a extremo)", "外出先: 準備完了、アカウント経由 (エンドツーエンド暗号化)"},
    {"Ligar e desligar pelos aparelhos", "Switch on and off from the devices", "Encender y apagar desde los aparatos", "端末からオン・オフする"},
    {"Ligue a IA local acima para os aparelhos usarem.", "Switch on local AI above for the devices to use it.", "Enciende la IA local arriba para que los aparatos la usen.", "端末で使うには、上でローカル AI をオンにしてください。"},
    {"Na rede de casa: pronto", "On the home network: ready", "En la red de casa: listo", "自宅のネットワーク: 準備完了"},
    {"Na sua conta: os aparelhos pareados podem ligar a IA local.", "In your account: paired devices can switch local AI on.", "En tu cuenta: los aparatos emparejados pueden encender la IA local.", "アカウント上: ペアリングした端末がローカル AI をオンにできます。"},
    {"Nenhum ainda. Toque em \"Parear celular\" e leia o QR com o Zerezi no celular.", "None yet. Tap \"Pair a phone\" and read the QR with Zerezi on the phone.", "Ninguno aún. Toca \"Emparejar móvil\" y lee el QR con Zerezi en el móvil.", "まだありません。「スマートフォンをペアリング」を押し、スマートフォンの Zerezi で QR を読み取ってください。"},
    {"No celular, abra o Zerezi › Ajustes › IA do meu PC › Parear com o PC e aponte a câmera para o desenho.", "On the phone, open Zerezi › Settings › My PC's AI › Pair with the PC and point the camera at the drawing.", "En el móvil, abre Zerezi › Ajustes › IA de mi PC › Emparejar con el PC y apunta la cámara al dibujo.", "スマートフォンで Zerezi › 設定 › 自分の PC の AI › PC とペアリング を開き、カメラを図に向けてください。"},
    {"Novo aparelho com acesso: {nome}", "New device with access: {nome}", "Nuevo aparato con acceso: {nome}", "アクセスできる新しい端末: {nome}"},
    {"Para usar fora de casa, entre na sua conta Zerezi neste PC.", "To use it away from home, sign in to your Zerezi account on this PC.", "Para usarlo fuera de casa, inicia sesión en tu cuenta Zerezi en este PC.", "外出先で使うには、この PC で Zerezi アカウントにサインインしてください。"},
    {"Parear celular", "Pair a phone", "Emparejar móvil", "スマートフォンをペアリング"},
    {"Pedidos da equipe passam pela conta sem criptografia de ponta a ponta.", "Team requests go through the account without end-to-end encryption.", "Los pedidos del equipo pasan por la cuenta sin cifrado de extremo a extremo.", "チームのリクエストはエンドツーエンド暗号化なしでアカウントを経由します。"},
    {"Quando você é o host de uma conversa da equipe e escolhe \"PC do host\", a fila dos membros roda neste PC — só para as equipes marcadas aqui. PC desligado: a fila pausa e oferece a nuvem.", "When you host a team conversation and choose \"Host's PC\", the members' queue runs on this PC — only for the teams marked here. PC off: the queue pauses and offers the cloud.", "Cuando eres el host de una conversación del equipo y eliges \"PC del host\", la cola de los miembros se ejecuta en este PC — solo para los equipos marcados aquí. PC apagado: la cola se pausa y ofrece la nube.", "チームの会話のホストで「ホストの PC」を選ぶと、メンバーのキューはこの PC で動きます — ここでチェックしたチームだけです。PC がオフならキューは一時停止し、クラウドを提案します。"},
    {"Revogar", "Revoke", "Revocar", "取り消す"},
    {"Revogar acesso?", "Revoke access?", "¿Revocar el acceso?", "アクセスを取り消しますか？"},
    {"Seu celular conversa com a IA deste PC: em casa pelo Wi-Fi e, fora de casa, pela sua conta Zerezi. Tudo cifrado ponta a ponta; o nosso servidor só repassa, não lê e não guarda a conversa. Só aparelhos que você parear têm acesso.", "Your phone talks to this PC's AI: at home over Wi-Fi and, away from home, through your Zerezi account. Everything is end-to-end encrypted; our server only relays, it does not read or keep the conversation. Only devices you pair have access.", "Tu móvil conversa con la IA de este PC: en casa por Wi-Fi y, fuera de casa, por tu cuenta Zerezi. Todo cifrado de extremo a extremo; nuestro servidor solo retransmite, no lee ni guarda la conversación. Solo tienen acceso los aparatos que emparejes.", "スマートフォンがこの PC の AI と会話します。自宅では Wi-Fi で、外出先では Zerezi アカウント経由で。すべてエンドツーエンドで暗号化され、サーバーは中継するだけで会話を読んだり保存したりしません。ペアリングした端末だけがアクセスできます。"},
    {"Usar no celular", "Use on the phone", "Usar en el móvil", "スマートフォンで使う"},
    {"Vale por {tempo} e uma vez só.", "Valid for {tempo} and only once.", "Vale por {tempo} y una sola vez.", "有効期間は {tempo}、1 回だけ使えます。"},
    {"\"{nome}\" deixa de usar a IA deste PC na hora. Para voltar, será preciso parear de novo.", "\"{nome}\" stops using this PC's AI right away. To come back, it will need to pair again.", "\"{nome}\" deja de usar la IA de este PC en el acto. Para volver, habrá que emparejar de nuevo.", "「{nome}」はすぐにこの PC の AI を使えなくなります。戻すには、もう一度ペアリングが必要です。"},
    {"há {n} h", "{n} h ago", "hace {n} h", "{n} 時間前"},
    {"há {n} min", "{n} min ago", "hace {n} min", "{n} 分前"},
    {"na rede de casa", "on the home network", "en la red de casa", "自宅のネットワークで"},
    {"pela internet", "over the internet", "por internet", "インターネット経由で"},
    {"visto {quando}", "seen {quando}", "visto {quando}", "最終確認 {quando}"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
