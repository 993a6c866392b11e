#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Como você usa o WhatsApp Business?", "How do you use WhatsApp Business?", "¿Cómo usas WhatsApp Business?",
     "WhatsApp Business をどのように使っていますか？"},
    {"Uso no aplicativo do celular", "I use it in the phone app", "Lo uso en la aplicación del móvil",
     "スマートフォンのアプリで使っている"},
    {"Mantenha o mesmo número funcionando no WhatsApp Business e conecte o Zerezi pela Coexistência oficial da Meta.",
     "Keep the same number working in WhatsApp Business and connect Zerezi through Meta's official Coexistence.",
     "Mantén el mismo número funcionando en WhatsApp Business y conecta Zerezi con la Coexistencia oficial de Meta.",
     "同じ番号を WhatsApp Business で使い続けたまま、Meta 公式の共存機能で Zerezi を接続します。"},
    {"Já tenho a API da Meta", "I already have Meta's API", "Ya tengo la API de Meta", "Meta の API を持っている"},
    {"Informe número, Phone Number ID e token permanente da sua própria conta do WhatsApp Business.",
     "Enter the number, Phone Number ID and permanent token of your own WhatsApp Business account.",
     "Indica el número, el Phone Number ID y el token permanente de tu propia cuenta de WhatsApp Business.",
     "ご自身の WhatsApp Business アカウントの番号、Phone Number ID、永続トークンを入力してください。"},
    {"Estes dados são da SUA conta da Meta. Pegue-os no painel do WhatsApp Business, em Configurações da API.",
     "These details belong to YOUR Meta account. Get them in the WhatsApp Business dashboard, under API settings.",
     "Estos datos son de TU cuenta de Meta. Obténlos en el panel de WhatsApp Business, en Configuración de la API.",
     "これはあなた自身の Meta アカウントの情報です。WhatsApp Business の管理画面の API 設定で確認してください。"},
    {"Seu número", "Your number", "Tu número", "あなたの番号"},
    {"Phone Number ID", "Phone Number ID", "Phone Number ID", "Phone Number ID"},
    {"Token permanente", "Permanent token", "Token permanente", "永続トークン"},
    {"Entre na sua conta para conectar o WhatsApp.", "Sign in to your account to connect WhatsApp.",
     "Inicia sesión en tu cuenta para conectar WhatsApp.", "WhatsApp を接続するにはアカウントにサインインしてください。"},
    {"Conectando o WhatsApp Business do celular", "Connecting the phone's WhatsApp Business",
     "Conectando el WhatsApp Business del móvil", "スマートフォンの WhatsApp Business を接続中"},
    {"WhatsApp Business do celular conectado", "Phone's WhatsApp Business connected",
     "WhatsApp Business del móvil conectado", "スマートフォンの WhatsApp Business を接続しました"},
    {"A conexão concluída não é do WhatsApp Business do celular",
     "The completed connection is not the phone's WhatsApp Business",
     "La conexión completada no es del WhatsApp Business del móvil",
     "完了した接続はスマートフォンの WhatsApp Business のものではありません"},
    {"Qual desconectar?", "Which one to disconnect?", "¿Cuál desconectar?", "どれを切断しますか？"},
    {"As conversas desta conta saem da caixa Mensagens deste e dos outros aparelhos, e a equipe perde o acesso. A "
     "Página continua no Facebook, e dá para conectar de novo.",
     "This account's conversations leave the Messages inbox on this and the other devices, and the team loses "
     "access. The Page stays on Facebook, and you can connect it again.",
     "Las conversaciones de esta cuenta salen de la bandeja Mensajes de este y los demás dispositivos, y el equipo "
     "pierde el acceso. La Página sigue en Facebook y se puede conectar de nuevo.",
     "このアカウントの会話はこの端末と他の端末のメッセージ受信箱から消え、チームはアクセスできなくなります。ページは Facebook "
     "に残り、もう一度接続できます。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
