#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoPainelDaDazudir[] = {
    // The panel's cards.
    {"Computadores", "Computers", "Equipos", "コンピューター"},
    {"Pronto · rotinas sem o seu PC", "Ready · routines without your PC", "Listo · rutinas sin tu PC",
     "準備完了 · PC なしでルーティン"},
    {"Rotinas no PC rodam quando um PC com o Zerezi estiver ligado",
     "Routines on a PC run while a PC with Zerezi is on",
     "Las rutinas en el PC se ejecutan cuando un PC con Zerezi está encendido",
     "PC のルーティンは Zerezi の入った PC が起動しているときに実行されます"},
    {"Em outro computador", "On another computer", "En otro equipo", "別のコンピューターで"},
    {"No celular", "On the phone", "En el móvil", "スマートフォンで"},
    {"No PC", "On the PC", "En el PC", "PC で"},
    {"Objetivos", "Goals", "Objetivos", "目標"},
    {"Adicionar objetivo", "Add goal", "Añadir objetivo", "目標を追加"},
    {"Trabalhar nisso até terminar", "Work on this until it is done", "Trabajar en esto hasta terminar",
     "終わるまで取り組む"},
    {"Rotinas", "Routines", "Rutinas", "ルーティン"},
    {"Pastas que ela pode usar", "Folders she may use", "Carpetas que puede usar", "使ってよいフォルダー"},
    {"Analisar meu computador", "Analyse my computer", "Analizar mi equipo", "コンピューターを分析"},
    {"Escolher escopo", "Choose scope", "Elegir alcance", "範囲を選ぶ"},
    {"Atividade recente", "Recent activity", "Actividad reciente", "最近のアクティビティ"},
    {"Ainda não há atividade.", "No activity yet.", "Aún no hay actividad.", "まだアクティビティはありません。"},
    {"Resultados", "Results", "Resultados", "結果"},
    {"Os resultados ficam na conversa desta Dazudir.", "Results stay in this Dazudir's conversation.",
     "Los resultados quedan en la conversación de esta Dazudir.", "結果はこの Dazudir の会話に残ります。"},
    {"Buscar resultados", "Fetch results", "Buscar resultados", "結果を取得"},
    {"Diário de bordo", "Logbook", "Cuaderno de bitácora", "航海日誌"},
    {"Criar outra Dazudir", "Create another Dazudir", "Crear otra Dazudir", "別の Dazudir を作成"},
    {"Frequência", "Frequency", "Frecuencia", "頻度"},
    {"Intervalo", "Interval", "Intervalo", "間隔"},
    // Connected accounts.
    {"Gmail", "Gmail", "Gmail", "Gmail"},
    {"Google Agenda", "Google Calendar", "Google Calendar", "Google カレンダー"},
    {"Google Drive", "Google Drive", "Google Drive", "Google ドライブ"},
    {"Não conectado", "Not connected", "No conectado", "未接続"},
    {"Conectar o Google", "Connect Google", "Conectar Google", "Google を接続"},
    {"Avisar sobre e-mails importantes", "Tell me about important e-mails", "Avisar sobre correos importantes",
     "重要なメールを知らせる"},
    {"Agenda de amanhã", "Tomorrow's calendar", "Agenda de mañana", "明日の予定"},
    {"Procurar no Drive", "Search Drive", "Buscar en Drive", "ドライブを検索"},
    {"Ela só lê. Para escrever no e-mail ou na agenda, ela pede sua confirmação na conversa.",
     "She only reads. To write in your e-mail or calendar, she asks for your confirmation in the conversation.",
     "Solo lee. Para escribir en el correo o en la agenda, pide tu confirmación en la conversación.",
     "読むだけです。メールや予定に書き込むときは、会話であなたの確認を求めます。"},
    {"E-mails importantes", "Important e-mails", "Correos importantes", "重要なメール"},
    {"Procure no Gmail os e-mails recebidos desde a última rodada (no máximo as últimas 4 horas) que precisam da "
     "pessoa: pedidos, prazos, cobranças, respostas esperadas e promessas de envio sem anexo. Resuma cada um em uma "
     "linha com remetente e o que fazer. Se não houver nada importante, responda exatamente [SEM_NOVIDADE].",
     "Look in Gmail for the e-mails received since the last round (at most the last 4 hours) that need the person: "
     "requests, deadlines, bills, expected replies and promises to send without an attachment. Summarise each in "
     "one line with the sender and what to do. If there is nothing important, answer exactly [SEM_NOVIDADE].",
     "Busca en Gmail los correos recibidos desde la última ronda (como máximo las últimas 4 horas) que necesitan a "
     "la persona: pedidos, plazos, cobros, respuestas esperadas y promesas de envío sin adjunto. Resume cada uno en "
     "una línea con el remitente y qué hacer. Si no hay nada importante, responde exactamente [SEM_NOVIDADE].",
     "前回の実行以降(最大で直近 4 時間)に Gmail "
     "で受信したメールのうち、本人の対応が必要なもの(依頼、期限、請求、返信待ち、"
     "添付のない送付の約束)を探してください。それぞれを差出人とやることの 1 "
     "行にまとめてください。重要なものがなければ、"
     "正確に [SEM_NOVIDADE] と答えてください。"},
    {"Leia a Google Agenda de amanhã e faça um resumo curto: horários, com quem e o que preparar antes. Lembre "
     "também o que ficou pendente dos objetivos. Se a agenda estiver vazia e não houver pendência, responda "
     "exatamente [SEM_NOVIDADE].",
     "Read tomorrow's Google Calendar and write a short summary: times, with whom and what to prepare beforehand. "
     "Also recall what is still pending from the goals. If the calendar is empty and nothing is pending, answer "
     "exactly [SEM_NOVIDADE].",
     "Lee la Google Calendar de mañana y haz un resumen corto: horarios, con quién y qué preparar antes. Recuerda "
     "también lo que quedó pendiente de los objetivos. Si la agenda está vacía y no hay pendientes, responde "
     "exactamente [SEM_NOVIDADE].",
     "明日の Google "
     "カレンダーを読み、時間、相手、事前に準備することを短くまとめてください。目標で残っていることも思い出させて"
     "ください。予定が空で保留もなければ、正確に [SEM_NOVIDADE] と答えてください。"},
    {"Procure no meu Google Drive os arquivos mexidos nesta semana e me diga o que parece pendente.",
     "Look in my Google Drive for the files changed this week and tell me what seems pending.",
     "Busca en mi Google Drive los archivos modificados esta semana y dime qué parece pendiente.",
     "今週変更された Google ドライブのファイルを探して、保留になっていそうなものを教えてください。"},
    // Background switches.
    {"Iniciar com o sistema", "Start with the system", "Iniciar con el sistema", "システムと一緒に起動"},
    {"Continuar rodando em segundo plano ao fechar a janela", "Keep running in the background when the window closes",
     "Seguir ejecutándose en segundo plano al cerrar la ventana", "ウィンドウを閉じてもバックグラウンドで動かし続ける"},
    {"Não foi possível mudar agora. Tente novamente.", "Couldn't change it now. Try again.",
     "No se pudo cambiar ahora. Inténtalo de nuevo.", "いまは変更できませんでした。もう一度お試しください。"},
    // The routine editor.
    {"Rotina da Dazudir", "Dazudir routine", "Rutina de la Dazudir", "Dazudir のルーティン"},
    {"O que fazer", "What to do", "Qué hacer", "やること"},
    {"A cada X minutos/horas", "Every X minutes/hours", "Cada X minutos/horas", "X 分/時間ごと"},
    {"Diariamente", "Daily", "Diariamente", "毎日"},
    {"Semanalmente", "Weekly", "Semanalmente", "毎週"},
    {"Hora (HH:MM)", "Time (HH:MM)", "Hora (HH:MM)", "時刻 (HH:MM)"},
    {"Dia da semana", "Day of the week", "Día de la semana", "曜日"},
    // The computer analysis.
    {"Escolha o que compartilhar. Nenhum conteúdo de arquivo será lido.",
     "Choose what to share. No file content will be read.",
     "Elige qué compartir. No se leerá el contenido de ningún archivo.",
     "共有するものを選んでください。ファイルの中身は読みません。"},
    {"E-mails sem resposta e anexos prometidos", "Unanswered e-mails and promised attachments",
     "Correos sin respuesta y adjuntos prometidos", "未返信のメールと約束した添付"},
    {"Pareie a extensão e permita o histórico no popup do navegador.",
     "Pair the extension and allow the history in the browser's pop-up.",
     "Empareja la extensión y permite el historial en la ventana emergente del navegador.",
     "拡張機能をペアリングし、ブラウザーのポップアップで履歴を許可してください。"},
    {"Ver prévia", "Preview", "Ver vista previa", "プレビュー"},
    {"Prévia da análise", "Analysis preview", "Vista previa del análisis", "分析のプレビュー"},
    {"Enviar para a Dazudir", "Send to the Dazudir", "Enviar a la Dazudir", "Dazudir に送る"},
    {"Não foi possível coletar este escopo. Revise as permissões e tente novamente.",
     "Couldn't collect this scope. Check the permissions and try again.",
     "No se pudo recopilar este alcance. Revisa los permisos e inténtalo de nuevo.",
     "この範囲を収集できませんでした。権限を確認してもう一度お試しください。"},
};
RegistroDeTabela registroDoPainelDaDazudir(kLinhasDoPainelDaDazudir);
} // namespace
} // namespace zerezi::textos
