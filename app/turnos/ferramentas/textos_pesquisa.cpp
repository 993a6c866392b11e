#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Entre na conta Zerezi para usar a pesquisa automática da casa.",
     "Sign in to your Zerezi account to use the built-in automatic search.",
     "Inicia sesión en tu cuenta Zerezi para usar la búsqueda automática integrada.",
     "組み込みの自動検索を使うには Zerezi アカウントにログインしてください。"},
    {"A conta Zerezi precisa ser reconectada.", "Your Zerezi account needs to be reconnected.",
     "Tu cuenta Zerezi necesita volver a conectarse.", "Zerezi アカウントを再接続する必要があります。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
