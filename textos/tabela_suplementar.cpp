// Supplementary table: consulted after the main one, for texts added apart
// from it.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasSuplementares[] = {
    {"{n} dias", "{n} days", "{n} días", "{n} 日"},
};

} // namespace

std::span<const Traducao> tabelaSuplementar() { return kLinhasSuplementares; }

} // namespace zerezi::textos
