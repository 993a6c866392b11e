#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDaNuvem[] = {
    {"Entre na sua conta para o Zerezi poder segurar a conexão.",
     "Sign in to your account so Zerezi can hold the connection.",
     "Inicia sesión en tu cuenta para que Zerezi pueda mantener la conexión.",
     "Zerezi が接続を保持できるよう、アカウントにサインインしてください。"},
    {"Pronto: a nuvem segura esta conexão.", "Done: the cloud holds this connection.",
     "Listo: la nube mantiene esta conexión.", "完了: クラウドがこの接続を保持しています。"},
    {"A conexão voltou a ser deste aparelho, e a chave saiu do servidor.",
     "The connection belongs to this device again, and the key left the server.",
     "La conexión volvió a ser de este dispositivo y la clave salió del servidor.",
     "接続はこのデバイスに戻り、キーはサーバーから削除されました。"},
};
RegistroDeTabela registroDaNuvem(kLinhasDaNuvem);

} // namespace
} // namespace zerezi::textos
