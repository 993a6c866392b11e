#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDosCheckpointsDeComandos[] = {
    {"Estado observado após comando", "State observed after a command", "Estado observado tras un comando",
     "コマンド実行後に観測された状態"},
};
RegistroDeTabela registroDosCheckpointsDeComandos(kLinhasDosCheckpointsDeComandos);
} // namespace
} // namespace zerezi::textos
