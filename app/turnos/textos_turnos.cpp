#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"A ZU usa somente as ferramentas próprias dela. Abra um chat novo para usar MCP externo.",
     "ZU only uses its own tools. Open a new chat to use an external MCP.",
     "ZU solo usa sus propias herramientas. Abre un chat nuevo para usar un MCP externo.",
     "ZU は自身のツールだけを使います。外部の MCP を使うには新しいチャットを開いてください。"},
    {"Ative este servidor MCP em Habilidades antes de usá-lo.", "Turn this MCP server on in Skills before using it.",
     "Activa este servidor MCP en Habilidades antes de usarlo.", "使う前に「スキル」でこの MCP サーバーを有効にしてください。"},
    {"Este MCP foi instalado como processo em outro computador. Abra a conversa naquele computador para usá-lo.",
     "This MCP was installed as a process on another computer. Open the conversation on that computer to use it.",
     "Este MCP se instaló como proceso en otra computadora. Abre la conversación en esa computadora para usarlo.",
     "この MCP は別のコンピューターにプロセスとしてインストールされています。使うにはそのコンピューターで会話を開いてください。"},
    {"Este MCP não pode ser usado junto de projeto local. Altere a compatibilidade dele em Habilidades.",
     "This MCP cannot be used with a local project. Change its compatibility in Skills.",
     "Este MCP no se puede usar junto con un proyecto local. Cambia su compatibilidad en Habilidades.",
     "この MCP はローカルプロジェクトと一緒に使えません。「スキル」で互換性を変更してください。"},
    {"Este MCP não pode ser usado junto de servidor remoto. Altere a compatibilidade dele em Habilidades.",
     "This MCP cannot be used with a remote server. Change its compatibility in Skills.",
     "Este MCP no se puede usar junto con un servidor remoto. Cambia su compatibilidad en Habilidades.",
     "この MCP はリモートサーバーと一緒に使えません。「スキル」で互換性を変更してください。"},
    {"Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.",
     "This MCP is fixed in this conversation. To use another one, open a new conversation.",
     "Este MCP quedó fijo en esta conversación. Para usar otro, abre una conversación nueva.",
     "この MCP はこの会話に固定されています。別のものを使うには新しい会話を開いてください。"},
    {"Esta conversa está ligada a", "This conversation is tied to", "Esta conversación está vinculada a",
     "この会話の固定先:"},
    {"Para usar outro MCP, abra uma nova conversa.", "To use another MCP, open a new conversation.",
     "Para usar otro MCP, abre una conversación nueva.", "別の MCP を使うには新しい会話を開いてください。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
