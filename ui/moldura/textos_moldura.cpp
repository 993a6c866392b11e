#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Regras do projeto ativas", "Project rules active", "Reglas del proyecto activas", "プロジェクトのルールが有効"},
    {"Mais opções da conversa", "More conversation options", "Más opciones de la conversación", "会話のその他のオプション"},
    {"Compartilhar", "Share", "Compartir", "共有"},
    {"Meus avisos", "My notices", "Mis avisos", "お知らせ"},
    {"Abrir em outra janela", "Open in another window", "Abrir en otra ventana", "別のウィンドウで開く"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
