#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Nenhum cofre escolhido.", "No vault chosen.", "Ningún almacén elegido.", "保管庫が選ばれていません。"},
    {"Não consegui ler a pasta.", "I couldn't read the folder.", "No pude leer la carpeta.", "フォルダーを読み取れませんでした。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
