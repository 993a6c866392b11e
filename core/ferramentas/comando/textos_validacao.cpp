#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Nenhum validador encontrado", "No validator found", "No se encontró ningún validador", "検証コマンドが見つかりません"},
    {"Falhou validação", "Validation failed", "Falló la validación", "検証に失敗しました"},
    {"Projeto validado", "Project validated", "Proyecto validado", "プロジェクトを検証しました"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
