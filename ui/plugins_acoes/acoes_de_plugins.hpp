#pragma once
// What the screens do with plug-ins: show a plug-in's sheet, install one the
// person read first (from a JSON file), each answered with a top notice.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/plugin_manifesto/manifesto_plugin.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcoesDePlugins {
public:
  // True only when the person chose "Instalar"; without `paraInstalar` the
  // sheet only informs.
  static base::Tarefa<bool> ficha(GtkWidget* contexto, ManifestoPluginZerezi manifesto, bool paraInstalar = true);
  // The sheet, then the catalogue (switched off); true when installed.
  static base::Tarefa<bool> instalar(GtkWidget* contexto, ManifestoPluginZerezi manifesto);
  // A JSON manifest picked with the system's file chooser.
  static base::Tarefa<void> instalarDeArquivo(GtkWidget* contexto);

  // The file chooser; tests answer it.
  using Escolha = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* contexto)>;
  static Escolha& escolherArquivo();
};

// Gives the hooks page its "Instalar de um arquivo".
void instalarAcoesDePlugins();

} // namespace zerezi
