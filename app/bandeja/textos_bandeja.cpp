#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Sair do Zerezi", "Quit Zerezi", "Salir de Zerezi", "Zerezi を終了"},
    {"Sair do Zerezi?", "Quit Zerezi?", "¿Salir de Zerezi?", "Zerezi を終了しますか?"},
    {"conta conectada", "connected account", "cuenta conectada", "接続済みのアカウント"},
    {"tokens", "tokens", "tokens", "トークン"},
    {"sem limite", "no limit", "sin límite", "上限なし"},
    {"restante", "left", "restante", "残り"},
    {"mil", "k", "mil", "千"},
    {"mi", "M", "M", "百万"},
    {"Você tem 1 chat trabalhando agora.", "You have 1 chat working right now.", "Tienes 1 chat trabajando ahora.",
     "現在 1 件のチャットが作業中です。"},
    {"Você tem {quantidade} chats trabalhando agora.", "You have {quantidade} chats working right now.",
     "Tienes {quantidade} chats trabajando ahora.", "現在 {quantidade} 件のチャットが作業中です。"},
    {"Se sair, as respostas e ferramentas em execução serão interrompidas. Realmente deseja fechar o Zerezi?",
     "If you quit, the answers and tools that are running will be stopped. Do you really want to close Zerezi?",
     "Si sales, las respuestas y herramientas en ejecución se interrumpirán. ¿Realmente deseas cerrar Zerezi?",
     "終了すると、実行中の回答とツールは中断されます。本当に Zerezi を閉じますか?"},
    {"Continuar trabalhando", "Keep working", "Seguir trabajando", "作業を続ける"},
    {"O Zerezi está esperando você", "Zerezi is waiting for you", "Zerezi te está esperando", "Zerezi があなたを待っています"},
    {"Uso indisponível sem conta.", "Usage is unavailable without an account.", "Uso no disponible sin cuenta.",
     "アカウントがないと使用量は表示できません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
