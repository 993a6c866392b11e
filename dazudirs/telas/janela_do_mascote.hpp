#pragma once
// The mascot process's root view: the companion's mascot with its name and,
// with an alert, a balloon; pats, a double click that opens the app, a drag
// that moves the window, and a small menu. It shows what the data file says
// and asks the main process through the request file.
#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace motor {
class Aplicativo;
}

namespace zerezi {

class ArquivosDoMascote;

void montarJanelaDoMascote(motor::Aplicativo& app, std::shared_ptr<ArquivosDoMascote> arquivos,
                           nlohmann::ordered_json dados);

namespace janela_do_mascote {
// Runs when the main process stopped beating; the process ends with code 0.
std::function<void()>& aoMaeSumir();
} // namespace janela_do_mascote

} // namespace zerezi
