// Translations of the AI attendant's settings page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Agentes", "Agents", "Agentes", "エージェント"},
    {"Aprendi que…", "I learned that…", "Aprendí que…", "学んだこと…"},
    {"Aprendizado", "Learning", "Aprendizaje", "学習内容"},
    {"Aprendizados", "Learnings", "Aprendizajes", "学習"},
    {"Caixas e regras", "Inboxes and rules", "Bandejas y reglas", "受信箱とルール"},
    {"Criar agente", "Create agent", "Crear agente", "エージェントを作成"},
    {"Ensinar ao agente", "Teach the agent", "Enseñar al agente", "エージェントに教える"},
    {"Escolha como a IA atua em cada caixa. A conversa pode ter um modo próprio (menu da conversa), que vale mais "
     "que o da caixa.",
     "Choose how the AI acts in each inbox. A conversation can have its own mode (conversation menu), which wins "
     "over the inbox's.",
     "Elige cómo actúa la IA en cada bandeja. La conversación puede tener un modo propio (menú de la conversación), "
     "que vale más que el de la bandeja.",
     "受信箱ごとに AI の動き方を選びます。会話には独自のモード（会話のメニュー）を設定でき、受信箱の設定より優先されます。"},
    {"Já aprovados", "Already approved", "Ya aprobados", "承認済み"},
    {"Nada para aprovar agora.", "Nothing to approve right now.", "Nada que aprobar ahora.", "今は承認するものがありません。"},
    {"Nenhum ainda.", "None yet.", "Ninguno todavía.", "まだありません。"},
    {"O agente é quem atende por você: você diz o que ele sabe, o que pode prometer e quando chamar uma pessoa. Sem "
     "agente, a IA não responde ninguém.",
     "The agent answers for you: you say what it knows, what it may promise and when to call a person. Without an "
     "agent, the AI answers no one.",
     "El agente atiende por ti: tú dices qué sabe, qué puede prometer y cuándo llamar a una persona. Sin agente, la "
     "IA no responde a nadie.",
     "エージェントはあなたの代わりに対応します。知っていること、約束してよいこと、人に引き継ぐタイミングを決めてください。"
     "エージェントがいないと、AI は誰にも返信しません。"},
    {"Para aprovar", "To approve", "Por aprobar", "承認待ち"},
    {"Quando a IA passa uma conversa por não saber e alguém da equipe responde, ela propõe o que aprendeu. Só o que "
     "você aprovar vira conhecimento do agente; a conversa não fica guardada.",
     "When the AI hands over a conversation because it did not know and someone on the team answers, it proposes "
     "what it learned. Only what you approve becomes the agent's knowledge; the conversation is not kept.",
     "Cuando la IA pasa una conversación por no saber y alguien del equipo responde, propone lo que aprendió. Solo lo "
     "que apruebes se vuelve conocimiento del agente; la conversación no se guarda.",
     "AI が分からずに会話を引き継ぎ、チームの誰かが返信すると、AI は学んだことを提案します。承認したものだけがエージェントの"
     "知識になり、会話は保存されません。"},
    {"Relatórios", "Reports", "Informes", "レポート"},
    {"Revisar e aprovar", "Review and approve", "Revisar y aprobar", "確認して承認"},
    {"Revise: o agente vai usar isto como verdade nas próximas conversas.",
     "Review it: the agent will take this as true in the next conversations.",
     "Revisa: el agente lo usará como verdad en las próximas conversaciones.",
     "確認してください。エージェントは今後の会話でこれを事実として使います。"},
    {"aprendizados", "learnings", "aprendizajes", "件の学習"},
    {"canais", "channels", "canales", "チャネル"},
    {"com ferramentas", "with tools", "con herramientas", "ツールあり"},
    {"compartilhada com você", "shared with you", "compartida contigo", "あなたと共有"},
    {"etiquetas", "labels", "etiquetas", "ラベル"},
    {"exceto", "except", "excepto", "除外"},
    {"sem informações: passa tudo para você", "no information: hands everything to you",
     "sin información: te pasa todo", "情報なし: すべてあなたに引き継ぎます"},
    {"só", "only", "solo", "対象"},
    {"só contatos novos", "new contacts only", "solo contactos nuevos", "新しい連絡先のみ"},
    {"só fora do expediente", "outside office hours only", "solo fuera del horario laboral", "営業時間外のみ"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
