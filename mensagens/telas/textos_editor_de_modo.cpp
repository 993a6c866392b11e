// Translations of the AI attendant's mode editor.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Crie um agente antes: sem agente, a IA não responde ninguém.",
     "Create an agent first: without an agent, the AI answers no one.",
     "Crea un agente antes: sin agente, la IA no responde a nadie.",
     "先にエージェントを作成してください。エージェントがいないと、AI は誰にも返信しません。"},
    {"Fim do expediente", "End of office hours", "Fin del horario laboral", "営業終了時刻"},
    {"Horas", "Hours", "Horas", "時"},
    {"Início do expediente", "Start of office hours", "Inicio del horario laboral", "営業開始時刻"},
    {"Minutos", "Minutes", "Minutos", "分"},
    {"Modo desta caixa", "This inbox's mode", "Modo de esta bandeja", "この受信箱のモード"},
    {"No horário de atendimento, quem responde é a equipe.", "During office hours, the team answers.",
     "En el horario de atención, responde el equipo.", "営業時間中はチームが返信します。"},
    {"Nova etiqueta", "New label", "Nueva etiqueta", "新しいラベル"},
    {"OK", "OK", "OK", "OK"},
    {"Padrão para as minhas caixas", "Default for my inboxes", "Predeterminado para mis bandejas",
     "自分の受信箱の既定"},
    {"Primeira conversa nos últimos 7 dias.", "First conversation in the last 7 days.",
     "Primera conversación en los últimos 7 días.", "過去7日間に初めて会話した相手。"},
    {"Quando a IA age", "When the AI acts", "Cuándo actúa la IA", "AI が動くとき"},
    {"Remover etiqueta", "Remove label", "Quitar etiqueta", "ラベルを削除"},
    {"Só as escolhidas", "Only the chosen ones", "Solo las elegidas", "選んだ会話のみ"},
    {"Só contatos novos", "New contacts only", "Solo contactos nuevos", "新しい連絡先のみ"},
    {"Só conversas com estas etiquetas (vazio = todas)", "Only conversations with these labels (empty = all)",
     "Solo conversaciones con estas etiquetas (vacío = todas)", "これらのラベルがある会話のみ（空 = すべて）"},
    {"Só fora do expediente", "Outside office hours only", "Solo fuera del horario laboral", "営業時間外のみ"},
    {"Só nestes canais (vazio = todos)", "Only on these channels (empty = all)", "Solo en estos canales (vacío = todos)",
     "これらのチャネルのみ（空 = すべて）"},
    {"Todas, exceto", "All except", "Todas, excepto", "次を除くすべて"},
    {"das", "from", "de", "開始"},
    {"dom", "Sun", "dom", "日"},
    {"qua", "Wed", "mié", "水"},
    {"qui", "Thu", "jue", "木"},
    {"seg", "Mon", "lun", "月"},
    {"sex", "Fri", "vie", "金"},
    {"sáb", "Sat", "sáb", "土"},
    {"ter", "Tue", "mar", "火"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
