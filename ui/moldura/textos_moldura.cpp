#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Regras do projeto ativas", "Project rules active", "Reglas del proyecto activas", "プロジェクトのルールが有効"},
    {"Mais opções da conversa", "More conversation options", "Más opciones de la conversación", "会話のその他のオプション"},
    {"Meus avisos", "My notices", "Mis avisos", "お知らせ"},
    {"Abrir em outra janela", "Open in another window", "Abrir en otra ventana", "別のウィンドウで開く"},
    {"Comece a conversar e o resumo aparece aqui.", "Start chatting and the summary shows up here.",
     "Empieza a conversar y el resumen aparecerá aquí.", "会話を始めると、ここに要約が表示されます。"},
    {"Pontos da conversa", "Conversation points", "Puntos de la conversación", "会話のポイント"},
    {"O resumo será criado automaticamente ao concluir a resposta.",
     "The summary will be created automatically when the answer finishes.",
     "El resumen se creará automáticamente al terminar la respuesta.", "回答が終わると要約が自動で作成されます。"},
    {"Fontes da internet", "Web sources", "Fuentes de internet", "ウェブの情報源"},
    {"Nenhuma. Ligue a busca na internet para a IA trazer links.",
     "None. Turn on web search for the AI to bring links.",
     "Ninguna. Activa la búsqueda en internet para que la IA traiga enlaces.",
     "ありません。ウェブ検索をオンにすると AI がリンクを示します。"},
    {"Arquivos e imagens", "Files and images", "Archivos e imágenes", "ファイルと画像"},
    {"Nada enviado nesta conversa.", "Nothing sent in this conversation.", "Nada enviado en esta conversación.",
     "この会話では何も送信されていません。"},
    {"novas", "new", "nuevas", "件の新着"},
    {"Avançar", "Forward", "Avanzar", "進む"},
    {"Mostrar ou ocultar conversas", "Show or hide conversations", "Mostrar u ocultar conversaciones",
     "会話の表示/非表示"},
    {"Arquivo", "File", "Archivo", "ファイル"},
    {"Exibir", "View", "Ver", "表示"},
    {"Fechar janela", "Close window", "Cerrar ventana", "ウィンドウを閉じる"},
    {"Recortar", "Cut", "Cortar", "切り取り"},
    {"Colar", "Paste", "Pegar", "貼り付け"},
    {"Selecionar tudo", "Select all", "Seleccionar todo", "すべて選択"},
    {"Tela cheia", "Full screen", "Pantalla completa", "全画面表示"},
    {"Sobre o Zerezi", "About Zerezi", "Acerca de Zerezi", "Zerezi について"},
    {"Minimizar", "Minimise", "Minimizar", "最小化"},
    {"Maximizar", "Maximise", "Maximizar", "最大化"},
    {"Restaurar", "Restore", "Restaurar", "元に戻す"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
