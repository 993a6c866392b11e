#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"nenhum servidor de linguagem instalado.", "no language server installed.",
     "ningún servidor de lenguaje instalado.", "言語サーバーがインストールされていません。"},
    {"Instale", "Install", "Instale", "インストール:"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
