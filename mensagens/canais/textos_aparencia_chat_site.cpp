#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Botão do chat", "Chat button", "Botón del chat", "チャットボタン"},
    {"Bolha redonda", "Round bubble", "Burbuja redonda", "丸いバブル"},
    {"Pílula com texto", "Pill with text", "Píldora con texto", "テキスト付きピル"},
    {"Aba lateral", "Side tab", "Pestaña lateral", "サイドタブ"},
    {"Só ícone", "Icon only", "Solo icono", "アイコンのみ"},
    {"Como a conversa abre", "How the chat opens", "Cómo se abre la conversación", "チャットの開き方"},
    {"Mini janela flutuante", "Small floating window", "Mini ventana flotante", "小さなフローティングウィンドウ"},
    {"Painel que empurra para o lado", "Panel that pushes the page aside", "Panel que empuja hacia el lado",
     "ページを横に押し出すパネル"},
    {"Folha que sobe de baixo", "Sheet rising from the bottom", "Hoja que sube desde abajo", "下から上がるシート"},
    {"Tela cheia no celular", "Full screen on phones", "Pantalla completa en el móvil", "スマートフォンでは全画面"},
    {"Fonte do chat", "Chat font", "Fuente del chat", "チャットのフォント"},
    {"Usar a fonte do site", "Use the website's font", "Usar la fuente del sitio", "サイトのフォントを使う"},
    {"Fonte do sistema", "System font", "Fuente del sistema", "システムフォント"},
    {"Distância da lateral", "Distance from the side", "Distancia del lateral", "横からの距離"},
    {"Distância de baixo", "Distance from the bottom", "Distancia desde abajo", "下からの距離"},
    {"Cantos da janela", "Window corners", "Esquinas de la ventana", "ウィンドウの角"},
    {"Cor de fundo", "Background colour", "Color de fondo", "背景色"},
    {"Cor do texto", "Text colour", "Color del texto", "文字色"},
    {"Texto do botão", "Button text", "Texto del botón", "ボタンのテキスト"},
    {"Posição no site", "Position on the website", "Posición en el sitio", "サイト上の位置"},
    {"Direita", "Right", "Derecha", "右"},
    {"Esquerda", "Left", "Izquierda", "左"},
    {"Use #RRGGBB", "Use #RRGGBB", "Usa #RRGGBB", "#RRGGBB の形式で入力してください"},
    {"O contraste é ajustado automaticamente para manter a leitura.",
     "Contrast is adjusted automatically to keep text legible.",
     "El contraste se ajusta automáticamente para mantener la lectura.",
     "読みやすさを保つため、コントラストは自動で調整されます。"},
    {"Prévia ao vivo", "Live preview", "Vista previa en vivo", "ライブプレビュー"},
    {"Celular", "Phone", "Móvil", "スマートフォン"},
    {"Prévia do chat, sem enviar mensagens", "Chat preview, no messages are sent",
     "Vista previa del chat, sin enviar mensajes", "チャットのプレビュー（メッセージは送信されません）"},
    {"Seu site", "Your website", "Tu sitio", "あなたのサイト"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
