#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Toque para ver", "Tap to view", "Toca para ver", "タップして表示"},
    {"Abrir no reprodutor", "Open in player", "Abrir en el reproductor", "プレーヤーで開く"},
    {"Baixando o vídeo", "Downloading the video", "Descargando el video", "動画をダウンロード中"},
    {"A placa faz um vídeo por vez.", "The GPU makes one video at a time.", "La GPU hace un video a la vez.",
     "GPU は一度に 1 本ずつ動画を作ります。"},
    {"A placa está ocupada com outra tarefa.", "The GPU is busy with another task.",
     "La GPU está ocupada con otra tarea.", "GPU は別の作業中です。"},
    {"Ela volta para o seu vídeo sozinha.", "It comes back to your video by itself.",
     "Vuelve a tu video por sí sola.", "終わりしだい自動であなたの動画に戻ります。"},
    {"Tentar de novo", "Try again", "Intentar de nuevo", "もう一度試す"},
    {"Não consegui baixar o vídeo agora.", "I couldn't download the video right now.",
     "No pude descargar el video ahora.", "今は動画をダウンロードできませんでした。"},
    {"Sem conexão com o servidor. Tente de novo.", "No connection to the server. Try again.",
     "Sin conexión con el servidor. Inténtalo de nuevo.", "サーバーに接続できません。もう一度お試しください。"},
    {"Vídeo salvo.", "Video saved.", "Video guardado.", "動画を保存しました。"},
    {"Não consegui salvar o vídeo.", "I couldn't save the video.", "No pude guardar el video.",
     "動画を保存できませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
