#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Não consegui carregar os eventos do MCP.", "I couldn't load the MCP events.",
     "No pude cargar los eventos del MCP.", "MCP のイベントを読み込めませんでした。"},
    {"Receber notificações", "Receive notifications", "Recibir notificaciones", "通知を受け取る"},
    {"Silenciar push", "Mute push", "Silenciar push", "プッシュをミュート"},
    {"Até amanhã", "Until tomorrow", "Hasta mañana", "明日まで"},
    {"Reativar push", "Turn push back on", "Reactivar push", "プッシュを再開"},
    {"Silenciado até", "Muted until", "Silenciado hasta", "ミュート期限"},
    {"Horário de descanso", "Quiet hours", "Horario de descanso", "おやすみ時間"},
    {"Começa às", "Starts at", "Empieza a las", "開始"},
    {"Termina às", "Ends at", "Termina a las", "終了"},
    {"hora", "hour", "hora", "時"},
    {"minuto", "minute", "minuto", "分"},
    {"Quem da equipe recebe", "Who on the team receives", "Quién del equipo recibe", "受け取るチームメンバー"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
