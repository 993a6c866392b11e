#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Online agora", "Online now", "En línea ahora", "オンライン"},
    {"Offline", "Offline", "Sin conexión", "オフライン"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
