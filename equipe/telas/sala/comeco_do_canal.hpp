#pragma once
// The welcome block of a channel with nothing in it yet, and the rule that
// writes a channel's name without the "#" marks people type before it.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The name trimmed, without one leading run of "#" marks (each optionally
// followed by blanks).
std::string nomeSemPrefixoDoCanal(const std::string& nome);

// "Este é o começo de #canal", translated; a translation without the
// "{canal}" mark is shown as it is.
std::string tituloDoComecoDoCanal(const std::string& nome);
// The description as given when it is not blank, else the default sentence.
std::string descricaoDoComecoDoCanal(const std::string& descricao);

// "equipe-canal-vazio": the channel's name, its description and a button
// ("equipe-canal-escrever") that runs `escrever`.
GtkWidget* ComecoDoCanal(const std::string& nome, const std::string& descricao, std::function<void()> escrever);

} // namespace zerezi
