#pragma once
// The row forms of the settings sections and their common save step.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EstadoDosAjustes;

// Texts are passed already translated.
GtkWidget* linhaDeNavegacao(const std::string& nome, const std::string& titulo, const std::string& subtitulo,
                            const char* icone, std::function<void()> aoTocar);
GtkWidget* linhaDeChave(const std::string& nome, const std::string& titulo, const std::string& subtitulo,
                        const char* icone, bool valor, std::function<void(bool)> aoMudar);
// A row with a leading icon, a title and `controle` at its end.
GtkWidget* linhaComControle(const char* icone, const std::string& titulo, GtkWidget* controle);
// A row that only tells something: icon, title and a muted subtitle.
GtkWidget* linhaInformativa(const std::string& titulo, const std::string& subtitulo, const char* icone);
// The divider that closes a section.
GtkWidget* divisorDaSecao();

// Writes through `escrita` and waits; then, with `notifica`, tells the
// application state's listeners; then draws the page again if still shown.
void salvarAjuste(EstadoDosAjustes& e, base::Tarefa<void> escrita, bool notifica);

// `coluna` gets `linha` at its end.
void juntar(GtkWidget* coluna, GtkWidget* linha);

} // namespace zerezi
