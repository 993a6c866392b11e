#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Portas", "Doors", "Puertas", "扉"},
    {"Histórico", "History", "Historial", "履歴"},
    {"Aqui você decide o que a IA pode fazer no seu computador. De fábrica o terminal vem bloqueado: um programa de "
     "conversa não deveria poder rodar comando na sua máquina sem você mandar.",
     "Here you decide what the AI may do on your computer. Out of the box the terminal is blocked: a chat program "
     "should not be able to run commands on your machine unless you tell it to.",
     "Aquí decides lo que la IA puede hacer en tu equipo. De fábrica la terminal viene bloqueada: un programa de "
     "conversación no debería poder ejecutar comandos en tu máquina sin que tú lo mandes.",
     "ここでは AI がこのコンピューターで何をしてよいかを決めます。初期状態ではターミナルはブロックされています。"
     "会話アプリが、あなたの指示なしにコマンドを実行できるべきではありません。"},
    {"Um atalho para as portas abaixo. Mexer numa delas vira \"Personalizado\".",
     "A shortcut for the doors below. Changing one of them turns it into \"Personalizado\" (custom).",
     "Un atajo para las puertas de abajo. Cambiar una de ellas lo vuelve \"Personalizado\".",
     "下の扉のショートカットです。どれかを変えると「カスタム」になります。"},
    {"Solicitar aprovação", "Ask for approval", "Solicitar aprobación", "承認を求める"},
    {"Pedir sua aprovação para tudo: rodar comando, mexer em arquivo e abrir a internet.",
     "Ask for your approval for everything: running commands, touching files and opening the internet.",
     "Pedir tu aprobación para todo: ejecutar comandos, tocar archivos y abrir internet.",
     "すべてにあなたの承認を求めます：コマンドの実行、ファイルの操作、インターネットへのアクセス。"},
    {"Aprovar por mim", "Approve for me", "Aprobar por mí", "代わりに承認"},
    {"Ler arquivos e abrir páginas sai direto. Rodar comando continua passando por você.",
     "Reading files and opening pages go straight through. Running commands still goes through you.",
     "Leer archivos y abrir páginas pasa directo. Ejecutar comandos sigue pasando por ti.",
     "ファイルの読み取りとページの表示はそのまま進みます。コマンドの実行は引き続きあなたを通します。"},
    {"A IA faz tudo sem perguntar, inclusive rodar comando no seu computador. Não há desfazer.",
     "The AI does everything without asking, including running commands on your computer. There is no undo.",
     "La IA hace todo sin preguntar, incluso ejecutar comandos en tu equipo. No se puede deshacer.",
     "AI は確認せずにすべてを行います。このコンピューターでのコマンド実行も含みます。元に戻せません。"},
    {"A IA faz tudo sem perguntar, inclusive rodar comando no seu computador.",
     "The AI does everything without asking, including running commands on your computer.",
     "La IA hace todo sin preguntar, incluso ejecutar comandos en tu equipo.",
     "AI は確認せずにすべてを行います。このコンピューターでのコマンド実行も含みます。"},
    {"Computador, arquivos e integrações", "Computer, files and integrations", "Equipo, archivos e integraciones",
     "コンピューター、ファイル、連携"},
    {"Navegador e programas", "Browser and programs", "Navegador y programas", "ブラウザーとプログラム"},
    {"Separe o que abre dentro do Zerezi do que inicia outro programa no aparelho.",
     "Keep what opens inside Zerezi apart from what starts another program on the device.",
     "Separa lo que se abre dentro de Zerezi de lo que inicia otro programa en el dispositivo.",
     "Zerezi の中で開くものと、端末で別のプログラムを起動するものを分けます。"},
    {"Rodar comandos neste computador. É a porta mais perigosa: comando errado apaga arquivo de verdade, e não há "
     "desfazer.",
     "Run commands on this computer. It is the most dangerous door: a wrong command really deletes files, and there is "
     "no undo.",
     "Ejecutar comandos en este equipo. Es la puerta más peligrosa: un comando equivocado borra archivos de verdad, y no "
     "se puede deshacer.",
     "このコンピューターでコマンドを実行します。最も危険な扉です。誤ったコマンドは本当にファイルを消し、元に戻せません。"},
    {"Rodar comandos no servidor conectado. Mesmo aviso, com o agravante de que ali costuma estar o que está no ar.",
     "Run commands on the connected server. Same warning, made worse by the fact that what is live usually sits there.",
     "Ejecutar comandos en el servidor conectado. La misma advertencia, agravada porque allí suele estar lo que está en "
     "producción.",
     "接続中のサーバーでコマンドを実行します。同じ注意に加え、そこには公開中のものがあることが多い点に気をつけてください。"},
    {"Permitir que comandos de uma tarefa acessem internet, repositórios, registries ou outros serviços. Em "
     "“Perguntar”, a autorização vale somente para o destino e a tarefa atuais.",
     "Let a task's commands reach the internet, repositories, registries or other services. With “Ask”, the "
     "permission applies only to the current destination and task.",
     "Permitir que los comandos de una tarea accedan a internet, repositorios, registries u otros servicios. En "
     "“Preguntar”, la autorización vale solo para el destino y la tarea actuales.",
     "タスクのコマンドがインターネット、リポジトリ、レジストリ、その他のサービスにアクセスすることを許可します。"
     "「確認」では、許可は現在の接続先とタスクにだけ有効です。"},
    {"Ler e escrever arquivos nas pastas que você abrir.", "Read and write files in the folders you open.",
     "Leer y escribir archivos en las carpetas que abras.", "あなたが開いたフォルダーのファイルを読み書きします。"},
    {"Usar ferramentas de servidores MCP que você cadastrou. O que elas fazem é código de terceiro: confie no "
     "servidor antes de liberar a porta.",
     "Use tools of MCP servers you registered. What they do is third-party code: trust the server before opening the "
     "door.",
     "Usar herramientas de servidores MCP que registraste. Lo que hacen es código de terceros: confía en el servidor "
     "antes de abrir la puerta.",
     "登録した MCP サーバーのツールを使います。その動作は第三者のコードです。扉を開く前にサーバーを信頼できるか確かめてください。"},
    {"Delegar uma parte do pedido a outro ciclo de IA enquanto esta conversa continua. O trabalhador herda o motor, o "
     "projeto, os MCPs e todas as portas desta conversa; também consome o seu plano ou a sua API.",
     "Hand part of the request to another AI loop while this conversation goes on. The worker inherits this "
     "conversation's engine, project, MCPs and every door; it also uses your plan or your API.",
     "Delegar una parte del pedido a otro ciclo de IA mientras esta conversación continúa. El trabajador hereda el "
     "motor, el proyecto, los MCP y todas las puertas de esta conversación; también consume tu plan o tu API.",
     "この会話を続けながら、依頼の一部を別の AI ループに任せます。ワーカーはこの会話のエンジン、プロジェクト、MCP、"
     "すべての扉を引き継ぎ、あなたのプランや API も消費します。"},
    {"Buscar e ler notas do cofre do Obsidian que você conectou. Gravar no cofre (criar nota, acrescentar, nota do "
     "dia) passa por esta porta.",
     "Search and read notes of the Obsidian vault you connected. Writing to the vault (new note, append, daily note) "
     "goes through this door.",
     "Buscar y leer notas de la bóveda de Obsidian que conectaste. Escribir en la bóveda (crear nota, añadir, nota del "
     "día) pasa por esta puerta.",
     "接続した Obsidian の保管庫のノートを検索して読みます。保管庫への書き込み（ノート作成、追記、デイリーノート）もこの扉を通ります。"},
    {"Ler e resumir as conversas da sua caixa Mensagens, que ficam neste aparelho. Enviar uma mensagem a um contato "
     "sempre mostra a prévia e espera o seu sim, em qualquer política.",
     "Read and summarise the conversations of your Messages inbox, kept on this device. Sending a message to a "
     "contact always shows the preview and waits for your yes, under any policy.",
     "Leer y resumir las conversaciones de tu bandeja Mensajes, que están en este dispositivo. Enviar un mensaje a un "
     "contacto siempre muestra la vista previa y espera tu sí, con cualquier política.",
     "この端末にあるメッセージ受信箱の会話を読んで要約します。連絡先へのメッセージ送信は、どのポリシーでも必ずプレビューを表示し、"
     "あなたの承認を待ちます。"},
    {"Deixar a IA abrir um endereço e ler o texto da página. Ela só alcança sites da internet — nunca a sua rede de "
     "casa nem o próprio aparelho.",
     "Let the AI open an address and read the page's text. It reaches only internet sites — never your home network "
     "nor the device itself.",
     "Dejar que la IA abra una dirección y lea el texto de la página. Solo alcanza sitios de internet, nunca tu red "
     "de casa ni el propio dispositivo.",
     "AI がアドレスを開いてページの文章を読めるようにします。届くのはインターネットのサイトだけで、自宅のネットワークや端末自体には届きません。"},
    {"Abrir arquivos e links em aplicativos instalados, como o navegador padrão ou o Google Chrome. Isto não libera "
     "terminal nem permite instalar programas.",
     "Open files and links in installed applications, such as the default browser or Google Chrome. This does not "
     "open the terminal nor allow installing programs.",
     "Abrir archivos y enlaces en aplicaciones instaladas, como el navegador predeterminado o Google Chrome. Esto no "
     "habilita la terminal ni permite instalar programas.",
     "既定のブラウザーや Google Chrome など、インストール済みのアプリでファイルやリンクを開きます。ターミナルは開かず、"
     "プログラムのインストールも許可しません。"},
    {"Bloqueado", "Blocked", "Bloqueado", "ブロック"},
    {"Perguntar sempre", "Always ask", "Preguntar siempre", "毎回確認"},
    {"Liberado", "Allowed", "Permitido", "許可"},
    {"Zerezi", "Zerezi", "Zerezi", "Zerezi"},
    {"Navegador padrão", "Default browser", "Navegador predeterminado", "既定のブラウザー"},
    {"Microsoft Edge", "Microsoft Edge", "Microsoft Edge", "Microsoft Edge"},
    {"Google Chrome", "Google Chrome", "Google Chrome", "Google Chrome"},
    {"Destino padrão dos testes HTML", "Default destination of HTML tests", "Destino predeterminado de las pruebas HTML",
     "HTML テストの既定の表示先"},
    {"O botão principal de testar usa este destino. Em Revisar, os dois destinos continuam disponíveis.",
     "The main test button uses this destination. In Review, both destinations remain available.",
     "El botón principal de probar usa este destino. En Revisar, los dos destinos siguen disponibles.",
     "メインのテストボタンはこの表示先を使います。レビューでは両方の表示先を引き続き使えます。"},
    {"Limitar arquivos a estas pastas", "Limit files to these folders", "Limitar los archivos a estas carpetas",
     "ファイルをこれらのフォルダーに限定"},
    {"Com isto ligado, a IA só lê e escreve dentro das pastas da lista. Ligado e sem nenhuma pasta, ela não mexe em "
     "arquivo nenhum. Vale para os arquivos que o app abre — comando de terminal continua indo aonde o terminal "
     "alcança.",
     "With this on, the AI reads and writes only inside the listed folders. On with no folder, it touches no file at "
     "all. It applies to the files the app opens — terminal commands still go wherever the terminal reaches.",
     "Con esto activado, la IA solo lee y escribe dentro de las carpetas de la lista. Activado y sin ninguna carpeta, "
     "no toca ningún archivo. Vale para los archivos que abre la app; los comandos de terminal siguen llegando a donde "
     "llega la terminal.",
     "オンにすると、AI は一覧のフォルダーの中でだけ読み書きします。オンでフォルダーがひとつもなければ、どのファイルにも触れません。"
     "アプリが開くファイルに適用され、ターミナルのコマンドはターミナルが届く範囲に引き続き届きます。"},
    {"Nenhuma pasta liberada — a IA não mexe em arquivo nenhum.", "No folder allowed — the AI touches no file at all.",
     "Ninguna carpeta permitida: la IA no toca ningún archivo.", "許可されたフォルダーがありません — AI はどのファイルにも触れません。"},
    {"Tirar da lista", "Remove from the list", "Quitar de la lista", "一覧から外す"},
    {"Adicionar pasta", "Add folder", "Añadir carpeta", "フォルダーを追加"},
    {"Bloquear tudo", "Block everything", "Bloquear todo", "すべてブロック"},
    {"Liberar", "Allow", "Permitir", "許可する"},
    {"Liberado quer dizer que a IA faz sem perguntar, toda vez. Você pode voltar atrás aqui a qualquer momento.",
     "Allowed means the AI does it without asking, every time. You can undo this here at any moment.",
     "Permitido quiere decir que la IA lo hace sin preguntar, cada vez. Puedes volver atrás aquí en cualquier momento.",
     "許可とは、AI が毎回確認せずに行うという意味です。ここでいつでも元に戻せます。"},
    {"Isto libera todas as portas de uma vez, inclusive rodar comando. Você pode voltar atrás aqui a qualquer momento.",
     "This opens every door at once, including running commands. You can undo this here at any moment.",
     "Esto abre todas las puertas a la vez, incluso ejecutar comandos. Puedes volver atrás aquí en cualquier momento.",
     "これはコマンドの実行も含め、すべての扉を一度に開きます。ここでいつでも元に戻せます。"},
    {"Liberar tudo?", "Allow everything?", "¿Permitir todo?", "すべて許可しますか？"},
    {"A IA passa a rodar comandos no seu computador e no servidor, abrir sites e mexer em arquivos, sem perguntar "
     "nada. Comando apaga arquivo de verdade e não há desfazer.",
     "The AI will run commands on your computer and on the server, open sites and touch files, without asking "
     "anything. Commands really delete files and there is no undo.",
     "La IA pasará a ejecutar comandos en tu equipo y en el servidor, abrir sitios y tocar archivos, sin preguntar "
     "nada. Los comandos borran archivos de verdad y no se puede deshacer.",
     "AI は何も確認せずに、このコンピューターとサーバーでコマンドを実行し、サイトを開き、ファイルを操作するようになります。"
     "コマンドは本当にファイルを消し、元に戻せません。"},
    {"O que já foi feito", "What has been done", "Lo que ya se hizo", "これまでに行われたこと"},
    {"Todo comando que passou por aqui fica registrado, seu ou da IA. É como você confere depois o que aconteceu.",
     "Every command that passed through here is recorded, yours or the AI's. It is how you check later what happened.",
     "Todo comando que pasó por aquí queda registrado, tuyo o de la IA. Es como compruebas después lo que pasó.",
     "ここを通ったコマンドは、あなたのものも AI のものもすべて記録されます。あとで何が起きたかを確かめる方法です。"},
    {"Limpar filtros", "Clear filters", "Borrar filtros", "フィルターをクリア"},
    {"Capacidade", "Capability", "Capacidad", "機能"},
    {"Todas as capacidades", "All capabilities", "Todas las capacidades", "すべての機能"},
    {"Realizados", "Done", "Realizados", "実行済み"},
    {"Bloqueados", "Blocked", "Bloqueados", "ブロック済み"},
    {"Nada ainda.", "Nothing yet.", "Nada todavía.", "まだ何もありません。"},
    {"Nenhum registro encontrado.", "No record found.", "No se encontró ningún registro.", "記録が見つかりません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
