#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Copiar código", "Copy code", "Copiar código", "コードをコピー"},
    {"Código copiado", "Code copied", "Código copiado", "コードをコピーしました"},
    {"Ver no navegador", "View in browser", "Ver en el navegador", "ブラウザで表示"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
