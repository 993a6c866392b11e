#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Terminal deste computador", "This computer's terminal", "Terminal de este equipo", "このコンピューターのターミナル"},
    {"Terminal por SSH", "Terminal over SSH", "Terminal por SSH", "SSH 経由のターミナル"},
    {"Rede externa em tarefas", "External network in tasks", "Red externa en tareas", "タスクでの外部ネットワーク"},
    {"Navegador integrado", "Built-in browser", "Navegador integrado", "内蔵ブラウザー"},
    {"Navegador e programas externos", "Browser and external programs", "Navegador y programas externos", "ブラウザーと外部プログラム"},
    {"Controle do computador e celular", "Control of the computer and phone", "Control del equipo y del móvil", "コンピューターとスマートフォンの操作"},
    {"Controle remoto pelo celular", "Remote control from the phone", "Control remoto desde el móvil", "スマートフォンからのリモート操作"},
    {"Ferramentas MCP", "MCP tools", "Herramientas MCP", "MCP ツール"},
    {"Agentes em segundo plano", "Background agents", "Agentes en segundo plano", "バックグラウンドのエージェント"},
    {"Notas do Obsidian", "Obsidian notes", "Notas de Obsidian", "Obsidian のノート"},
    {"Mensagens (WhatsApp e outros)", "Messages (WhatsApp and others)", "Mensajes (WhatsApp y otros)", "メッセージ (WhatsApp など)"},
    {"Confirme esta ação sensível", "Confirm this sensitive action", "Confirma esta acción sensible", "この重要な操作を確認してください"},
    {"Liberar rede nesta tarefa", "Allow network in this task", "Permitir la red en esta tarea", "このタスクでネットワークを許可"},
    {"A IA quer executar isto", "The AI wants to run this", "La IA quiere ejecutar esto", "AI がこれを実行しようとしています"},
    {"Esta confirmação vale uma única vez. Confira o alvo e o efeito antes de executar.", "This confirmation is valid only once. Check the target and the effect before running.", "Esta confirmación vale una sola vez. Revisa el destino y el efecto antes de ejecutar.", "この確認は一度だけ有効です。実行する前に対象と影響を確認してください。"},
    {"A liberação vale somente para este destino durante esta tarefa.", "The permission applies only to this destination during this task.", "El permiso vale solo para este destino durante esta tarea.", "この許可はこのタスクの間、この接続先にだけ有効です。"},
    {"Leia antes de aceitar.", "Read before accepting.", "Lee antes de aceptar.", "承認する前によく読んでください。"},
    {"Leia antes de aceitar. Não há desfazer.", "Read before accepting. There is no undo.", "Lee antes de aceptar. No se puede deshacer.", "承認する前によく読んでください。元に戻せません。"},
    {"Recusar", "Refuse", "Rechazar", "拒否する"},
    {"Sempre este comando", "Always this command", "Siempre este comando", "このコマンドは常に許可"},
    {"Sempre este pedido", "Always this request", "Siempre esta solicitud", "この依頼は常に許可"},
    {"«Sempre» vale daqui em diante só para esta linha de comando, exatamente igual.", "“Always” applies from now on only to this exact command line.", "«Siempre» vale de ahora en adelante solo para esta línea de comando, exactamente igual.", "「常に許可」は今後、これとまったく同じコマンドラインにだけ適用されます。"},
    {"«Sempre» vale daqui em diante só para este comando, sem argumentos (maiúsculas ou minúsculas tanto faz):", "“Always” applies from now on only to this command, without arguments (upper or lower case alike):", "«Siempre» vale de ahora en adelante solo para este comando, sin argumentos (da igual mayúsculas o minúsculas):", "「常に許可」は今後、このコマンドを引数なしで実行する場合にだけ適用されます (大文字と小文字は区別しません):"},
    {"«Sempre» vale daqui em diante para todo comando que comece com estas duas palavras (maiúsculas ou minúsculas tanto faz), com outros argumentos depois, desde que não encadeie, redirecione nem substitua comandos:", "“Always” applies from now on to every command that starts with these two words (upper or lower case alike), with any arguments after them, as long as it does not chain, redirect or substitute commands:", "«Siempre» vale de ahora en adelante para todo comando que empiece con estas dos palabras (da igual mayúsculas o minúsculas), con otros argumentos después, siempre que no encadene, redirija ni sustituya comandos:", "「常に許可」は今後、この2語で始まるすべてのコマンドに適用されます (大文字と小文字は区別しません)。後に続く引数は問いませんが、コマンドの連結、リダイレクト、置換を含むものは除きます:"},
    {"«Sempre» vale daqui em diante só para este pedido, exatamente igual.", "“Always” applies from now on only to this exact request.", "«Siempre» vale de ahora en adelante solo para esta solicitud, exactamente igual.", "「常に許可」は今後、これとまったく同じ依頼にだけ適用されます。"},
    {"«Sempre» vale daqui em diante só para esta ferramenta deste servidor, com exatamente estes argumentos.", "“Always” applies from now on only to this tool of this server, with exactly these arguments.", "«Siempre» vale de ahora en adelante solo para esta herramienta de este servidor, con exactamente estos argumentos.", "「常に許可」は今後、このサーバーのこのツールをまったく同じ引数で使う場合にだけ適用されます。"},
    {"«Sempre» vale daqui em diante só para este mesmo pedido a estes mesmos servidores, exatamente igual.", "“Always” applies from now on only to this same request to these same servers, exactly as it is.", "«Siempre» vale de ahora en adelante solo para esta misma solicitud a estos mismos servidores, exactamente igual.", "「常に許可」は今後、これと同じサーバーへのまったく同じ依頼にだけ適用されます。"},
    {"Executar uma vez", "Run once", "Ejecutar una vez", "一度だけ実行"},
    {"Não dá para saber pelo texto o que este comando faz de verdade", "The text does not show what this command really does", "El texto no muestra lo que este comando hace de verdad", "このコマンドが実際に何をするかは文面からはわかりません"},
    {"A análise de risco não vale para ele.", "The risk check does not hold for it.", "El análisis de riesgo no vale para él.", "リスクの判定はこのコマンドには当てはまりません。"},
    {"eval executa um texto que só é montado quando o comando roda", "eval runs a text that is only put together when the command runs", "eval ejecuta un texto que solo se arma cuando el comando se ejecuta", "eval はコマンドの実行時に組み立てられる文字列を実行します"},
    {"o nome do programa só aparece quando o comando roda (variável, substituição ou aspas no meio do nome)", "the program's name only appears when the command runs (a variable, a substitution or quotes inside the name)", "el nombre del programa solo aparece cuando el comando se ejecuta (variable, sustitución o comillas dentro del nombre)", "プログラム名は実行時にしか決まりません (変数、置換、または名前の途中の引用符)"},
    {"o que o shell executa chega pela entrada, não está no texto", "what the shell runs arrives on its input, it is not in the text", "lo que ejecuta el shell llega por la entrada, no está en el texto", "シェルが実行する内容は入力から届き、文面にはありません"},
    {"o programa que o interpretador executa chega pela entrada, não está no texto", "the program the interpreter runs arrives on its input, it is not in the text", "el programa que ejecuta el intérprete llega por la entrada, no está en el texto", "インタープリターが実行するプログラムは入力から届き、文面にはありません"},
    {"o shell recebe um comando montado na hora", "the shell gets a command put together on the spot", "el shell recibe un comando armado en el momento", "シェルはその場で組み立てられたコマンドを受け取ります"},
    {"o shell lê o comando de um texto montado na hora", "the shell reads its command from a text put together on the spot", "el shell lee el comando de un texto armado en el momento", "シェルはその場で組み立てられた文字列からコマンドを読みます"},
    {"escapes em $'...' escondem as letras reais do comando", "escapes in $'...' hide the command's real letters", "los escapes en $'...' ocultan las letras reales del comando", "$'...' のエスケープがコマンドの本当の文字を隠しています"},
    {"há comandos dentro de aspas em mais níveis do que a leitura alcança", "commands are quoted inside more levels than the check reads", "hay comandos entre comillas en más niveles de los que la lectura alcanza", "チェックが読める深さを超えて引用符の中にコマンドがあります"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
