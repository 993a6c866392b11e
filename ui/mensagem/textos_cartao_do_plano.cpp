#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Modo Plano", "Plan mode", "Modo Plan", "プランモード"},
    {"Ligado", "On", "Activado", "オン"},
    {"Desligado", "Off", "Desactivado", "オフ"},
    {"Aprovado", "Approved", "Aprobado", "承認済み"},
    {"Aprovar", "Approve", "Aprobar", "承認"},
    {"Plano aprovado", "Plan approved", "Plan aprobado", "プラン承認済み"},
    {"Aguardando aprovação", "Awaiting approval", "Esperando aprobación", "承認待ち"},
    {"Editar plano", "Edit plan", "Editar plan", "プランを編集"},
    {"Aprovar e executar", "Approve and run", "Aprobar y ejecutar", "承認して実行"},
    {"Inclua passos, arquivos e riscos no plano.", "Include steps, files and risks in the plan.",
     "Incluye pasos, archivos y riesgos en el plan.", "プランに手順、ファイル、リスクを含めてください。"},
    {"Somente leitura até aprovar", "Read-only until approved", "Solo lectura hasta aprobar", "承認まで読み取り専用"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
