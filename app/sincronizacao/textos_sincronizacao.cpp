// Translations of the account sync's own texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Não foi possível falar com o serviço da conta em {endereco}. Confira a conexão ou o endereço do serviço.",
     "Could not reach the account service at {endereco}. Check the connection or the service's address.",
     "No fue posible hablar con el servicio de la cuenta en {endereco}. Revisa la conexión o la dirección del servicio.",
     "{endereco} のアカウントサービスに接続できませんでした。接続またはサービスのアドレスを確認してください。"},
    {"endereço inválido", "invalid address", "dirección no válida", "無効なアドレス"},
    {"O serviço respondeu por outra conta. Nada foi trocado; entre de novo se quiser usar a outra conta.",
     "The service answered for another account. Nothing was switched; sign in again if you want to use the other "
     "account.",
     "El servicio respondió por otra cuenta. No se cambió nada; vuelve a iniciar sesión si quieres usar la otra cuenta.",
     "サービスが別のアカウントとして応答しました。何も切り替えていません。別のアカウントを使う場合は、もう一度サインインしてください。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
