#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    // The context-window panel.
    {"Sistema e ferramentas", "System and tools", "Sistema y herramientas", "システムとツール"},
    {"Resumo automático", "Automatic summary", "Resumen automático", "自動要約"},
    {"Espaço livre", "Free space", "Espacio libre", "空き容量"},
    {"O contexto, o consumo e a cobrança pertencem ao provedor desta chave. Nem toda API fornece esses dados.",
     "The context, usage and billing belong to this key's provider. Not every API reports them.",
     "El contexto, el consumo y el cobro pertenecen al proveedor de esta clave. No toda API ofrece estos datos.",
     "コンテキスト、使用量、請求はこのキーのプロバイダーのものです。すべての API がこれらを提供するわけではありません。"},
    {"Resumindo agora...", "Summarising now...", "Resumiendo ahora...", "要約中..."},
    {"A Brenlo administra o contexto automaticamente entre as etapas.",
     "Brenlo manages the context automatically between steps.",
     "Brenlo administra el contexto automáticamente entre las etapas.",
     "Brenlo はステップ間でコンテキストを自動的に管理します。"},
    {"Total real do provedor; divisão estimada pelo Zerezi.", "Provider's real total; split estimated by Zerezi.",
     "Total real del proveedor; división estimada por Zerezi.", "プロバイダーの実際の合計。内訳は Zerezi の推定です。"},
    {"Estimativa local atualizada durante a conversa.", "Local estimate updated during the conversation.",
     "Estimación local actualizada durante la conversación.", "会話中に更新されるローカルの推定値です。"},
    {"Este modelo/API não informou uma janela de contexto.", "This model/API did not report a context window.",
     "Este modelo/API no informó una ventana de contexto.", "このモデル/API はコンテキストウィンドウを報告していません。"},
    {"Ferramentas da conversa", "Conversation tools", "Herramientas de la conversación", "会話のツール"},
    {"MCPs ativos", "Active MCPs", "MCP activos", "有効な MCP"},
    {"Nenhuma ferramenta registrada neste chat.", "No tool recorded in this chat.",
     "Ninguna herramienta registrada en este chat.", "このチャットで記録されたツールはありません。"},
    {"Arquivos anexados", "Attached files", "Archivos adjuntos", "添付ファイル"},
    {"Nenhum arquivo anexado neste chat.", "No file attached in this chat.", "Ningún archivo adjunto en este chat.",
     "このチャットに添付されたファイルはありません。"},
    {"Resumo e compactação", "Summary and compaction", "Resumen y compactación", "要約と圧縮"},
    {"Mensagens no contexto", "Messages in context", "Mensajes en el contexto", "コンテキスト内のメッセージ"},
    {"Mensagens já resumidas", "Messages already summarised", "Mensajes ya resumidos", "要約済みのメッセージ"},
    {"Limite automático", "Automatic limit", "Límite automático", "自動の上限"},
    {"resumindo", "summarising", "resumiendo", "要約中"},
    // The work strip.
    {"Onde esta tarefa acontece", "Where this task happens", "Dónde ocurre esta tarea", "このタスクの実行場所"},
    {"MCP fixo nesta conversa", "MCP pinned in this conversation", "MCP fijo en esta conversación",
     "この会話に固定された MCP"},
    // The queue label.
    {"Próxima na fila", "Next in the queue", "Siguiente en la cola", "次に実行"},
    {"Na fila", "In the queue", "En la cola", "キュー内"},
    {"Rodar agora", "Run now", "Ejecutar ahora", "今すぐ実行"},
    {"Abrir no chat lateral", "Open in the side chat", "Abrir en el chat lateral", "サイドチャットで開く"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
