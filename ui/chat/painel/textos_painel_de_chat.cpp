#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Biblioteca", "Library", "Biblioteca", "ライブラリ"},
    {"Nenhuma tarefa nesta conversa.", "No tasks in this conversation.", "No hay tareas en esta conversación.",
     "この会話にはタスクがありません。"},
    {"Equipe de agentes", "Agent team", "Equipo de agentes", "エージェントチーム"},
    {"Aguardando", "Waiting", "Esperando", "待機中"},
    {"Pronta", "Ready", "Lista", "準備完了"},
    {"Rodando", "Running", "En curso", "実行中"},
    {"Pausada", "Paused", "En pausa", "一時停止中"},
    {"Concluída", "Done", "Terminada", "完了"},
    {"Cancelada", "Cancelled", "Cancelada", "キャンセル済み"},
    {"Terminal", "Terminal", "Terminal", "ターミナル"},
    {"Esta conversa já está aberta em outra janela.", "This conversation is already open in another window.",
     "Esta conversación ya está abierta en otra ventana.", "この会話はすでに別のウィンドウで開いています。"},
    {"Você pode manter até 2 conversas em janelas flutuantes.", "You can keep up to 2 conversations in floating windows.",
     "Puedes mantener hasta 2 conversaciones en ventanas flotantes.", "フローティングウィンドウで開ける会話は 2 つまでです。"},
    {"Janelas flutuantes estão disponíveis no Zerezi para Windows.",
     "Floating windows are available in Zerezi for Windows.",
     "Las ventanas flotantes están disponibles en Zerezi para Windows.",
     "フローティングウィンドウは Windows 版 Zerezi で利用できます。"},
    {"Não consegui abrir esta conversa em outra janela.", "I couldn't open this conversation in another window.",
     "No pude abrir esta conversación en otra ventana.", "この会話を別のウィンドウで開けませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
