#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaJanelaDoMascote[] = {
    {"Mascote", "Mascot", "Mascota", "マスコット"},
};
RegistroDeTabela registroDaJanelaDoMascote(kLinhasDaJanelaDoMascote);
} // namespace
} // namespace zerezi::textos
