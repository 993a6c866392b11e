#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Este vídeo tem um identificador inválido.", "This video has an invalid identifier.",
     "Este video tiene un identificador no válido.", "この動画の識別子が無効です。"},
    {"{n}º na fila", "#{n} in the queue", "{n}.º en la cola", "待ち{n}番目"},
    {"Próximo da fila", "Next in the queue", "Siguiente en la cola", "次の順番"},
    {"Aguardando informação da fila", "Waiting for queue information", "Esperando información de la cola",
     "待ち状況の通知を待っています"},
    {"Esperando a placa", "Waiting for the GPU", "Esperando la GPU", "GPU を待っています"},
    {"Gerando o vídeo", "Generating the video", "Generando el video", "動画を生成中"},
    {"Finalizando o vídeo", "Finishing the video", "Finalizando el video", "動画を仕上げ中"},
    {"Vídeo pronto", "Video ready", "Video listo", "動画の準備ができました"},
    {"Vídeo cancelado", "Video cancelled", "Video cancelado", "動画はキャンセルされました"},
    {"Vídeo expirado", "Video expired", "Video caducado", "動画の期限が切れました"},
    {"O vídeo não saiu", "The video did not come out", "El video no salió", "動画を作れませんでした"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
