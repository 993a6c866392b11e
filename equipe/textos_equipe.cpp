#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaEquipe[] = {
    {"Entre na sua conta Zerezi para usar a Equipe.", "Sign in to your Zerezi account to use Teams.",
     "Inicia sesión en tu cuenta Zerezi para usar Equipo.", "チームを使うには Zerezi アカウントにログインしてください。"},
};
RegistroDeTabela registroDaEquipe(kLinhasDaEquipe);
} // namespace
} // namespace zerezi::textos
