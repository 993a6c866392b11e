#pragma once
// The card of a video the service is generating for an answer: it follows
// the job every 3 s, downloads the finished file, records it into the
// message and then plays it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/mensagem/video/player_de_video.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ContentPart;
class Message;

struct OpcoesDoCartaoDoVideo {
  // No 3 s timer: the caller drives each tick with tiqueDoCartaoDoVideo.
  bool relogioManual = false;
  // Saving a copy of the finished video; by default a save dialog.
  std::function<void(GtkWidget* origem, const std::string& caminho, const std::string& mime,
                     const std::string& nome)>
      baixar;
  // Sharing the finished video; without it the card offers no sharing.
  std::function<void(GtkWidget* origem, const std::string& caminho, const std::string& mime,
                     const std::string& nome)>
      compartilhar;
  // The note about where the media comes from, under the frame; none when unset.
  std::function<GtkWidget*(bool ativa, std::optional<double> posicao, std::optional<double> estimativa)> transparencia;
  OpcoesDoReprodutor reprodutor;
};

// Named "video-" + the job id.
GtkWidget* CartaoDoVideo(AppState& estado, const Message& mensagem, const ContentPart& parte,
                         OpcoesDoCartaoDoVideo opcoes = {});

// One tick of the card's poll timer; whether the timer still runs after it.
bool tiqueDoCartaoDoVideo(GtkWidget* cartao);

// The elapsed time of a job as m:ss, clamped to [0, 359999] seconds.
std::string relogioDoVideo(std::int64_t segundos);

} // namespace zerezi
