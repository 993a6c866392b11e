#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Agendadas", "Scheduled", "Programadas", "スケジュール済み"},
    {"Peça ao Zerezi para agendar tarefas, lembretes ou acompanhamentos.",
     "Ask Zerezi to schedule tasks, reminders or follow-ups.",
     "Pide a Zerezi que programe tareas, recordatorios o seguimientos.",
     "Zerezi "
     "にタスク、リマインダー、フォローアップのスケジュールを頼みましょう。"},
    {"Nova", "New", "Nueva", "新規"},
    {"Agende uma tarefa", "Schedule a task", "Programa una tarea", "タスクをスケジュール"},
    {"Agendar", "Schedule", "Programar", "スケジュール"},
    {"Usar modelo", "Use template", "Usar plantilla", "テンプレートを使う"},
    {"Resumo diário", "Daily summary", "Resumen diario", "毎日のまとめ"},
    {"Receba um resumo das novidades importantes para você.", "Get a summary of the news that matter to you.",
     "Recibe un resumen de las novedades importantes para ti.", "あなたにとって重要な新着情報のまとめを受け取ります。"},
    {"Monitor de mensagens", "Message monitor", "Monitor de mensajes", "メッセージ監視"},
    {"Avise quando uma mensagem ou e-mail exigir atenção.", "Let you know when a message or e-mail needs attention.",
     "Avisa cuando un mensaje o correo requiera atención.", "メッセージやメールに対応が必要なときに知らせます。"},
    {"Revisão semanal do projeto", "Weekly project review", "Revisión semanal del proyecto",
     "プロジェクトの週次レビュー"},
    {"Organize progresso, decisões, pendências e próximos passos.",
     "Organise progress, decisions, open items and next steps.",
     "Organiza avances, decisiones, pendientes y próximos pasos.",
     "進捗、決定事項、未解決事項、次のステップを整理します。"},
    {"Monitor de disponibilidade", "Availability monitor", "Monitor de disponibilidad", "稼働状況の監視"},
    {"Acompanhe um serviço e avise somente quando o estado mudar.",
     "Watch a service and tell only when its state changes.", "Sigue un servicio y avisa solo cuando cambie su estado.",
     "サービスを見守り、状態が変わったときだけ知らせます。"},
    {"Pesquisa periódica", "Periodic research", "Investigación periódica", "定期リサーチ"},
    {"Acompanhe um assunto e traga apenas mudanças relevantes.", "Follow a topic and bring only relevant changes.",
     "Sigue un tema y trae solo cambios relevantes.", "話題を追い、重要な変化だけを届けます。"},
    {"Suas automações", "Your automations", "Tus automatizaciones", "あなたの自動化"},
    {"resultado(s)", "result(s)", "resultado(s)", "件"},
    {"Buscar automações", "Search automations", "Buscar automatizaciones", "自動化を検索"},
    {"Nenhuma automação encontrada.", "No automation found.", "No se encontró ninguna automatización.",
     "自動化が見つかりません。"},
    {"Use uma sugestão acima ou descreva o que o Zerezi deve fazer.",
     "Use a suggestion above or describe what Zerezi should do.",
     "Usa una sugerencia de arriba o describe lo que Zerezi debe hacer.",
     "上の提案を使うか、Zerezi にしてほしいことを書いてください。"},
    {"Executar agora", "Run now", "Ejecutar ahora", "今すぐ実行"},
    {"Última", "Last", "Última", "前回"},
    {"execução(ões)", "run(s)", "ejecución(es)", "回実行"},
    {"Uma vez", "Once", "Una vez", "1 回"},
    {"A cada hora", "Every hour", "Cada hora", "1 時間ごと"},
    {"Todos os dias", "Every day", "Todos los días", "毎日"},
    {"Toda semana", "Every week", "Cada semana", "毎週"},
    {"iniciando", "starting", "iniciando", "開始中"},
    {"falhou ao iniciar", "failed to start", "no pudo iniciar", "開始に失敗"},
    {"interrompida", "interrupted", "interrumpida", "中断"},
    {"terminou", "finished", "terminó", "完了"},
    {"Excluir automação?", "Delete automation?", "¿Eliminar automatización?", "自動化を削除しますか？"},
    {"Isto remove apenas o agendamento. Trabalhos já concluídos continuam no "
     "histórico.",
     "This removes only the schedule. Work already done stays in the history.",
     "Esto solo elimina la programación. Los trabajos ya terminados siguen en "
     "el historial.",
     "スケジュールだけが削除されます。完了した作業は履歴に残ります。"},
    {"Veio da sua conta. Ligue aqui para rodar neste computador.",
     "Came from your account. Switch it on here to run it on this computer.",
     "Vino de tu cuenta. Actívala aquí para ejecutarla en este ordenador.",
     "アカウントから届きました。このコンピューターで実行するには、ここでオンに"
     "してください。"},
    {"Ligar aqui", "Switch on here", "Activar aquí", "ここでオンにする"},
    {"Editar automação", "Edit automation", "Editar automatización", "自動化を編集"},
    {"Nova automação", "New automation", "Nueva automatización", "新しい自動化"},
    {"A automação usa o contexto, o projeto, as conexões e as permissões desta "
     "conversa.",
     "The automation uses this conversation's context, project, connections "
     "and permissions.",
     "La automatización usa el contexto, el proyecto, las conexiones y los "
     "permisos de esta conversación.",
     "この自動化は、この会話のコンテキスト、プロジェクト、接続、権限を使います"
     "。"},
    {"Descreva o resultado esperado e quando o Zerezi deve avisar.",
     "Describe the expected result and when Zerezi should tell you.",
     "Describe el resultado esperado y cuándo debe avisar Zerezi.",
     "期待する結果と、Zerezi が知らせるタイミングを書いてください。"},
    {"Motor", "Engine", "Motor", "エンジン"},
    {"Escolha o modelo que executa, ou um perfil de agente com instruções e "
     "ferramentas próprias.",
     "Choose the model that runs it, or an agent profile with its own "
     "instructions and tools.",
     "Elige el modelo que la ejecuta, o un perfil de agente con instrucciones "
     "y herramientas propias.",
     "実行するモデル、または独自の指示とツールを持つエージェントプロフィールを"
     "選んでください。"},
    {"Como esta conversa", "As this conversation", "Como esta conversación", "この会話と同じ"},
    {"Repetição", "Repetition", "Repetición", "繰り返し"},
    {"Primeira execução", "First run", "Primera ejecución", "初回実行"},
    {"Alterar", "Change", "Cambiar", "変更"},
    {"Vinculada à conversa atual", "Linked to the current conversation", "Vinculada a la conversación actual",
     "現在の会話に紐づいています"},
    {"Hora", "Hour", "Hora", "時"},
    {"Minuto", "Minute", "Minuto", "分"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
