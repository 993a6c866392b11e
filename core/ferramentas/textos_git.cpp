#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Git", "Git", "Git", "Git"},
    {"Não é um repositório Git", "Not a Git repository", "No es un repositorio Git", "Git リポジトリではありません"},
    {"Branch protegida", "Protected branch", "Rama protegida", "保護されたブランチ"},
    {"gh não autenticado", "gh not signed in", "gh sin autenticar", "gh が認証されていません"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
