#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Com conta, as conversas ficam guardadas no servidor do Zerezi — é o que faz você continuar de outro aparelho. As suas chaves de provedor continuam só neste aparelho.",
     "With an account, conversations are kept on the Zerezi server — that is what lets you continue on another device. Your provider keys stay only on this device.",
     "Con cuenta, las conversaciones se guardan en el servidor de Zerezi — es lo que te permite continuar en otro dispositivo. Tus claves de proveedor siguen solo en este dispositivo.",
     "アカウントがあると、会話はZereziのサーバーに保存されます。だから別の端末で続きができます。プロバイダーのキーはこの端末にだけ残ります。"},
    {"Sem conta, as conversas ficam só neste aparelho. As suas chaves de provedor nunca saem daqui.",
     "Without an account, conversations stay only on this device. Your provider keys never leave it.",
     "Sin cuenta, las conversaciones quedan solo en este dispositivo. Tus claves de proveedor nunca salen de aquí.",
     "アカウントがない場合、会話はこの端末にだけ残ります。プロバイダーのキーがここから出ることはありません。"},
    {"nunca", "never", "nunca", "なし"},
    {"agora", "now", "ahora", "たった今"},
    {"há", "ago", "hace", "前"},
    {"Onde a sua conta está sendo usada", "Where your account is being used", "Dónde se está usando tu cuenta",
     "アカウントが使われている場所"},
    {"desligada", "off", "desactivada", "オフ"},
    {"lembrança sobre você", "memory about you", "recuerdo sobre ti", "件のあなたについての記憶"},
    {"lembranças sobre você", "memories about you", "recuerdos sobre ti", "件のあなたについての記憶"},
    {"configurado", "configured", "configurado", "件設定済み"},
    {"configurados", "configured", "configurados", "件設定済み"},
    {"desligado — só sincroniza quando você pedir", "off — syncs only when you ask",
     "desactivado — solo sincroniza cuando lo pidas", "オフ — 頼んだときだけ同期します"},
    {"ligado — o que muda na conta aparece aqui na hora", "on — what changes in the account shows here at once",
     "activado — lo que cambia en la cuenta aparece aquí al instante", "オン — アカウントの変更がすぐここに表示されます"},
    {"ligado — conectando...", "on — connecting...", "activado — conectando...", "オン — 接続中..."},
    {"Baixando", "Downloading", "Descargando", "ダウンロード中"},
    {"Conferindo histórico", "Checking history", "Revisando el historial", "履歴を確認中"},
    {"Conectando histórico", "Connecting history", "Conectando el historial", "履歴に接続中"},
    {"Tudo já estava atualizado.", "Everything was already up to date.", "Todo ya estaba actualizado.",
     "すべて最新の状態でした。"},
    {"conversa baixada", "conversation downloaded", "conversación descargada", "件の会話をダウンロードしました"},
    {"conversas baixadas", "conversations downloaded", "conversaciones descargadas", "件の会話をダウンロードしました"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
