#pragma once
// An error message with an action, described for the top notices.
#include <functional>
#include <string>

#include "ui/avisos_na_tela/aviso_no_topo.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

inline constexpr std::chrono::milliseconds kDuracaoDoAvisoFlutuante{8000};

// The content of such a message: an error icon, the text and a bar that
// empties over its 8 s.
GtkWidget* ConteudoDoAviso(const std::string& texto);
// The text of a ConteudoDoAviso, or nullptr for any other widget.
const std::string* textoDoConteudoDoAviso(GtkWidget* w);

// An error notice of 8 s with the action (none when `rotuloDaAcao` is empty).
AvisoNoTopo avisoFlutuante(std::string rotuloDaAcao, std::function<void()> acao, const std::string& texto);

} // namespace zerezi
