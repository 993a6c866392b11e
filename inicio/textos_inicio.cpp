// Translations of the start-up's own texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Aprovar antes de gravar", "Approve before saving", "Aprobar antes de guardar", "保存する前に承認"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
