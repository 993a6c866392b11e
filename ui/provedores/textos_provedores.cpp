#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Conta oficial", "Official account", "Cuenta oficial", "公式アカウント"},
    {"Chave própria", "Own key", "Clave propia", "独自キー"},
    {"Local", "Local", "Local", "ローカル"},
    {"Modelos ativos", "Active models", "Modelos activos", "有効なモデル"},
    {"em uso", "in use", "en uso", "使用中"},
    {"Atualizar modelos", "Refresh models", "Actualizar modelos", "モデルを更新"},
    {"não instalado", "not installed", "no instalado", "未インストール"},
    // Provider picker
    {"Escolha o provedor", "Choose the provider", "Elige el proveedor", "プロバイダーを選択"},
    {"Encontrar servidor neste computador", "Find a server on this computer", "Buscar un servidor en esta computadora",
     "このコンピューターのサーバーを探す"},
    {"Procurando…", "Searching…", "Buscando…", "検索中…"},
    {"Nenhum servidor local respondeu neste computador.", "No local server answered on this computer.",
     "Ningún servidor local respondió en esta computadora.", "このコンピューターのローカルサーバーは応答しませんでした。"},
    {"Mais de um servidor encontrado. Escolha abaixo.", "More than one server found. Choose below.",
     "Se encontró más de un servidor. Elige abajo.", "複数のサーバーが見つかりました。下から選んでください。"},
    {"Da casa", "Built-in", "De la casa", "標準"},
    {"Assinaturas oficiais", "Official subscriptions", "Suscripciones oficiales", "公式サブスクリプション"},
    {"Neste computador", "On this computer", "En esta computadora", "このコンピューター"},
    {"Na nuvem", "In the cloud", "En la nube", "クラウド"},
    {"Personalizado", "Custom", "Personalizado", "カスタム"},

    // Provider editor
    {"Identidade", "Identity", "Identidad", "基本情報"},
    {"Comportamento", "Behaviour", "Comportamiento", "動作"},
    {"Avançado", "Advanced", "Avanzado", "詳細"},
    {"Nome", "Name", "Nombre", "名前"},
    {"URL base", "Base URL", "URL base", "ベース URL"},
    {"Chave de API", "API key", "Clave de API", "API キー"},
    {"Mostrar chave", "Show key", "Mostrar clave", "キーを表示"},
    {"Ocultar chave", "Hide key", "Ocultar clave", "キーを隠す"},
    {"Guardada criptografada no aparelho. Nunca sai daqui a não ser para o provedor.",
     "Kept encrypted on the device. It never leaves except to go to the provider.",
     "Guardada cifrada en el dispositivo. Nunca sale de aquí salvo hacia el proveedor.",
     "デバイスに暗号化して保存されます。プロバイダーに送る以外、ここから出ることはありません。"},
    {"Pegar uma chave em", "Get a key at", "Obtener una clave en", "キーの取得先："},
    {"Encontrar automaticamente", "Find automatically", "Buscar automáticamente", "自動で検出"},
    {"Modelo padrão", "Default model", "Modelo predeterminado", "既定のモデル"},
    {"Instrução de sistema (opcional)", "System instruction (optional)", "Instrucción de sistema (opcional)",
     "システム指示（任意）"},
    {"Enviar imagens (visão)", "Send images (vision)", "Enviar imágenes (visión)", "画像を送信（ビジョン）"},
    {"Desligue se o modelo não aceitar imagens.", "Turn off if the model does not accept images.",
     "Desactívalo si el modelo no acepta imágenes.", "モデルが画像に対応していない場合はオフにしてください。"},
    {"Temperatura", "Temperature", "Temperatura", "温度"},
    {"Pesquisar na internet", "Search the web", "Buscar en internet", "ウェブ検索"},
    {"Oferece busca web quando ela estiver ligada na conversa.", "Offers web search when it is on in the conversation.",
     "Ofrece búsqueda web cuando está activada en la conversación.", "会話でオンのときにウェブ検索を提供します。"},
    {"Gerar imagens", "Generate images", "Generar imágenes", "画像を生成"},
    {"Usa /v1/images/generations com o mesmo modelo selecionado no chat.",
     "Uses /v1/images/generations with the same model selected in the chat.",
     "Usa /v1/images/generations con el mismo modelo seleccionado en el chat.",
     "チャットで選んだのと同じモデルで /v1/images/generations を使います。"},
    {"Usar quando os créditos do motor acabarem", "Use when the engine's credits run out",
     "Usar cuando se acaben los créditos del motor", "エンジンのクレジットが尽きたときに使う"},
    {"O Zerezi só muda para este provedor quando a rota escolhida confirmar crédito ou cota esgotados.",
     "Zerezi switches to this provider only when the chosen route confirms its credit or quota ran out.",
     "Zerezi solo cambia a este proveedor cuando la ruta elegida confirma que se agotó el crédito o la cuota.",
     "選んだルートでクレジットまたはクォータの枯渇が確認されたときだけ、Zerezi はこのプロバイダーに切り替えます。"},
    {"recomendado", "recommended", "recomendado", "おすすめ"},
    {"Resumir conversa longa automaticamente", "Summarise long conversations automatically",
     "Resumir conversaciones largas automáticamente", "長い会話を自動で要約"},
    {"O começo da conversa vira um resumo e para de ser reenviado a cada pergunta.",
     "The start of the conversation becomes a summary and is no longer resent with every question.",
     "El comienzo de la conversación se vuelve un resumen y deja de reenviarse en cada pregunta.",
     "会話の冒頭が要約になり、質問のたびに再送されなくなります。"},
    {"Resumir a partir de", "Summarise from", "Resumir a partir de", "要約を始める長さ"},
    {"Voltas de ferramenta (opcional)", "Tool rounds (optional)", "Rondas de herramientas (opcional)",
     "ツールの往復回数（任意）"},
    {"Tempo máximo do ciclo em minutos (opcional)", "Maximum cycle time in minutes (optional)",
     "Tiempo máximo del ciclo en minutos (opcional)", "サイクルの最大時間（分・任意）"},
    {"Deixe em branco para usar o limite automático. Estes campos existem principalmente para proteger modelos "
     "locais; provedores da casa e oficiais já recebem limites maiores por modo.",
     "Leave blank to use the automatic limit. These fields mainly protect local models; built-in and official "
     "providers already get larger limits per mode.",
     "Déjalo en blanco para usar el límite automático. Estos campos existen sobre todo para proteger modelos locales; "
     "los proveedores de la casa y oficiales ya reciben límites mayores por modo.",
     "空欄なら自動の上限を使います。これらの項目は主にローカルモデルを守るためのもので、標準と公式のプロバイダーにはモードごとにより大きな上限があります。"},
    {"Remover provedor?", "Remove provider?", "¿Eliminar el proveedor?", "プロバイダーを削除しますか？"},
    {"A chave salva neste aparelho também será apagada.", "The key saved on this device will be deleted too.",
     "La clave guardada en este dispositivo también se borrará.", "このデバイスに保存されたキーも削除されます。"},
    {"O cofre de senhas do sistema não respondeu — a chave não foi guardada.",
     "The system's password keyring did not answer — the key was not saved.",
     "El llavero de contraseñas del sistema no respondió — la clave no se guardó.",
     "システムのパスワードキーリングが応答しませんでした。キーは保存されていません。"},
    {"Procurando servidores neste computador…", "Looking for servers on this computer…",
     "Buscando servidores en esta computadora…", "このコンピューターのサーバーを探しています…"},
    {"Não encontrei esse servidor no computador. Abra o programa, inicie o servidor local e tente novamente.",
     "I didn't find that server on the computer. Open the program, start the local server and try again.",
     "No encontré ese servidor en la computadora. Abre el programa, inicia el servidor local e inténtalo de nuevo.",
     "このコンピューターでそのサーバーが見つかりませんでした。プログラムを開いてローカルサーバーを起動し、もう一度お試しください。"},
    {"Este é o Zerezi que vem no app. Endereço e chave são nossos: ao entrar na sua conta, a chave troca sozinha e "
     "suas conversas passam a sincronizar. Para apontar para outro lugar, adicione um provedor seu.",
     "This is the Zerezi that comes with the app. Address and key are ours: when you sign in to your account, the "
     "key changes by itself and your conversations start to sync. To point somewhere else, add a provider of your "
     "own.",
     "Este es el Zerezi que viene con la app. La dirección y la clave son nuestras: al entrar en tu cuenta, la clave "
     "cambia sola y tus conversaciones empiezan a sincronizarse. Para apuntar a otro lugar, agrega un proveedor tuyo.",
     "これはアプリに付属の Zerezi です。アドレスとキーは当社のものです。アカウントにログインするとキーが自動で切り替わり、会話が同期されるようになります。別の場所を使うには、ご自身のプロバイダーを追加してください。"},
    {"Zerezi é o provedor da Tamsel. Crie sua conta em https://zerezi.ai, gere a chave pessoal no perfil e cole "
     "abaixo.",
     "Zerezi is Tamsel's provider. Create your account at https://zerezi.ai, generate your personal key in the "
     "profile and paste it below.",
     "Zerezi es el proveedor de Tamsel. Crea tu cuenta en https://zerezi.ai, genera la clave personal en el perfil y "
     "pégala abajo.",
     "Zerezi は Tamsel のプロバイダーです。https://zerezi.ai でアカウントを作成し、プロフィールで個人キーを生成して下に貼り付けてください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
