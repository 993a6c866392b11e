#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Verificado", "Verified", "Verificado", "確認済み"},
    {"Nenhuma verificação aprovada depois da última alteração", "No check passed after the last change",
     "Ninguna verificación aprobada después del último cambio", "最後の変更後に合格した確認はありません"},
    {"Processo", "Process", "Proceso", "プロセス"},
    {"terminou bem", "finished well", "terminó bien", "は正常に終了"},
    {"terminou com erro", "finished with an error", "terminó con error", "はエラーで終了"},
    {"saída", "exit", "salida", "終了コード"},
    {"parada", "stopped", "detenida", "停止"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
