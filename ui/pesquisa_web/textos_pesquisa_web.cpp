#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Pesquisa na internet", "Web search", "Búsqueda en internet", "ウェブ検索"},
    {"Use a pesquisa automática da casa ou conecte a sua própria API. O servidor escolhido vale para qualquer modelo "
     "com suporte a ferramentas.",
     "Use the built-in automatic search or connect your own API. The chosen server applies to any model that supports "
     "tools.",
     "Usa la búsqueda automática de la casa o conecta tu propia API. El servidor elegido vale para cualquier modelo "
     "con soporte de herramientas.",
     "標準の自動検索を使うか、独自の API を接続します。選んだサーバーはツールに対応したすべてのモデルで使われます。"},
    {"Quando pesquisar", "When to search", "Cuándo buscar", "検索するタイミング"},
    {"Automática", "Automatic", "Automática", "自動"},
    {"A IA pesquisa quando a resposta depende de informação atual.",
     "The AI searches when the answer depends on current information.",
     "La IA busca cuando la respuesta depende de información actual.",
     "回答が最新の情報に左右されるときに AI が検索します。"},
    {"Ligada", "On", "Activada", "オン"},
    {"Mantém a pesquisa disponível em toda mensagem.", "Keeps search available in every message.",
     "Mantiene la búsqueda disponible en cada mensaje.", "すべてのメッセージで検索を使えるようにします。"},
    {"Desligada", "Off", "Desactivada", "オフ"},
    {"Não pesquisa, e a IA não pode pedir para pesquisar.", "Does not search, and the AI cannot ask to search.",
     "No busca, y la IA no puede pedir buscar.", "検索せず、AI が検索を求めることもできません。"},
    {"Servidor ativo", "Active server", "Servidor activo", "使用中のサーバー"},
    {"Automático da casa", "Built-in automatic", "Automático de la casa", "標準の自動検索"},
    {"No automático, o Zerezi pesquisa pelo SearXNG privado da Tamsel, usa fontes gratuitas e recorre ao DuckDuckGo "
     "se necessário. Nenhum servidor interno é exposto.",
     "In automatic mode, Zerezi searches through Tamsel's private SearXNG, uses free sources and falls back to "
     "DuckDuckGo when needed. No internal server is exposed.",
     "En automático, Zerezi busca con el SearXNG privado de Tamsel, usa fuentes gratuitas y recurre a DuckDuckGo si "
     "hace falta. No se expone ningún servidor interno.",
     "自動では、Zerezi は Tamsel の非公開 SearXNG で検索し、無料の情報源を使い、必要なら DuckDuckGo "
     "を利用します。内部のサーバーは公開されません。"},
    {"A busca sai diretamente deste aparelho para o servidor escolhido. A chave fica no cofre local e nunca é enviada "
     "ao Zerezi.",
     "The search goes straight from this device to the chosen server. The key stays in the local vault and is never "
     "sent to Zerezi.",
     "La búsqueda sale directamente de este dispositivo hacia el servidor elegido. La clave queda en el almacén local "
     "y nunca se envía a Zerezi.",
     "検索はこのデバイスから選んだサーバーへ直接送られます。キーはローカルの保管庫に残り、Zerezi "
     "には送られません。"},
    {"Seus servidores", "Your servers", "Tus servidores", "あなたのサーバー"},
    {"Nenhum servidor personalizado cadastrado.", "No custom server added.", "Ningún servidor personalizado registrado.",
     "カスタムサーバーは登録されていません。"},
    {"Adicione SearXNG, OpenWebUI, Brave ou Tavily e escolha quando quiser usar sua própria pesquisa.",
     "Add SearXNG, OpenWebUI, Brave or Tavily and choose whenever you want to use your own search.",
     "Agrega SearXNG, OpenWebUI, Brave o Tavily y elige cuándo quieres usar tu propia búsqueda.",
     "SearXNG、OpenWebUI、Brave、Tavily を追加して、独自の検索を使いたいときに選べます。"},
    {"Mais opções", "More options", "Más opciones", "その他のオプション"},
    {"Adicionar servidor", "Add server", "Agregar servidor", "サーバーを追加"},
    {"Servidor de pesquisa salvo e ativado.", "Search server saved and turned on.",
     "Servidor de búsqueda guardado y activado.", "検索サーバーを保存して有効にしました。"},
    {"Não foi possível salvar", "Could not save", "No se pudo guardar", "保存できませんでした"},
    {"Remover servidor de pesquisa?", "Remove search server?", "¿Quitar el servidor de búsqueda?",
     "検索サーバーを削除しますか?"},
    {"A configuração e a chave guardada neste aparelho serão apagadas.",
     "The settings and the key stored on this device will be deleted.",
     "Se borrarán la configuración y la clave guardada en este dispositivo.",
     "このデバイスに保存された設定とキーが削除されます。"},
    {"Adicionar servidor de pesquisa", "Add search server", "Agregar servidor de búsqueda", "検索サーバーを追加"},
    {"Editar servidor de pesquisa", "Edit search server", "Editar servidor de búsqueda", "検索サーバーを編集"},
    {"Tipo", "Type", "Tipo", "種類"},
    {"Servidor livre e auto-hospedado. A resposta JSON precisa estar habilitada.",
     "Free, self-hosted server. JSON output must be enabled.",
     "Servidor libre y autoalojado. La respuesta JSON debe estar habilitada.",
     "無料のセルフホスト型サーバーです。JSON 出力を有効にしておく必要があります。"},
    {"Usa a busca de outra instalação OpenWebUI pela API dela.", "Uses the search of another OpenWebUI install through its API.",
     "Usa la búsqueda de otra instalación de OpenWebUI mediante su API.",
     "別の OpenWebUI の検索をその API 経由で使います。"},
    {"Pesquisa direta com a chave da Brave Search API.", "Searches directly with a Brave Search API key.",
     "Busca directa con la clave de Brave Search API.", "Brave Search API のキーで直接検索します。"},
    {"Pesquisa otimizada para IA com a chave da Tavily.", "AI-optimised search with a Tavily key.",
     "Búsqueda optimizada para IA con la clave de Tavily.", "Tavily のキーで AI 向けに最適化された検索を行います。"},
    {"Endereço do servidor", "Server address", "Dirección del servidor", "サーバーのアドレス"},
    {"Informe a raiz; /search?format=json é acrescentado.", "Enter the root; /search?format=json is added.",
     "Indica la raíz; se agrega /search?format=json.", "ルートを入力してください。/search?format=json が付け加えられます。"},
    {"Informe a raiz; o endpoint de busca é acrescentado.", "Enter the root; the search endpoint is added.",
     "Indica la raíz; se agrega el endpoint de búsqueda.", "ルートを入力してください。検索エンドポイントが付け加えられます。"},
    {"Fica somente no cofre seguro deste aparelho; não passa pelo Zerezi.",
     "Stays only in this device's secure vault; it never goes through Zerezi.",
     "Queda solo en el almacén seguro de este dispositivo; no pasa por Zerezi.",
     "このデバイスの安全な保管庫にだけ保存され、Zerezi を経由しません。"},
    {"Já guardada — deixe vazio para manter", "Already stored — leave empty to keep it",
     "Ya guardada — déjala vacía para mantenerla", "保存済み — 変更しない場合は空のままにしてください"},
    {"Opcional", "Optional", "Opcional", "任意"},
    {"Conexão confirmada:", "Connection confirmed:", "Conexión confirmada:", "接続を確認しました:"},
    {"resultados", "results", "resultados", "件の結果"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
