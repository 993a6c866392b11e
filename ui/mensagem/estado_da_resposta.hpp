#pragma once
// The status of an answer being written, under the answer's header: a
// phrase with a moving shine and a clock ticking every second, or, while the
// answer makes an image, a video, a 3D model or a PDF, a frame with a moving
// dot mesh and a progress panel with an estimate.
#include <string>
#include <string_view>

#include "app/chat/mensagem/progresso_da_resposta.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

ForjaNaResposta forjaDoRaciocinio(std::string_view reasoning);
// The last non-blank line of the reasoning when it is a short line that
// starts with a symbol or an emoji; empty otherwise.
std::string passoVivoDoRaciocinio(std::string_view reasoning);

struct EntradasDoEstado {
  bool semTexto = true;
  bool comRaciocinio = false;
  bool buscando = false;
  ForjaNaResposta forja = ForjaNaResposta::nada;
  std::string passo;
  bool daCasa = false;
};

// The phrase for `segundos` since the status appeared (shown untranslated).
std::string fraseDoEstado(const EntradasDoEstado& e, long long segundos);
// "7s", "1min 02s".
std::string relogioDoEstado(long long segundos);

GtkWidget* EstadoDaResposta(const EntradasDoEstado& entradas);
void atualizarEstadoDaResposta(GtkWidget* estado, const EntradasDoEstado& entradas);

} // namespace zerezi
