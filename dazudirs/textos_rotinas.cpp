#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_rotinas_detalhe {
constexpr Traducao kLinhasDasRotinas[] = {
    {"Missão: {objetivo}", "Mission: {objetivo}", "Misión: {objetivo}", "ミッション: {objetivo}"},
    {"Trabalhe no objetivo: {objetivo}. Avance por etapas seguras. Verifique o estado atual antes de qualquer ação; "
     "não repita efeitos já confirmados. Ao terminar a rodada, resuma o que fez e escreva \"Próximo passo:\" seguido "
     "do que falta. Somente quando o objetivo inteiro estiver cumprido, escreva [MISSAO_CONCLUIDA].",
     "Work on the goal: {objetivo}. Move forward in safe steps. Check the current state before any action; do not "
     "repeat effects already confirmed. When the round ends, sum up what you did and write \"Next step:\" followed "
     "by what is left. Only when the whole goal is met, write [MISSAO_CONCLUIDA].",
     "Trabaja en el objetivo: {objetivo}. Avanza por etapas seguras. Verifica el estado actual antes de cualquier "
     "acción; no repitas efectos ya confirmados. Al terminar la ronda, resume lo que hiciste y escribe \"Próximo "
     "paso:\" seguido de lo que falta. Solo cuando todo el objetivo esté cumplido, escribe [MISSAO_CONCLUIDA].",
     "目標に取り組んでください: {objetivo}。安全な段階で進めてください。どの操作の前にも現在の状態を確認し、"
     "確認済みの効果を繰り返さないでください。ラウンドの終わりに行ったことを要約し、「次の手順:」"
     "に続けて残りを書いてください。目標全体が達成されたときだけ [MISSAO_CONCLUIDA] と書いてください。"},
    {"Continuar do último checkpoint confirmado.", "Continue from the last confirmed checkpoint.",
     "Continuar desde el último punto de control confirmado.", "最後に確認されたチェックポイントから続けます。"},
    {"Rodada da missão concluída", "Mission round finished", "Ronda de la misión terminada",
     "ミッションのラウンドが完了しました"},
    {"A missão precisa de atenção", "The mission needs attention", "La misión necesita atención",
     "ミッションに確認が必要です"},
    {"Rodar esta rotina neste computador?", "Run this routine on this computer?",
     "¿Ejecutar esta rutina en este equipo?", "このルーチンをこのコンピューターで実行しますか?"},
    {"{dazudir} quer rodar esta rotina com as ferramentas e permissões deste computador. Ela só roda aqui depois "
     "que você aprovar, e pergunta de novo se a instrução mudar.",
     "{dazudir} wants to run this routine with this computer's tools and permissions. It only runs here after you "
     "approve it, and asks again if its instruction changes.",
     "{dazudir} quiere ejecutar esta rutina con las herramientas y permisos de este equipo. Solo se ejecuta aquí "
     "después de que la apruebes, y vuelve a preguntar si la instrucción cambia.",
     "{dazudir} がこのコンピューターのツールと権限でこのルーチンを実行しようとしています。"
     "承認するまでここでは実行されず、指示が変わると再度確認します。"},
    {"Instrução", "Instruction", "Instrucción", "指示"},
    {"Onde roda", "Where it runs", "Dónde se ejecuta", "実行場所"},
    {"Em todos os computadores da conta", "On every computer of the account", "En todos los equipos de la cuenta",
     "アカウントのすべてのコンピューター"},
    {"Somente neste computador", "Only on this computer", "Solo en este equipo", "このコンピューターのみ"},
    {"Aprovar rotina", "Approve routine", "Aprobar rutina", "ルーチンを承認"},
    {"Rotinas aprovadas neste computador", "Routines approved on this computer", "Rutinas aprobadas en este equipo",
     "このコンピューターで承認したルーチン"},
    {"Uma rotina retirada pergunta de novo antes de rodar aqui.",
     "A withdrawn routine asks again before it runs here.", "Una rutina retirada vuelve a preguntar antes de ejecutarse aquí.",
     "取り消したルーチンは、ここで実行する前にもう一度確認します。"},
    {"Nenhuma rotina aprovada neste computador.", "No routine approved on this computer.",
     "Ninguna rutina aprobada en este equipo.", "このコンピューターで承認したルーチンはありません。"},
    {"Retirar", "Withdraw", "Retirar", "取り消す"},
    {"Retirar a aprovação de", "Withdraw the approval of", "Retirar la aprobación de", "承認を取り消す:"},
    {"Rotina que não existe mais", "Routine that no longer exists", "Rutina que ya no existe", "存在しなくなったルーチン"},
    {"Rotina sem título", "Untitled routine", "Rutina sin título", "無題のルーチン"},
};
RegistroDeTabela registroDasRotinas(kLinhasDasRotinas);
} // namespace textos_rotinas_detalhe
} // namespace zerezi::textos
