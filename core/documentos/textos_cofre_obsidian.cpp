#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Nenhum cofre escolhido.", "No vault chosen.", "Ningún almacén elegido.", "保管庫が選ばれていません。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
