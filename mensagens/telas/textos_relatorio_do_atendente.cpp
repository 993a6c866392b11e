// Translations of the AI attendant's messages report.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_relatorio_do_atendente_detalhe {

constexpr Traducao kLinhas[] = {
    {"Todos os agentes", "All agents", "Todos los agentes", "すべてのエージェント"},
    {"Recebidas", "Received", "Recibidos", "受信"},
    {"Respondidas pela IA", "Answered by AI", "Respondidos por la IA", "AIが返信"},
    {"1ª resposta", "1st reply", "1.ª respuesta", "初回返信"},
    {"Passadas para você", "Handed to you", "Pasados a ti", "あなたに引き継ぎ"},
    {"Sugestões", "Suggestions", "Sugerencias", "提案"},
    {"usadas", "used", "usadas", "使用"},
    {"equipe", "team", "equipo", "チーム"},
    {"passagens", "hand-overs", "traspasos", "引き継ぎ"},
    {"Enviadas por dia", "Sent per day", "Enviados por día", "日別の送信"},
    {"Passadas para uma pessoa (motivo)", "Handed to a person (reason)", "Pasados a una persona (motivo)",
     "人への引き継ぎ（理由）"},
    {"Por canal", "By channel", "Por canal", "チャネル別"},
    {"Por conta", "By account", "Por cuenta", "アカウント別"},
    {"Por agente", "By agent", "Por agente", "エージェント別"},
    {"Por pessoa da equipe", "By team member", "Por persona del equipo", "チームメンバー別"},
    {"Celular (app do WhatsApp)", "Phone (WhatsApp app)", "Celular (app de WhatsApp)", "携帯電話（WhatsAppアプリ）"},
    {"Só contagens: o Zerezi não guarda o texto das conversas.",
     "Counts only: Zerezi does not keep the text of conversations.",
     "Solo recuentos: Zerezi no guarda el texto de las conversaciones.",
     "件数のみ：Zerezi は会話の本文を保存しません。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_relatorio_do_atendente_detalhe
} // namespace zerezi::textos
