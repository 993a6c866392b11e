#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Modo Plano", "Plan mode", "Modo Plan", "プランモード"},
    {"Ligado", "On", "Activado", "オン"},
    {"Desligado", "Off", "Desactivado", "オフ"},
    {"Aprovado", "Approved", "Aprobado", "承認済み"},
    {"Rascunho", "Draft", "Borrador", "下書き"},
    {"Aprovar", "Approve", "Aprobar", "承認"},
    {"O plano precisa das seções de passos, arquivos e riscos.",
     "The plan needs sections for steps, files and risks.",
     "El plan necesita secciones de pasos, archivos y riesgos.", "プランには手順、ファイル、リスクのセクションが必要です。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
