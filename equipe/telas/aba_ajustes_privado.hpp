#pragma once
// The settings tab's state, shared by its screen and its actions.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::aba_ajustes {

struct Aba {
  std::string equipeId;
  GtkWidget* widget = nullptr; // the tab, named "ajustes-" + the team id
  std::shared_ptr<DetalheDaEquipe> detalhe;
  GtkWidget* corpo = nullptr; // the frame's column, once the detail came
};

// The detail's text field, "" when absent or of another kind.
std::string texto(const nlohmann::json& detalhe, const char* campo);

// PATCH /<team> with `corpo` (one key) through the detail's routine.
base::Tarefa<void> mudar(std::shared_ptr<Aba> a, nlohmann::json corpo, std::string ok = {});

base::Tarefa<void> renomear(std::shared_ptr<Aba> a);
base::Tarefa<void> descrever(std::shared_ptr<Aba> a);
base::Tarefa<void> trocarLogo(std::shared_ptr<Aba> a);
base::Tarefa<void> teto(std::shared_ptr<Aba> a);
base::Tarefa<void> sair(std::shared_ptr<Aba> a);
base::Tarefa<void> apagar(std::shared_ptr<Aba> a);

} // namespace zerezi::aba_ajustes
