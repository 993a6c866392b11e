#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Um processo ficou minutos sem nenhuma saída e foi encerrado. Revise e retome quando quiser.", "A process went minutes without any output and was ended. Review it and resume when you like.", "Un proceso pasó minutos sin ninguna salida y se cerró. Revísalo y reanuda cuando quieras.", "プロセスが数分間まったく出力しなかったため終了しました。確認して、好きなときに再開してください。"},
    {"A finalização local não foi persistida por completo.", "The local wrap-up was not fully saved.", "El cierre local no se guardó por completo.", "ローカルの仕上げ処理は完全には保存されませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
