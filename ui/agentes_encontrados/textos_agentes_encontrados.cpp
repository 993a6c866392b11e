#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Usar este agente", "Use this agent", "Usar este agente", "このエージェントを使う"},
    {"Escolha onde procurar", "Choose where to look", "Elige dónde buscar", "探す場所を選んでください"},
    {"Busca somente de leitura. As regras ficam neste aparelho até você escolher Usar este agente.",
     "Read-only search. The rules stay on this device until you choose Use this agent.",
     "Búsqueda de solo lectura. Las reglas se quedan en este dispositivo hasta que elijas Usar este agente.",
     "読み取り専用の検索です。「このエージェントを使う」を選ぶまで、ルールはこのデバイスに残ります。"},
    {"O que será lido", "What will be read", "Qué se leerá", "読み取られる内容"},
    {"Nas pastas marcadas: AGENTS.md, CLAUDE.md, GEMINI.md, .codex/AGENTS.md, .claude/agents/*.md, "
     ".claude/skills/*/SKILL.md, .codex/skills/*/SKILL.md, .cursor/rules e .github/copilot-instructions.md. Até 4 "
     "níveis; sem seguir links.",
     "In the ticked folders: AGENTS.md, CLAUDE.md, GEMINI.md, .codex/AGENTS.md, .claude/agents/*.md, "
     ".claude/skills/*/SKILL.md, .codex/skills/*/SKILL.md, .cursor/rules and .github/copilot-instructions.md. Up to 4 "
     "levels; links are not followed.",
     "En las carpetas marcadas: AGENTS.md, CLAUDE.md, GEMINI.md, .codex/AGENTS.md, .claude/agents/*.md, "
     ".claude/skills/*/SKILL.md, .codex/skills/*/SKILL.md, .cursor/rules y .github/copilot-instructions.md. Hasta 4 "
     "niveles; sin seguir enlaces.",
     "チェックしたフォルダー内: AGENTS.md、CLAUDE.md、GEMINI.md、.codex/AGENTS.md、.claude/agents/*.md、"
     ".claude/skills/*/SKILL.md、.codex/skills/*/SKILL.md、.cursor/rules、.github/copilot-instructions.md。"
     "最大 4 階層まで。リンクはたどりません。"},
    {"Configurações de ferramentas externas: apenas os nomes cadastrados; comandos, tokens e variáveis não são "
     "importados. Arquivos .env, histórico de conversas e chaves não entram na busca.",
     "External tool settings: only the registered names; commands, tokens and variables are not imported. .env "
     "files, conversation history and keys are left out of the search.",
     "Configuraciones de herramientas externas: solo los nombres registrados; no se importan comandos, tokens ni "
     "variables. Los archivos .env, el historial de conversaciones y las claves no entran en la búsqueda.",
     "外部ツールの設定: 登録された名前のみ。コマンド、トークン、変数は取り込みません。.env "
     "ファイル、会話履歴、キーは検索に含まれません。"},
    {"Incluir configurações pessoais", "Include personal settings", "Incluir configuraciones personales",
     "個人設定を含める"},
    {"Somente regras e habilidades em ~/.claude e ~/.codex, e nomes nos arquivos de configuração. No SSH, usa a "
     "pasta pessoal da conexão selecionada.",
     "Only rules and skills in ~/.claude and ~/.codex, and names in the configuration files. Over SSH, it uses the "
     "home folder of the selected connection.",
     "Solo reglas y habilidades en ~/.claude y ~/.codex, y nombres en los archivos de configuración. En SSH, usa la "
     "carpeta personal de la conexión seleccionada.",
     "~/.claude と ~/.codex のルールとスキル、設定ファイル内の名前のみ。SSH "
     "では、選択した接続のホームフォルダーを使います。"},
    {"Incluir ferramentas externas", "Include external tools", "Incluir herramientas externas", "外部ツールを含める"},
    {"Nomes de .mcp.json, .cursor/mcp.json, .vscode/mcp.json, .codex/config.toml e Claude Desktop; catálogo já "
     "conectado ao Zerezi.",
     "Names from .mcp.json, .cursor/mcp.json, .vscode/mcp.json, .codex/config.toml and Claude Desktop; catalogue "
     "already connected to Zerezi.",
     "Nombres de .mcp.json, .cursor/mcp.json, .vscode/mcp.json, .codex/config.toml y Claude Desktop; catálogo ya "
     "conectado a Zerezi.",
     ".mcp.json、.cursor/mcp.json、.vscode/mcp.json、.codex/config.toml、Claude Desktop の名前と、Zerezi "
     "に接続済みのカタログ。"},
    {"Incluir serviços da VPS", "Include VPS services", "Incluir servicios del VPS", "VPS のサービスを含める"},
    {"Somente nomes: serviços em execução, contêineres, /etc/cron.d e /opt/*/agents. Não lê comandos de "
     "inicialização nem conteúdo de tarefas agendadas.",
     "Names only: running services, containers, /etc/cron.d and /opt/*/agents. Start-up commands and the contents "
     "of scheduled tasks are not read.",
     "Solo nombres: servicios en ejecución, contenedores, /etc/cron.d y /opt/*/agents. No lee comandos de inicio ni "
     "el contenido de las tareas programadas.",
     "名前のみ: 実行中のサービス、コンテナー、/etc/cron.d、/opt/*/agents。起動コマンドや"
     "予定タスクの内容は読みません。"},
    {"Procurar agentes", "Look for agents", "Buscar agentes", "エージェントを探す"},
    {"Reescanear", "Scan again", "Volver a escanear", "再スキャン"},
    {"Não foi possível concluir a busca. Confira as permissões e a conexão SSH.",
     "The search could not be completed. Check the permissions and the SSH connection.",
     "No se pudo completar la búsqueda. Revisa los permisos y la conexión SSH.",
     "検索を完了できませんでした。権限と SSH 接続を確認してください。"},
    {"Busca parcial: alguma fonte não pôde ser lida ou atingiu o limite. Escolha pastas menores e confira a conexão.",
     "Partial search: some source could not be read or reached the limit. Choose smaller folders and check the "
     "connection.",
     "Búsqueda parcial: alguna fuente no se pudo leer o alcanzó el límite. Elige carpetas más pequeñas y revisa la "
     "conexión.",
     "部分的な検索: 読み取れないか上限に達したソースがあります。小さいフォルダーを選び、接続を確認してください。"},
    {"Nenhum agente encontrado nas fontes escolhidas.", "No agent found in the chosen sources.",
     "No se encontró ningún agente en las fuentes elegidas.", "選んだソースにエージェントは見つかりませんでした。"},
    {"Ferramentas", "Tools", "Herramientas", "ツール"},
    {"Referência encontrada. Configure a conexão em Personalizar para usá-la; nenhum processo será iniciado pela "
     "descoberta.",
     "Reference found. Set up the connection in Customise to use it; the discovery starts no process.",
     "Referencia encontrada. Configura la conexión en Personalizar para usarla; el descubrimiento no iniciará ningún "
     "proceso.",
     "参照が見つかりました。使うには「カスタマイズ」で接続を設定してください。検出によってプロセスは起動しません。"},
    {"Ver referência", "View reference", "Ver referencia", "参照を見る"},
    {"Confira as regras antes de continuar. Usar salva um perfil neste aparelho e inclui estas regras e a localização "
     "na nova conversa sincronizada. Ao enviar uma mensagem, o modelo escolhido recebe o contexto. As permissões do "
     "Zerezi continuam valendo.",
     "Check the rules before going on. Using it saves a profile on this device and puts these rules and the location "
     "in the new synced conversation. When you send a message, the chosen model receives the context. Zerezi's "
     "permissions still apply.",
     "Revisa las reglas antes de continuar. Usar guarda un perfil en este dispositivo e incluye estas reglas y la "
     "ubicación en la nueva conversación sincronizada. Al enviar un mensaje, el modelo elegido recibe el contexto. "
     "Los permisos de Zerezi siguen vigentes.",
     "続ける前にルールを確認してください。使うと、このデバイスにプロフィールが保存され、新しい同期された会話に"
     "これらのルールと場所が含まれます。メッセージを送ると、選んだモデルがその内容を受け取ります。Zerezi "
     "の権限は引き続き有効です。"},
    {"Sem regras de texto nesta fonte.", "No text rules in this source.", "Sin reglas de texto en esta fuente.",
     "このソースにテキストのルールはありません。"},
    {"Regras", "Rules", "Reglas", "ルール"},
    {"O destino não está disponível.", "The destination is not available.", "El destino no está disponible.",
     "宛先を利用できません。"},
    {"Confira a conexão e as permissões e tente de novo.", "Check the connection and the permissions and try again.",
     "Revisa la conexión y los permisos e inténtalo de nuevo.", "接続と権限を確認して、もう一度お試しください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
