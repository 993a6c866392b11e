#pragma once
// The sheet's dialogs. Each answers what was typed, trimmed, or none when
// it was cancelled or dismissed; the checks are the caller's.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::ficha_conta {

// "Cancelar" or "Confirmar"; true only for "Confirmar".
base::Tarefa<bool> confirmar(GtkWidget* origem, std::string titulo, std::string texto, bool destrutiva);

struct Redefinicoes {
  std::string quantidade, validade, motivo;
};
base::Tarefa<std::optional<Redefinicoes>> pedirRedefinicoes(GtkWidget* origem);

struct Credito {
  std::string tipo, creditos, motivo;
};
base::Tarefa<std::optional<Credito>> pedirCredito(GtkWidget* origem);

struct UsoLivre {
  std::string dias, motivo;
};
base::Tarefa<std::optional<UsoLivre>> pedirUsoLivre(GtkWidget* origem);

base::Tarefa<std::optional<std::string>> pedirMotivoDaIsencao(GtkWidget* origem);
base::Tarefa<std::optional<std::string>> pedirAviso(GtkWidget* origem);
// Closes only on a long enough password typed twice the same (the rule is
// shown otherwise); both fields are emptied however it closes.
base::Tarefa<std::optional<std::string>> pedirSenha(GtkWidget* origem);

} // namespace zerezi::ficha_conta
