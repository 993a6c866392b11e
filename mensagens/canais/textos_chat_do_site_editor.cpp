#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Novo chat do site", "New website chat", "Nuevo chat del sitio", "新しいサイトチャット"},
    {"Editar chat do site", "Edit website chat", "Editar chat del sitio", "サイトチャットを編集"},
    {"Nome que aparece no topo", "Name shown at the top", "Nombre que aparece arriba", "上部に表示される名前"},
    {"Frase abaixo do nome (opcional)", "Line under the name (optional)", "Frase debajo del nombre (opcional)",
     "名前の下の一文（任意）"},
    {"Respondemos em minutos", "We reply within minutes", "Respondemos en minutos", "数分以内にお返事します"},
    {"Cor primária", "Primary colour", "Color principal", "メインカラー"},
    {"Trocar logo", "Change logo", "Cambiar logo", "ロゴを変更"},
    {"Escolher logo", "Choose logo", "Elegir logo", "ロゴを選ぶ"},
    {"Personalizar botão e janela", "Customise button and window", "Personalizar botón y ventana",
     "ボタンとウィンドウをカスタマイズ"},
    {"Saudação", "Greeting", "Saludo", "あいさつ"},
    {"Idioma da janela", "Window language", "Idioma de la ventana", "ウィンドウの言語"},
    {"O do navegador do visitante", "The visitor's browser language", "El del navegador del visitante",
     "訪問者のブラウザーの言語"},
    {"Pedir o nome do visitante (opcional para ele)", "Ask for the visitor's name (optional for them)",
     "Pedir el nombre del visitante (opcional para él)", "訪問者に名前を尋ねる（回答は任意）"},
    {"Pedir o e-mail do visitante (opcional para ele)", "Ask for the visitor's e-mail (optional for them)",
     "Pedir el correo del visitante (opcional para él)", "訪問者にメールアドレスを尋ねる（回答は任意）"},
    {"Quem responde", "Who answers", "Quién responde", "誰が返信するか"},
    {"Agente do Atendente IA", "AI Attendant agent", "Agente del Asistente IA", "AI アテンダントのエージェント"},
    {"Nenhum: só pessoas respondem", "None: only people answer", "Ninguno: solo responden personas",
     "なし：人だけが返信します"},
    {"Crie um agente em Mensagens › Atendente IA (informações do negócio, regras e o MCP do seu servidor, se quiser) e "
     "volte aqui.",
     "Create an agent in Messages › AI Attendant (business information, rules and your server's MCP, if you like) and "
     "come back here.",
     "Crea un agente en Mensajes › Asistente IA (información del negocio, reglas y el MCP de tu servidor, si quieres) "
     "y vuelve aquí.",
     "メッセージ › AI アテンダントでエージェントを作成し（事業の情報、ルール、必要ならサーバーの MCP）、ここに戻ってください。"},
    {"Quem escreve no site é anônimo: no agente deste chat, libere só ferramentas com o que qualquer pessoa pode saber "
     "(catálogo, preço, horário). Nunca dados de outros clientes.",
     "Whoever writes on the site is anonymous: in this chat's agent, allow only tools with what anyone may know "
     "(catalogue, price, opening hours). Never other customers' data.",
     "Quien escribe en el sitio es anónimo: en el agente de este chat, habilita solo herramientas con lo que "
     "cualquiera puede saber (catálogo, precio, horario). Nunca datos de otros clientes.",
     "サイトで書き込む人は匿名です。このチャットのエージェントでは、誰が知ってもよい情報（カタログ、価格、営業時間）のツールだけを"
     "許可してください。ほかのお客様のデータは絶対に使わないでください。"},
    {"A IA escreve um rascunho e uma pessoa da equipe envia.", "The AI writes a draft and someone on the team sends it.",
     "La IA escribe un borrador y una persona del equipo lo envía.", "AI が下書きを書き、チームの誰かが送信します。"},
    {"A IA responde sozinha com as informações do agente e chama uma pessoa quando não sabe.",
     "The AI answers on its own with the agent's information and calls a person when it does not know.",
     "La IA responde sola con la información del agente y llama a una persona cuando no sabe.",
     "AI がエージェントの情報で自動で返信し、わからないときは人を呼びます。"},
    {"Horário de atendimento", "Opening hours", "Horario de atención", "対応時間"},
    {"Avisar quando estiver fora do horário", "Tell visitors when it is outside opening hours",
     "Avisar cuando esté fuera del horario", "対応時間外のときに知らせる"},
    {"Abre", "Opens", "Abre", "開始"},
    {"Fecha", "Closes", "Cierra", "終了"},
    {"Mensagem fora do horário (opcional)", "Out-of-hours message (optional)", "Mensaje fuera del horario (opcional)",
     "対応時間外のメッセージ（任意）"},
    {"Onde o chat abre", "Where the chat opens", "Dónde se abre el chat", "チャットが開く場所"},
    {"Domínios do seu site (um por linha)", "Your site's domains (one per line)", "Dominios de tu sitio (uno por línea)",
     "サイトのドメイン（1 行に 1 つ）"},
    {"Fora destes endereços o chat não abre. Use *. para incluir os subdomínios.",
     "The chat does not open outside these addresses. Use *. to include subdomains.",
     "Fuera de estas direcciones el chat no se abre. Usa *. para incluir los subdominios.",
     "これ以外のアドレスではチャットは開きません。サブドメインを含めるには *. を使います。"},
    {"Privacidade", "Privacy", "Privacidad", "プライバシー"},
    {"Aviso extra ao visitante (opcional)", "Extra notice to the visitor (optional)",
     "Aviso adicional al visitante (opcional)", "訪問者への追加のお知らせ（任意）"},
    {"Link da sua política de privacidade (opcional)", "Link to your privacy policy (optional)",
     "Enlace a tu política de privacidad (opcional)", "プライバシーポリシーへのリンク（任意）"},
    {"Chat ligado no site", "Chat switched on in the site", "Chat activado en el sitio", "サイトでチャットを有効にする"},
    {"Dê um nome ao chat (aparece no topo da janela).", "Give the chat a name (it shows at the top of the window).",
     "Ponle un nombre al chat (aparece arriba de la ventana).", "チャットに名前を付けてください（ウィンドウの上部に表示されます）。"},
    {"Apagar este chat do site?", "Delete this website chat?", "¿Eliminar este chat del sitio?",
     "このサイトチャットを削除しますか？"},
    {"O chat some do seu site e as conversas dele saem da caixa Mensagens deste e dos outros aparelhos. Respostas que "
     "os visitantes ainda não receberam são descartadas.",
     "The chat disappears from your site and its conversations leave the Messages inbox on this and the other "
     "devices. Replies the visitors have not received yet are discarded.",
     "El chat desaparece de tu sitio y sus conversaciones salen de la bandeja de Mensajes en este y los demás "
     "dispositivos. Las respuestas que los visitantes aún no recibieron se descartan.",
     "チャットはサイトから消え、その会話はこの端末とほかの端末のメッセージの受信箱から削除されます。訪問者がまだ受け取っていない"
     "返信は破棄されます。"},
    {"Como o visitante vê, sem enviar nada.", "How the visitor sees it, without sending anything.",
     "Cómo lo ve el visitante, sin enviar nada.", "訪問者からの見え方です。何も送信されません。"},
    {"Formulário pré-chat", "Pre-chat form", "Formulario previo al chat", "チャット前フォーム"},
    {"Notificações do chat", "Chat notifications", "Notificaciones del chat", "チャットの通知"},
    {"Login integrado do site", "Site's integrated login", "Inicio de sesión integrado del sitio",
     "サイトの統合ログイン"},
    {"Setores e roteamento", "Departments and routing", "Sectores y enrutamiento", "部署と振り分け"},
    {"Páginas e disponibilidade", "Pages and availability", "Páginas y disponibilidad", "ページと表示条件"},
    {"Webhooks e API", "Webhooks and API", "Webhooks y API", "Webhook と API"},
    {"Por padrão, a IA atende sem interromper você. Só a passagem para uma pessoa avisa. Cada membro pode escolher "
     "suas próprias notificações no cartão do chat.",
     "By default the AI answers without interrupting you. Only a handover to a person notifies. Each member can choose "
     "their own notifications on the chat's card.",
     "Por defecto, la IA atiende sin interrumpirte. Solo el paso a una persona avisa. Cada miembro puede elegir sus "
     "propias notificaciones en la tarjeta del chat.",
     "既定では AI が邪魔をせずに対応します。人への引き継ぎだけが通知されます。各メンバーはチャットのカードで自分の通知を選べます。"},
    {"Usa o fuso horário e os dias selecionados abaixo.", "Uses the time zone and the days selected below.",
     "Usa la zona horaria y los días seleccionados abajo.", "下で選んだタイムゾーンと曜日を使います。"},
    {"Use caminhos como /loja/*; asterisco inclui qualquer trecho. Lista vazia permite todas as páginas.",
     "Use paths such as /loja/*; an asterisk covers any stretch. An empty list allows every page.",
     "Usa rutas como /loja/*; el asterisco incluye cualquier tramo. Una lista vacía permite todas las páginas.",
     "/loja/* のようなパスを使います。アスタリスクは任意の部分に一致します。空のリストならすべてのページで開きます。"},
    {"Páginas permitidas (uma por linha)", "Allowed pages (one per line)", "Páginas permitidas (una por línea)",
     "許可するページ（1 行に 1 つ）"},
    {"Páginas bloqueadas (uma por linha)", "Blocked pages (one per line)", "Páginas bloqueadas (una por línea)",
     "ブロックするページ（1 行に 1 つ）"},
    {"Ocultar chat fora do horário", "Hide the chat outside opening hours", "Ocultar el chat fuera del horario",
     "対応時間外はチャットを隠す"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
