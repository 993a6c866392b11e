#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Cada um destes já está no seu Zerezi. O caminho vem junto — recurso que ninguém acha é recurso que ninguém usa.",
     "Each of these is already in your Zerezi. The way to it comes along — a feature nobody finds is a feature nobody "
     "uses.",
     "Cada uno de estos ya está en tu Zerezi. El camino viene incluido: un recurso que nadie encuentra es un recurso "
     "que nadie usa.",
     "どれもすでに Zerezi に入っています。たどり方も一緒に。見つからない機能は使われない機能です。"},
    {"Rodar na nuvem da casa", "Run on the home cloud", "Ejecutar en la nube de la casa", "ホームクラウドで実行"},
    {"Compila e testa no servidor da Tamsel, sem depender do seu computador ficar ligado. Cada tarefa roda isolada, "
     "com limite de CPU e tempo.",
     "Builds and tests on Tamsel's server, without needing your computer to stay on. Each task runs isolated, with "
     "CPU and time limits.",
     "Compila y prueba en el servidor de Tamsel, sin depender de que tu computadora siga encendida. Cada tarea se "
     "ejecuta aislada, con límite de CPU y de tiempo.",
     "Tamsel のサーバーでビルドとテストを行い、パソコンを付けたままにする必要はありません。各タスクは CPU "
     "と時間の上限付きで隔離して実行されます。"},
    {"Tarefas longas → Nuvem da casa → Conectar", "Long tasks → Home cloud → Connect",
     "Tareas largas → Nube de la casa → Conectar", "長時間タスク → ホームクラウド → 接続"},
    {"A instrução que você repete todo dia vira /nome. Guardada no projeto, ela vale para o time inteiro.",
     "The instruction you repeat every day becomes /name. Saved in the project, it works for the whole team.",
     "La instrucción que repites todos los días se vuelve /nombre. Guardada en el proyecto, vale para todo el equipo.",
     "毎日繰り返す指示を /名前 にできます。プロジェクトに保存すれば、チーム全員で使えます。"},
    {"Ajustes → Comandos salvos", "Settings → Saved commands", "Ajustes → Comandos guardados", "設定 → 保存したコマンド"},
    {"Citar arquivo com @", "Mention a file with @", "Citar un archivo con @", "@ でファイルを指定"},
    {"Digite @ no meio da mensagem e escolha um arquivo ou uma classe do projeto, em vez de escrever o caminho de "
     "cabeça.",
     "Type @ in the middle of the message and pick a file or a class of the project instead of writing the path from "
     "memory.",
     "Escribe @ en medio del mensaje y elige un archivo o una clase del proyecto, en vez de escribir la ruta de "
     "memoria.",
     "メッセージの途中で @ を入力し、パスを覚えて書く代わりにプロジェクトのファイルやクラスを選びます。"},
    {"No próprio chat, com um projeto aberto", "In the chat itself, with a project open",
     "En el propio chat, con un proyecto abierto", "プロジェクトを開いたチャットで"},
    {"Instala servidores MCP e automações de terceiros. Você vê autor, versão e permissões antes, e nada entra "
     "ligado.",
     "Installs third-party MCP servers and automations. You see author, version and permissions first, and nothing "
     "starts switched on.",
     "Instala servidores MCP y automatizaciones de terceros. Ves autor, versión y permisos antes, y nada entra "
     "activado.",
     "サードパーティの MCP サーバーや自動化をインストールします。作者・バージョン・権限を先に確認でき、"
     "最初から有効になるものはありません。"},
    {"Personalizar → Plugins", "Customize → Plug-ins", "Personalizar → Plugins", "カスタマイズ → プラグイン"},
    {"O agente fecha no Git", "The agent finishes in Git", "El agente cierra en Git", "エージェントが Git まで仕上げる"},
    {"Além de escrever o código, ele cria a branch, registra o commit, envia e abre o pull request. Nunca na branch "
     "principal.",
     "Besides writing the code, it creates the branch, records the commit, pushes and opens the pull request. Never "
     "on the main branch.",
     "Además de escribir el código, crea la rama, registra el commit, envía y abre el pull request. Nunca en la rama "
     "principal.",
     "コードを書くだけでなく、ブランチを作り、コミットし、プッシュしてプルリクエストを開きます。"
     "メインブランチには決して書きません。"},
    {"Peça no chat, com um projeto aberto", "Ask in the chat, with a project open",
     "Pídelo en el chat, con un proyecto abierto", "プロジェクトを開いてチャットで依頼"},
    {"Missões longas", "Long missions", "Misiones largas", "長時間ミッション"},
    {"Trabalho que leva horas continua de onde parou, com checkpoint e histórico do que foi feito.",
     "Work that takes hours picks up where it stopped, with checkpoints and a history of what was done.",
     "El trabajo que lleva horas continúa donde se quedó, con checkpoint e historial de lo hecho.",
     "何時間もかかる作業も、チェックポイントと作業履歴付きで中断したところから再開します。"},
    {"Divide um trabalho grande entre agentes com escopo e orçamento próprios, e acompanha cada um.",
     "Splits a big job among agents with their own scope and budget, and follows each one.",
     "Divide un trabajo grande entre agentes con alcance y presupuesto propios, y sigue a cada uno.",
     "大きな作業を、それぞれ範囲と予算を持つエージェントに分け、一つずつ見守ります。"},
    {"Revisão que propõe correção", "Review that proposes a fix", "Revisión que propone la corrección",
     "修正を提案するレビュー"},
    {"No pull request, o Zerezi aponta o defeito e propõe o conserto — testado numa cópia antes de virar sugestão.",
     "In the pull request, Zerezi points out the defect and proposes the fix — tested on a copy before it becomes a "
     "suggestion.",
     "En el pull request, Zerezi señala el defecto y propone el arreglo, probado en una copia antes de volverse "
     "sugerencia.",
     "プルリクエストで Zerezi が欠陥を指摘し修正を提案します。提案になる前にコピーでテスト済みです。"},
    {"GitHub Actions, no seu repositório", "GitHub Actions, in your repository", "GitHub Actions, en tu repositorio",
     "リポジトリの GitHub Actions"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
