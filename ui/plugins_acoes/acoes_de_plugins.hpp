#pragma once
// What the screens do with plug-ins: show a plug-in's sheet, install one the
// person read first (from a JSON file, a link or a store entry), remove one,
// switch one on or off; each answered with a top notice.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/plugin_manifesto/manifesto_plugin.hpp"
#include "core/plugin_manifesto/validador_plugin.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

class AcoesDePlugins {
public:
  // True only when the person chose "Instalar"; without `paraInstalar` the
  // sheet only informs.
  static base::Tarefa<bool> ficha(GtkWidget* contexto, ManifestoPluginZerezi manifesto, bool paraInstalar = true);
  // The sheet, then the catalogue (switched off); true when installed.
  static base::Tarefa<bool> instalar(GtkWidget* contexto, ManifestoPluginZerezi manifesto);
  // A JSON manifest picked with the system's file chooser.
  static base::Tarefa<void> instalarDeArquivo(GtkWidget* contexto);
  // A manifest at an HTTPS address the person types; a blank answer asks
  // nothing of the network.
  static base::Tarefa<void> instalarPorLink(GtkWidget* contexto);
  // Removed only after the person confirms. Raises what the catalogue
  // raises: a failed write reaches the caller.
  static base::Tarefa<void> remover(GtkWidget* contexto, ManifestoPluginZerezi manifesto);
  // The catalogue's switch; a refusal (not found, the validator's texts) is
  // shown as a notice.
  static base::Tarefa<void> alternar(GtkWidget* contexto, ManifestoPluginZerezi manifesto, bool habilitado);

  // The capabilities a plug-in may ask for, in the permission system's order.
  static std::vector<std::string> permissoes();
  // What may be named here now: MCP server slugs, agent profile ids, hook
  // ids; no skills.
  static ComponentesDisponiveis componentes();
  // One "loja_instalou" use on the account of `estadoDaConta`, when signed
  // in; never fails.
  static base::Tarefa<void> contar();
  // The state whose account counts installs; set by the screens' entry
  // hooks from the state they are given. None: nothing is counted.
  static AppState*& estadoDaConta();
  // A top notice while `contexto` is shown, without an exception kind's prefix.
  static void _avisar(GtkWidget* contexto, const std::string& texto);

  // The file chooser; tests answer it.
  using Escolha = std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* contexto)>;
  static Escolha& escolherArquivo();
};

// Gives the hooks page its "Instalar de um arquivo".
void instalarAcoesDePlugins();

} // namespace zerezi
