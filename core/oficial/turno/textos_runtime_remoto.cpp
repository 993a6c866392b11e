#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
// clang-format off
constexpr Traducao kLinhasDoRuntimeRemoto[] = {
    {"O servidor recusou a ponte privada de aprovação.", "The server refused the private approval bridge.", "El servidor rechazó el puente privado de aprobación.", "サーバーが承認用のプライベートブリッジを拒否しました。"},
    {"Não consegui executar o cliente no servidor.", "I could not run the client on the server.", "No pude ejecutar el cliente en el servidor.", "サーバーでクライアントを実行できませんでした。"},
    {"O cliente remoto ultrapassou o tempo seguro.", "The remote client went past the safe time.", "El cliente remoto superó el tiempo seguro.", "リモートのクライアントが安全な時間を超えました。"},
    {"O cliente remoto não retornou uma resposta legível.", "The remote client did not return a readable answer.", "El cliente remoto no devolvió una respuesta legible.", "リモートのクライアントが読める応答を返しませんでした。"},
    {"O cliente não iniciou em um grupo de processos protegido.", "The client did not start in a protected process group.", "El cliente no se inició en un grupo de procesos protegido.", "クライアントは保護されたプロセスグループで起動しませんでした。"},
    {"Não foi possível comprovar o término do cliente e de seus subprocessos. O checkpoint permanece incompleto.", "The end of the client and its subprocesses could not be proven. The checkpoint stays incomplete.", "No se pudo comprobar el final del cliente y de sus subprocesos. El punto de control sigue incompleto.", "クライアントとそのサブプロセスの終了を確認できませんでした。チェックポイントは不完全なままです。"},
};
// clang-format on
RegistroDeTabela registroDoRuntimeRemoto(kLinhasDoRuntimeRemoto);
} // namespace
} // namespace zerezi::textos
