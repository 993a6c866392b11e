// The texts of the shared side of a conversation's queue panel and of the
// composer's answers about it.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Avisar ao terminar", "Notify when done", "Avisar al terminar", "完了時に通知"},
    {"Aguardando sincronização. O executor precisa estar conectado.",
     "Waiting for sync. The executor needs to be connected.",
     "Esperando la sincronización. El ejecutor tiene que estar conectado.",
     "同期を待っています。実行デバイスの接続が必要です。"},
    {"Executando no aparelho vinculado", "Running on the linked device", "Ejecutando en el dispositivo vinculado",
     "リンクされたデバイスで実行中"},
    {"Item expirado antes de executar", "Item expired before running", "Elemento caducado antes de ejecutarse",
     "実行前に期限切れになりました"},
    {"Item interrompido ou com falha", "Item interrupted or failed", "Elemento interrumpido o con error",
     "中断または失敗した項目"},
    {"Aguarde a resposta e a fila deste aparelho terminarem antes de enviar ao computador.",
     "Wait for the answer and this device's queue to finish before sending to the computer.",
     "Espera a que terminen la respuesta y la cola de este dispositivo antes de enviar al ordenador.",
     "このデバイスの応答とキューが終わるまで待ってからコンピューターに送信してください。"},
    {"A fila compartilhada aguarda conexão e pareamento com o executor.",
     "The shared queue is waiting for a connection and pairing with the executor.",
     "La cola compartida espera conexión y emparejamiento con el ejecutor.",
     "共有キューは実行デバイスとの接続とペアリングを待っています。"},
    {"Use o computador executor ou envie uma cópia deste arquivo.",
     "Use the executor computer or send a copy of this file.",
     "Usa el ordenador ejecutor o envía una copia de este archivo.",
     "実行用のコンピューターを使うか、このファイルのコピーを送ってください。"},
    {"Envie anexos grandes pelo aparelho executor.", "Send large attachments from the executor device.",
     "Envía los adjuntos grandes desde el dispositivo ejecutor.", "大きな添付ファイルは実行デバイスから送ってください。"},
    {"O prompt excede o tamanho permitido na fila compartilhada.",
     "The prompt is larger than the shared queue allows.",
     "El prompt supera el tamaño permitido en la cola compartida.",
     "プロンプトが共有キューで許可されるサイズを超えています。"},
    {"Atualize o executor para usar o modo Plano na fila compartilhada.",
     "Update the executor to use Plan mode in the shared queue.",
     "Actualiza el ejecutor para usar el modo Plan en la cola compartida.",
     "共有キューでプランモードを使うには実行デバイスを更新してください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
