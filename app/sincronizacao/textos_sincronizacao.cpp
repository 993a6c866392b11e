// Translations of the account sync's own texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"O serviço respondeu por outra conta. Nada foi trocado; entre de novo se quiser usar a outra conta.",
     "The service answered for another account. Nothing was switched; sign in again if you want to use the other "
     "account.",
     "El servicio respondió por otra cuenta. No se cambió nada; vuelve a iniciar sesión si quieres usar la otra cuenta.",
     "サービスが別のアカウントとして応答しました。何も切り替えていません。別のアカウントを使う場合は、もう一度サインインしてください。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
