#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"IA local desligada — continuando em {nome}.", "Local AI turned off — continuing on {nome}.",
     "IA local apagada — continuando en {nome}.", "ローカル AI がオフになりました — {nome} で続けます。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
