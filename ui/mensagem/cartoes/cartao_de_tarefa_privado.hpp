#pragma once
// Pieces the task card shares between its files.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ExecucaoDaTarefa;

namespace cartoes {
struct CorDoCartao;
}

// A symbolic icon of a role in a card colour.
GtkWidget* imagemDoCartao(const std::string& papel, const cartoes::CorDoCartao& cor, int tamanho);

// A modal question beside `perto`; `resposta` gets true only for the
// confirming button (closing it any other way is a no).
void perguntar(GtkWidget* perto, const char* nome, const std::string& titulo, const std::string& texto,
               const std::string& nao, const std::string& sim, const char* iconeDoSim,
               std::function<void(bool)> resposta);
// The run's diary, one row per entry.
void mostrarDiario(GtkWidget* perto, const ExecucaoDaTarefa& tarefa);

} // namespace zerezi
