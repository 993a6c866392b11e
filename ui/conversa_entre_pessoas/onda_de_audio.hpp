#pragma once
// A voice note's waveform: 28 bars, those already played in the primary colour.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

inline constexpr int barrasDaOnda = 28;
// Height in pixels of bar `i` (0 … 27); it does not depend on the recording.
int alturaDaBarra(int i);
// Whether bar `i` shows as played at `fracao` (0 … 1).
bool barraTocada(int i, double fracao);

// "onda-de-audio", 24 px high.
GtkWidget* OndaDeAudio(double fracao);
void definirFracaoDaOnda(GtkWidget* onda, double fracao);

} // namespace zerezi
