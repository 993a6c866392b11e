#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaEquipe[] = {
    {"Entre na sua conta Zerezi para usar a Equipe.", "Sign in to your Zerezi account to use Teams.",
     "Inicia sesión en tu cuenta Zerezi para usar Equipo.",
     "チームを使うには Zerezi アカウントにログインしてください。"},
    {"Não consegui falar com o servidor agora. Tente de novo.", "I couldn't reach the server just now. Try again.",
     "No pude comunicarme con el servidor ahora. Inténtalo de nuevo.",
     "いまサーバーと通信できませんでした。もう一度お試しください。"},
};
RegistroDeTabela registroDaEquipe(kLinhasDaEquipe);
} // namespace
} // namespace zerezi::textos
