#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoServidorDePasta[] = {
    {"Essa pasta não existe mais aqui.", "That folder no longer exists here.", "Esa carpeta ya no existe aquí.",
     "そのフォルダーはもうここにありません。"},
};
RegistroDeTabela registroDoServidorDePasta(kLinhasDoServidorDePasta);
} // namespace
} // namespace zerezi::textos
