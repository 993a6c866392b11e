#pragma once
// The account sheet's record tabs: its conversations (metadata only), its
// history and its invoices, each a paged, searched and filtered list that
// its loader fills.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// (search text, page size, page, status) -> the service's reply.
using CarregarRegistros =
    std::function<base::Tarefa<nlohmann::json>(std::string q, int limite, int pagina, std::string status)>;
// An invoice's id -> its receipt.
using CarregarComprovante = std::function<base::Tarefa<nlohmann::json>(std::string fatura)>;

GtkWidget* AbaConversasAdmin(CarregarRegistros carregar);
GtkWidget* AbaHistoricoContaAdmin(CarregarRegistros carregar);
GtkWidget* AbaFaturasContaAdmin(CarregarRegistros carregar, CarregarComprovante comprovante);

} // namespace zerezi
