#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    // The pre-chat form.
    {"Pedir dados antes da primeira mensagem", "Ask for details before the first message",
     "Pedir datos antes del primer mensaje", "最初のメッセージの前に情報を尋ねる"},
    {"Sempre aparece quando o formulário está ligado.", "Always shown while the form is on.",
     "Siempre aparece cuando el formulario está activado.", "フォームがオンのときは常に表示されます。"},
    {"Nome obrigatório", "Name required", "Nombre obligatorio", "名前は必須"},
    {"Pedir e-mail", "Ask for e-mail", "Pedir correo electrónico", "メールアドレスを尋ねる"},
    {"E-mail obrigatório", "E-mail required", "Correo electrónico obligatorio", "メールアドレスは必須"},
    {"Pedir telefone", "Ask for phone", "Pedir teléfono", "電話番号を尋ねる"},
    {"Telefone obrigatório", "Phone required", "Teléfono obligatorio", "電話番号は必須"},
    {"Consentimento obrigatório", "Consent required", "Consentimiento obligatorio", "同意は必須"},
    {"Texto do consentimento LGPD/GDPR", "LGPD/GDPR consent text", "Texto del consentimiento LGPD/RGPD",
     "LGPD/GDPR の同意文"},
    {"Nome do campo no site", "Field name on the site", "Nombre del campo en el sitio", "サイトでの項目名"},
    {"Vazio = o nome padrão no idioma do visitante.", "Empty = the default name in the visitor's language.",
     "Vacío = el nombre predeterminado en el idioma del visitante.", "空欄 = 訪問者の言語での既定の名前。"},
    {"Lista de opções", "List of options", "Lista de opciones", "選択肢のリスト"},
    {"Obrigatório", "Required", "Obligatorio", "必須"},
    {"Campo personalizado", "Custom field", "Campo personalizado", "カスタム項目"},
    {"Identificador do campo", "Field identifier", "Identificador del campo", "項目の識別子"},
    {"campo_1", "field_1", "campo_1", "field_1"},
    {"Rótulo do campo", "Field label", "Etiqueta del campo", "項目のラベル"},
    {"Tipo do campo", "Field type", "Tipo de campo", "項目の種類"},
    {"Opções (uma por linha)", "Options (one per line)", "Opciones (una por línea)", "選択肢（1 行に 1 つ）"},
    // Departments and routing.
    {"Só IA", "AI only", "Solo IA", "AI のみ"},
    {"Só pessoas", "People only", "Solo personas", "人のみ"},
    {"IA primeiro, depois pessoas", "AI first, then people", "IA primero, después personas", "まず AI、その後に人"},
    {"Rodízio", "Round robin", "Rotación", "順番に"},
    {"Menos ocupado", "Least busy", "Menos ocupado", "最も空いている人"},
    {"Fila geral", "General queue", "Cola general", "共通の待ち行列"},
    {"Aguardar na fila", "Wait in the queue", "Esperar en la cola", "待ち行列で待つ"},
    {"Deixar recado", "Leave a message", "Dejar un recado", "伝言を残す"},
    {"Avisar por e-mail", "Notify by e-mail", "Avisar por correo electrónico", "メールで知らせる"},
    {"Adicionar setor", "Add department", "Agregar departamento", "部署を追加"},
    {"Setor padrão", "Default department", "Departamento predeterminado", "既定の部署"},
    {"Quando ninguém puder atender", "When nobody can answer", "Cuando nadie pueda atender", "誰も対応できないとき"},
    {"E-mail da equipe", "Team e-mail", "Correo electrónico del equipo", "チームのメールアドレス"},
    {"Setor da equipe", "Team department", "Departamento del equipo", "チームの部署"},
    {"Nome do setor", "Department name", "Nombre del departamento", "部署名"},
    {"Membros do setor", "Department members", "Miembros del departamento", "部署のメンバー"},
    {"Salve o chat para escolher pessoas da equipe.", "Save the chat to choose people from the team.",
     "Guarda el chat para elegir personas del equipo.", "チームのメンバーを選ぶにはチャットを保存してください。"},
    {"Modo do setor", "Department mode", "Modo del departamento", "部署の対応方法"},
    {"Distribuição das conversas", "Conversation distribution", "Distribución de las conversaciones",
     "会話の振り分け"},
    // The site's login.
    {"Verificar visitante pelo login do seu site", "Verify visitors through your site's login",
     "Verificar al visitante con el inicio de sesión de tu sitio", "サイトのログインで訪問者を確認する"},
    {"Exigir login verificado para conversar", "Require a verified login to chat",
     "Exigir inicio de sesión verificado para conversar", "会話には確認済みのログインを必須にする"},
    {"Método de identificação", "Identification method", "Método de identificación", "識別方法"},
    {"JWT assinado (HS256)", "Signed JWT (HS256)", "JWT firmado (HS256)", "署名付き JWT（HS256）"},
    {"HMAC assinado", "Signed HMAC", "HMAC firmado", "署名付き HMAC"},
    {"WordPress", "WordPress", "WordPress", "WordPress"},
    {"Conector do seu servidor", "Connector on your server", "Conector de tu servidor", "サーバー上のコネクター"},
    {"1. Salve o chat. 2. Gere a chave e guarde no backend. 3. O backend verifica o login e assina uma identidade de "
     "curta duração. 4. O script recebe apenas o token, nunca a chave.",
     "1. Save the chat. 2. Generate the key and keep it on the backend. 3. The backend checks the login and signs a "
     "short-lived identity. 4. The script receives only the token, never the key.",
     "1. Guarda el chat. 2. Genera la clave y guárdala en el backend. 3. El backend verifica el inicio de sesión y "
     "firma una identidad de corta duración. 4. El script recibe solo el token, nunca la clave.",
     "1. チャットを保存します。2. キーを生成してバックエンドに保管します。3. バックエンドがログインを確認し、"
     "短時間だけ有効な ID に署名します。4. スクリプトが受け取るのはトークンだけで、キーは受け取りません。"},
    {"Caminho do endpoint no seu site", "Endpoint path on your site", "Ruta del endpoint en tu sitio",
     "サイト上のエンドポイントのパス"},
    {"O navegador busca este caminho no próprio site, com a sessão do visitante. Deixe vazio para usar o plugin "
     "WordPress ou a função JavaScript do guia.",
     "The browser fetches this path on the site itself, with the visitor's session. Leave it empty to use the "
     "WordPress plug-in or the guide's JavaScript function.",
     "El navegador busca esta ruta en el propio sitio, con la sesión del visitante. Déjalo vacío para usar el plugin "
     "de WordPress o la función JavaScript de la guía.",
     "ブラウザーは訪問者のセッションでサイト内のこのパスを取得します。WordPress プラグインまたはガイドの "
     "JavaScript 関数を使う場合は空欄にしてください。"},
    {"Gerar chave de identidade", "Generate identity key", "Generar clave de identidad", "ID キーを生成"},
    {"Guia PHP, Node, Python e WordPress", "PHP, Node, Python and WordPress guide",
     "Guía de PHP, Node, Python y WordPress", "PHP、Node、Python、WordPress のガイド"},
    // Webhooks and keys.
    {"Integre CRM, loja ou automações com chaves por chat. Webhooks levam eventos e metadados operacionais; não "
     "enviam o texto das conversas.",
     "Connect a CRM, shop or automations with per-chat keys. Webhooks carry events and operational metadata; they "
     "do not send the text of conversations.",
     "Integra CRM, tienda o automatizaciones con claves por chat. Los webhooks llevan eventos y metadatos "
     "operativos; no envían el texto de las conversaciones.",
     "チャットごとのキーで CRM、ストア、自動化と連携します。Webhook はイベントと運用メタデータを送り、"
     "会話の本文は送りません。"},
    {"Webhook de saída", "Outgoing webhook", "Webhook de salida", "送信 Webhook"},
    {"Gerar chave de assinatura do webhook", "Generate webhook signing key", "Generar clave de firma del webhook",
     "Webhook の署名キーを生成"},
    {"Gerar chave da API de entrada", "Generate inbound API key", "Generar clave de la API de entrada",
     "受信 API のキーを生成"},
    {"Conversa iniciada", "Conversation started", "Conversación iniciada", "会話の開始"},
    {"Passou para pessoa", "Handed to a person", "Pasó a una persona", "人に引き継ぎ"},
    {"Conversa encerrada", "Conversation closed", "Conversación cerrada", "会話の終了"},
    {"Avaliação", "Rating", "Valoración", "評価"},
    {"Lead capturado", "Lead captured", "Lead capturado", "リード獲得"},
    {"Salve o chat antes de gerar uma chave.", "Save the chat before generating a key.",
     "Guarda el chat antes de generar una clave.", "キーを生成する前にチャットを保存してください。"},
    {"Gerar ou substituir chave?", "Generate or replace the key?", "¿Generar o reemplazar la clave?",
     "キーを生成または置き換えますか？"},
    {"A chave anterior deixa de funcionar. Guarde a nova somente no backend do seu site; nunca no script público.",
     "The previous key stops working. Keep the new one only on your site's backend; never in the public script.",
     "La clave anterior deja de funcionar. Guarda la nueva solo en el backend de tu sitio; nunca en el script "
     "público.",
     "以前のキーは使えなくなります。新しいキーはサイトのバックエンドにだけ保管し、公開スクリプトには決して入れないでください。"},
    {"Gerar chave", "Generate key", "Generar clave", "キーを生成"},
    {"Chave exibida uma única vez", "Key shown only once", "Clave mostrada una sola vez", "キーは一度だけ表示されます"},
    {"Guarde no cofre do seu backend. Não envie por chat, logs ou URL.",
     "Keep it in your backend's vault. Do not send it by chat, logs or URL.",
     "Guárdala en el almacén seguro de tu backend. No la envíes por chat, registros ni URL.",
     "バックエンドの保管庫に保存してください。チャット、ログ、URL で送らないでください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
