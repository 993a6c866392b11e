// Translations of the operations panel's rules, MCP, runtime, usage and
// tasks sections.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_painel_secoes_detalhe {

constexpr Traducao kLinhas[] = {
    // Rules.
    {"Gerenciáveis", "Manageable", "Gestionables", "管理可能"},
    {"ativas", "on", "activas", "有効"},
    {"Protegidas", "Protected", "Protegidas", "保護済み"},
    {"núcleo operacional", "operational core", "núcleo operativo", "運用コア"},
    {"catálogo técnico", "technical catalogue", "catálogo técnico", "技術カタログ"},
    {"Nenhuma regra personalizada.", "No custom rule.", "Ninguna regla personalizada.", "カスタムルールはありません。"},
    {"Crie regras adicionais sem alterar o núcleo protegido.", "Create extra rules without changing the protected core.",
     "Crea reglas adicionales sin alterar el núcleo protegido.", "保護されたコアを変えずに追加のルールを作成します。"},
    {"O núcleo é somente leitura para impedir mudanças acidentais nas regras-mãe.",
     "The core is read-only to prevent accidental changes to the parent rules.",
     "El núcleo es de solo lectura para impedir cambios accidentales en las reglas madre.",
     "親ルールへの誤った変更を防ぐため、コアは読み取り専用です。"},
    {"Estas ferramentas refletem o código publicado. Alterações exigem revisão e novo build do serviço.",
     "These tools reflect the published code. Changes need a review and a new build of the service.",
     "Estas herramientas reflejan el código publicado. Los cambios exigen revisión y un nuevo build del servicio.",
     "これらのツールは公開済みのコードを反映しています。変更にはレビューとサービスの再ビルドが必要です。"},
    {"Protegida", "Protected", "Protegida", "保護"},
    {"Escrita", "Write", "Escritura", "書き込み"},
    {"Leitura", "Read", "Lectura", "読み取り"},
    {"Padrão", "Default", "Predeterminada", "デフォルト"},
    {"Sem descrição.", "No description.", "Sin descripción.", "説明はありません。"},
    {"Regra ativa", "Rule on", "Regla activa", "ルール有効"},
    {"Nova regra", "New rule", "Nueva regla", "新しいルール"},
    {"Editar regra", "Edit rule", "Editar regla", "ルールを編集"},
    {"Conteúdo", "Content", "Contenido", "内容"},
    {"Excluir regra?", "Delete rule?", "¿Eliminar regla?", "ルールを削除しますか?"},
    {"Esta regra personalizada será removida da camada ativa.", "This custom rule will be removed from the active layer.",
     "Esta regla personalizada se quitará de la capa activa.", "このカスタムルールは有効なレイヤーから削除されます。"},
    // MCP servers.
    {"servidores", "servers", "servidores", "サーバー"},
    {"fora", "down", "caídos", "停止中"},
    {"no ar", "up", "en línea", "稼働中"},
    {"visíveis", "shown", "visibles", "表示中"},
    {"No ar", "Up", "En línea", "稼働中"},
    {"Fora", "Down", "Caído", "停止"},
    {"Ativar", "Turn on", "Activar", "有効にする"},
    {"Desativar", "Turn off", "Desactivar", "無効にする"},
    {"Desativar servidor MCP?", "Turn off MCP server?", "¿Desactivar servidor MCP?", "MCP サーバーを無効にしますか?"},
    {"O servidor deixará de atender novas ferramentas até ser ativado novamente.",
     "The server will stop serving new tools until it is turned on again.",
     "El servidor dejará de atender nuevas herramientas hasta que se active de nuevo.",
     "再び有効にするまで、サーバーは新しいツールに応答しなくなります。"},
    {"Novo servidor MCP", "New MCP server", "Nuevo servidor MCP", "新しい MCP サーバー"},
    {"Editar servidor MCP", "Edit MCP server", "Editar servidor MCP", "MCP サーバーを編集"},
    {"Rota MCP", "MCP route", "Ruta MCP", "MCP ルート"},
    {"Habilidade", "Skill", "Habilidad", "スキル"},
    {"Fonte de dados", "Data source", "Fuente de datos", "データソース"},
    {"Novos servidores ficam como rascunho até o serviço e a rota serem provisionados.",
     "New servers stay drafts until the service and the route are provisioned.",
     "Los servidores nuevos quedan como borrador hasta que se aprovisionen el servicio y la ruta.",
     "サービスとルートが用意されるまで、新しいサーバーは下書きのままです。"},
    // Runtime.
    {"Disco", "Disk", "Disco", "ディスク"},
    {"idade da leitura", "reading age", "antigüedad de la lectura", "読み取りの経過時間"},
    {"Serviços", "Services", "Servicios", "サービス"},
    {"Entradas", "Inputs", "Entradas", "入力"},
    {"Capacidades", "Capabilities", "Capacidades", "機能"},
    {"Máquina", "Machine", "Máquina", "マシン"},
    {"Inativo", "Inactive", "Inactivo", "無効"},
    {"campos", "fields", "campos", "フィールド"},
    // Usage and tasks.
    {"requisições", "requests", "solicitudes", "リクエスト"},
    {"tokens entrada", "input tokens", "tokens de entrada", "入力トークン"},
    {"tokens saída", "output tokens", "tokens de salida", "出力トークン"},
    {"custo estimado", "estimated cost", "costo estimado", "推定コスト"},
    {"tempo médio", "mean time", "tiempo medio", "平均時間"},
    {"Requisição", "Request", "Solicitud", "リクエスト"},
    {"relatos", "reports", "reportes", "報告"},
    {"Recolocar na fila", "Put back in the queue", "Volver a la cola", "キューに戻す"},
    {"Marcar como concluída", "Mark as done", "Marcar como completada", "完了にする"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_painel_secoes_detalhe
} // namespace zerezi::textos
