#pragma once
// The status of an answer being written: a phrase and a clock, ticking
// every second, under the answer's header.
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class ForjaNaResposta { nada, imagem, imagemEditada, video, modelo3d, documento };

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
