// Translations of the site-chat list, its cards and quick actions.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_chat_do_site_detalhe {
constexpr Traducao kLinhas[] = {
    {"Cole uma linha no seu site e os visitantes conversam com o seu agente. Quando precisar, uma pessoa assume "
     "aqui em Mensagens, canal Site. Sem cookie de rastreio: a conversa fica no navegador do visitante e nos "
     "aparelhos da sua equipe.",
     "Paste one line into your website and visitors talk to your agent. When needed, a person takes over here in "
     "Messages, on the Site channel. No tracking cookie: the conversation stays in the visitor's browser and on your "
     "team's devices.",
     "Pega una línea en tu sitio y los visitantes conversan con tu agente. Cuando haga falta, una persona se encarga "
     "aquí en Mensajes, canal Sitio. Sin cookie de rastreo: la conversación queda en el navegador del visitante y en "
     "los dispositivos de tu equipo.",
     "サイトに 1 行貼り付けるだけで、訪問者があなたのエージェントと会話できます。必要なときは、メッセージの「サイト」チャネルで担当者が"
     "引き継ぎます。追跡 Cookie は使いません。会話は訪問者のブラウザーとチームのデバイスにだけ残ります。"},
    {"Nenhum chat do site ainda", "No website chat yet", "Aún no hay chat del sitio", "サイトチャットはまだありません"},
    {"Adicionar site", "Add website", "Añadir sitio", "サイトを追加"},
    {"Conectar canal", "Connect channel", "Conectar canal", "チャネルを接続"},
    {"Messenger e Instagram", "Messenger and Instagram", "Messenger e Instagram", "Messenger と Instagram"},
    {"WhatsApp, LINE e Telegram", "WhatsApp, LINE and Telegram", "WhatsApp, LINE y Telegram",
     "WhatsApp、LINE、Telegram"},
    {"IA responde", "AI answers", "La IA responde", "AI が返信"},
    {"IA sugere", "AI suggests", "La IA sugiere", "AI が提案"},
    {"Sem domínio: só abre na prévia", "No domain: opens only in the preview", "Sin dominio: solo abre en la vista previa",
     "ドメインなし：プレビューでのみ開きます"},
    {"Código copiado. Cole antes do </body> do seu site.", "Code copied. Paste it before your site's </body>.",
     "Código copiado. Pégalo antes del </body> de tu sitio.", "コードをコピーしました。サイトの </body> の前に貼り付けてください。"},
    {"Abrir prévia", "Open preview", "Abrir vista previa", "プレビューを開く"},
    {"Endereço da prévia inválido.", "Invalid preview address.", "Dirección de vista previa no válida.",
     "プレビューのアドレスが無効です。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_chat_do_site_detalhe
} // namespace zerezi::textos
