#pragma once
// The bubble at the end of a person-to-person conversation telling that
// someone is writing or that the AI is working: animated typing dots and a
// short text, with the AI's avatar when it is the AI's.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Named "atividade-da-conversa"; its dots "pontos-da-conversa".
GtkWidget* AtividadeDaConversa(const std::string& texto, bool daIa);
// The three typing dots, one cycle every 1100 ms while shown; reduced motion
// stops them where they are.
GtkWidget* PontosDaConversa();
// Dot `i` (0 … 2 from the left) at `progresso` (0 … 1) of the cycle.
double opacidadeDoPonto(int i, double progresso);

} // namespace zerezi
