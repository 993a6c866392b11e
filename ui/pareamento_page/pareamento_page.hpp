#pragma once
// Passing one configured provider, with its key, to another device of the
// same person by a one-time code or a QR code, and receiving one by code.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct Pacote;
struct ProviderProfile;

GtkWidget* PareamentoPage(AppState& estado, bool embutida = false);
// Registers the page as "pareamento" among the pages opened by id.
void instalarPaginaDePareamento();

namespace pareamento_page {

inline constexpr std::size_t kMaiorTextoDoQr = 1700;

struct Aplicado {
  bool salvo = false;      // the provider is in the list and active
  bool recusado = false;   // the person kept the provider already here
  bool semChave = false;   // no key came and none is kept for it here
  std::string erro;        // translated; empty when none
};

// Asked before a provider already here is replaced: the one kept and the
// one that arrived; true to replace.
using ConfirmarTroca = std::function<base::Tarefa<bool>(const ProviderProfile& aqui, const ProviderProfile& chegou)>;

// Saves the packet's provider and makes it the active one. A packet without
// a key keeps the key stored here for the same provider at the same base
// address; at another address no key is kept.
base::Tarefa<Aplicado> aplicarPacote(AppState& estado, Pacote pacote, ConfirmarTroca confirmar);

} // namespace pareamento_page

} // namespace zerezi
