#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Não consegui falar com o servidor. Tente de novo.", "I couldn't reach the server. Try again.",
     "No pude comunicarme con el servidor. Inténtalo de nuevo.", "サーバーと通信できませんでした。もう一度お試しください。"},
    {"Não foi possível ativar as notificações do MCP.", "Couldn't turn on the MCP notifications.",
     "No se pudieron activar las notificaciones del MCP.", "MCP の通知をオンにできませんでした。"},
    {"Não foi possível cancelar a assinatura remota do MCP.", "Couldn't cancel the MCP server's subscription.",
     "No se pudo cancelar la suscripción remota del MCP.", "MCP サーバー側の購読を解除できませんでした。"},
    {"Pronto: vou mandar «{nome}» {agenda} aqui no Zerezi.", "Done: I'll send «{nome}» {agenda} here in Zerezi.",
     "Listo: enviaré «{nome}» {agenda} aquí en Zerezi.", "完了：«{nome}» を {agenda} に Zerezi でお届けします。"},
    {"Relatório «{nome}» pausado.", "Report «{nome}» paused.", "Informe «{nome}» pausado.",
     "レポート «{nome}» を一時停止しました。"},
    {"Relatório «{nome}» retomado.", "Report «{nome}» resumed.", "Informe «{nome}» reanudado.",
     "レポート «{nome}» を再開しました。"},
    {"Relatório «{nome}» removido.", "Report «{nome}» removed.", "Informe «{nome}» eliminado.",
     "レポート «{nome}» を削除しました。"},
    {"Diga o nome exato do relatório.", "Say the report's exact name.", "Di el nombre exacto del informe.",
     "レポートの正確な名前を教えてください。"},
    {"Nenhum relatório programado nesta conexão.", "No scheduled report on this connection.",
     "Ningún informe programado en esta conexión.", "この接続に予定されたレポートはありません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
