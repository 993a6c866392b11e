#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"bloqueado em Ajustes → Permissões.", "blocked in Settings → Permissions.", "bloqueado en Ajustes → Permisos.",
     "設定 → 権限 でブロックされています。"},
    {"Ler", "Read", "Leer", "読み取り"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
