#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaAnalisePc[] = {
    {"Análise do computador", "Computer analysis", "Análisis del equipo", "コンピューターの分析"},
    {"Pastas liberadas para a Dazudir", "Folders allowed for the Dazudir", "Carpetas permitidas para la Dazudir",
     "Dazudir に許可したフォルダー"},
    {"somente metadados", "metadata only", "solo metadatos", "メタデータのみ"},
    {"máximo 300 arquivos", "at most 300 files", "máximo 300 archivos", "最大 300 ファイル"},
    {"Downloads dos últimos 7 dias", "Downloads from the last 7 days", "Descargas de los últimos 7 días",
     "過去 7 日間のダウンロード"},
    {"Tarefas pendentes", "Pending tasks", "Tareas pendientes", "保留中のタスク"},
    {"Se houver Gmail conectado, procure nos últimos 14 dias e-mails sem resposta e promessas de envio como “vou "
     "enviar” ou “segue em anexo” sem anexo. Peça autorização se precisar; nenhum e-mail foi lido nesta coleta.",
     "If Gmail is connected, look through the last 14 days for unanswered e-mails and promises to send such as "
     "“I will send” or “attached” without an attachment. Ask for permission if you need it; no e-mail was read in "
     "this collection.",
     "Si hay Gmail conectado, busca en los últimos 14 días correos sin respuesta y promesas de envío como “te lo "
     "envío” o “va adjunto” sin adjunto. Pide autorización si la necesitas; no se leyó ningún correo en esta "
     "recopilación.",
     "Gmail が接続されていれば、過去 14 "
     "日間の未返信のメールと、「送ります」「添付します」と書いたのに添付のない約束を探して"
     "ください。必要なら許可を求めてください。この収集ではメールを一通も読んでいません。"},
    {"Sites visitados (extensão do navegador)", "Sites visited (browser extension)",
     "Sitios visitados (extensión del navegador)", "訪問したサイト(ブラウザー拡張機能)"},
};
RegistroDeTabela registroDaAnalisePc(kLinhasDaAnalisePc);
} // namespace
} // namespace zerezi::textos
