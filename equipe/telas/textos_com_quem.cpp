#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Conversa compartilhada.", "Conversation shared.", "Conversación compartida.", "会話を共有しました。"},
    {"Até 4 pessoas no total. Gente de fora entra por convite.", "Up to 4 people in all. Outsiders join by invitation.",
     "Hasta 4 personas en total. Quien es de fuera entra por invitación.",
     "合計 4 人まで。外部の人は招待で参加します。"},
    {"Compartilhar com quem?", "Share with whom?", "¿Compartir con quién?", "誰と共有しますか？"},
    {"Conversa compartilhada com", "Conversation shared with", "Conversación compartida con", "会話を共有しました："},
    {"Depois dá para copiar um link de convite em Pessoas.", "You can copy an invitation link in People later.",
     "Luego puedes copiar un enlace de invitación en Personas.", "招待リンクは後で「メンバー」からコピーできます。"},
    {"E-mail de alguém de fora", "E-mail of someone outside", "Correo de alguien de fuera", "外部の人のメール"},
    {"Escolha pelo menos uma pessoa da equipe.", "Choose at least one person from the team.",
     "Elige al menos una persona del equipo.", "チームから少なくとも 1 人選んでください。"},
    {"Essa equipe não está mais disponível.", "That team is no longer available.", "Ese equipo ya no está disponible.",
     "そのチームは利用できなくなりました。"},
    {"Levar", "Move", "Llevar", "移動"},
    {"Levar para qual equipe?", "Move to which team?", "¿Llevar a qué equipo?", "どのチームに移動しますか？"},
    {"Pessoas de", "People of", "Personas de", "メンバーを選ぶ："},
    {"Quem entra vê o que já foi conversado e pode pedir à IA junto. Cada pedido usa o limite de quem pediu.",
     "Whoever joins sees what was already said and can ask the AI too. Each request uses the limit of whoever asked.",
     "Quien entra ve lo que ya se habló y puede pedir a la IA también. Cada pedido usa el límite de quien lo pidió.",
     "参加した人はこれまでの会話を見て、一緒に AI に依頼できます。依頼ごとに依頼した人の上限を使います。"},
    {"Só algumas pessoas", "Just a few people", "Solo algunas personas", "数人だけ"},
    {"Só quem você marcar vê a conversa", "Only the people you tick see the conversation",
     "Solo quien marques ve la conversación", "チェックした人だけが会話を見られます"},
    {"Uma conversa compartilhada tem até 4 pessoas.", "A shared conversation has up to 4 people.",
     "Una conversación compartida tiene hasta 4 personas.", "共有の会話は 4 人までです。"},
    {"pessoas", "people", "personas", "人"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
